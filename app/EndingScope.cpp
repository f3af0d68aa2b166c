#include "EndingScope.h"

namespace Commands {

bool EndsCopyIn(std::uint32_t ownSession, std::optional<std::uint32_t> theirSession) {
    constexpr std::uint32_t ServicesSession = 0;
    return ownSession == ServicesSession || theirSession == ownSession;
}

} // namespace Commands
