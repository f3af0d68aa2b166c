#pragma once
// Which running copies of Vantle --exit ends, by the account it runs as. LocalSystem, as
// an installer's actions run, ends every session's, since the file is about to be
// replaced under all of them. Anyone else, an administrator in session 0 over a remote
// shell included, ends their own session's only: another user's Vantle is none of their
// business.
#include <cstdint>
#include <optional>

namespace Commands {

// callerIsLocalSystem: --exit runs as LocalSystem; ownSession: the session it runs in;
// theirSession: the copy's. Either session is nothing when it could not be read, and a
// copy that cannot be placed in the caller's session is not the caller's to end.
bool EndsCopyIn(bool callerIsLocalSystem, std::optional<std::uint32_t> ownSession,
                std::optional<std::uint32_t> theirSession);

} // namespace Commands
