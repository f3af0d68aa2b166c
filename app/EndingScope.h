#pragma once
// Which running copies of Vantle --exit ends. Run from a user's session, it ends that
// session's only: another user's Vantle is none of this user's business. Run from session
// 0, where an installer's actions run as SYSTEM, it ends every session's, since the file
// is about to be replaced under all of them.
#include <cstdint>
#include <optional>

namespace Commands {

// ownSession: the session --exit runs in; theirSession: the copy's, when it could be read.
bool EndsCopyIn(std::uint32_t ownSession, std::optional<std::uint32_t> theirSession);

} // namespace Commands
