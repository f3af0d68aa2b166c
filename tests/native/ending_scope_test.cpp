// Which running copies --exit ends, by the caller's account and the sessions.
#include "EndingScope.h"

#include <gtest/gtest.h>

namespace {

TEST(EndingScope, LocalSystemEndsEveryonesAndAnyoneElseOnlyTheirOwnSessions) {
    struct Case {
        const char* name;
        bool system;
        std::optional<std::uint32_t> own;
        std::optional<std::uint32_t> theirs;
        bool ends;
    };
    constexpr Case cases[] = {
        {"SameSession", false, 2, 2, true},
        {"AnotherUsersSession", false, 2, 3, false},
        {"TheServicesSessionFromAUsers", false, 2, 0, false},
        {"UnknownFromAUsersSession", false, 2, std::nullopt, false},
        {"AdministratorInSessionZeroEndsSessionZerosOnly", false, 0, 0, true},
        {"AdministratorInSessionZeroLeavesAUsersCopy", false, 0, 2, false},
        {"AdministratorInSessionZeroLeavesOneItCannotPlace", false, 0, std::nullopt, false},
        {"OwnSessionUnknownEndsNothing", false, std::nullopt, 2, false},
        {"OwnSessionUnknownEndsNothingAtAll", false, std::nullopt, std::nullopt, false},
        {"InstallerEndsAUsersCopy", true, 0, 2, true},
        {"InstallerEndsAnotherUsersCopy", true, 0, 3, true},
        {"InstallerEndsOneItCannotPlace", true, 0, std::nullopt, true},
        {"LocalSystemOutsideSessionZeroStillEndsEveryones", true, 1, 3, true},
        {"LocalSystemWhoseSessionIsUnknown", true, std::nullopt, 3, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Commands::EndsCopyIn(c.system, c.own, c.theirs), c.ends) << c.name;
}

} // namespace
