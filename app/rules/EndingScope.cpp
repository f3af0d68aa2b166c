#include "EndingScope.h"

namespace Commands {

bool EndsCopyIn(bool callerIsLocalSystem, std::optional<std::uint32_t> ownSession,
                std::optional<std::uint32_t> theirSession) {
    if (callerIsLocalSystem)
        return true;
    return ownSession && theirSession && *ownSession == *theirSession;
}

} // namespace Commands
