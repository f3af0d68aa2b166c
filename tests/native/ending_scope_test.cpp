// Which running copies --exit ends, by session.
#include "EndingScope.h"

#include <gtest/gtest.h>

namespace {

TEST(EndingScope, AUsersExitEndsThatSessionsCopiesAndAnInstallersEveryones) {
    struct Case {
        const char* name;
        std::uint32_t own;
        std::optional<std::uint32_t> theirs;
        bool ends;
    };
    constexpr Case cases[] = {
        {"SameSession", 2, 2, true},
        {"AnotherUsersSession", 2, 3, false},
        {"TheServicesSessionFromAUsers", 2, 0, false},
        {"UnknownFromAUsersSession", 2, std::nullopt, false},
        {"InstallerEndsAUsersCopy", 0, 2, true},
        {"InstallerEndsAnotherUsersCopy", 0, 3, true},
        {"InstallerEndsOneItCannotPlace", 0, std::nullopt, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Commands::EndsCopyIn(c.own, c.theirs), c.ends) << c.name;
}

} // namespace
