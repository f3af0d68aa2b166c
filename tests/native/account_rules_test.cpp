// Whose desktop Vantle serves: when it may start at logon, and who counts as an administrator.
#include "Tarn.Windows.Accounts.Rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Tarn::Windows::Accounts;

namespace {

const Account Ann{L"S-1-5-21-1-2-3-1001", L"ann"};
const Account Admin{L"S-1-5-21-1-2-3-500", L"admin"};
const Account Nameless{L"S-1-5-21-1-2-3-1002", L""};

struct Case {
    const char* name;
    Account self;
    std::optional<DesktopAccount> desktop;
    std::optional<Refusal> refusal;
};

TEST(StartAtLogonRule, OnlyTheDesktopsOwnAdministratorMayStartAtLogon) {
    const Case cases[] = {
        {"TheSameAdministrator", Admin, DesktopAccount{Admin, true}, std::nullopt},
        {"AnAdministratorsPasswordTypedForAStandardUser", Admin, DesktopAccount{Ann, false},
         Refusal::OtherDesktopUser},
        {"AnotherAdministratorsDesktop", Admin, DesktopAccount{Ann, true}, Refusal::OtherDesktopUser},
        {"ANameThatCannotBeLookedUp", Admin, DesktopAccount{Nameless, false}, Refusal::OtherDesktopUser},
        {"TheSameUserNotAnAdministrator", Ann, DesktopAccount{Ann, false}, Refusal::NotAnAdministrator},
        {"NoDesktopToTell", Admin, std::nullopt, std::nullopt},
        {"ADesktopWithoutAUser", Admin, DesktopAccount{{L"", L""}, false}, std::nullopt},
        {"NoUserOfOurOwnToTell", {L"", L""}, DesktopAccount{Ann, true}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartAtLogonRefusal(c.self, c.desktop), c.refusal) << c.name;
}

TEST(StartAtLogonRule, AnAccountIsShownByNameAndSidOrItsSidAlone) {
    EXPECT_EQ(ShownAs(Admin), L"admin (S-1-5-21-1-2-3-500)");
    EXPECT_EQ(ShownAs(Nameless), L"S-1-5-21-1-2-3-1002");
}

TEST(StartAtLogonRule, AnAdministratorHasASplitTokenOrTheGroupEnabled) {
    EXPECT_TRUE(IsAdministrator(Elevation::Limited, false)) << "the desktop of an administrator under UAC";
    EXPECT_TRUE(IsAdministrator(Elevation::Full, false));
    EXPECT_TRUE(IsAdministrator(Elevation::Default, true)) << "UAC off";
    EXPECT_FALSE(IsAdministrator(Elevation::Default, false)) << "a standard user";
}

} // namespace

namespace {

TEST(Accounts, ASidIsReadAsTheSystemReadsItAndPrintedInItsOneForm) {
    struct SidCase {
        const char* name;
        std::wstring_view text;
        std::optional<std::wstring> canonical;
    };
    const SidCase cases[] = {
        {"System", L"S-1-5-18", L"S-1-5-18"},
        {"LeadingZeroAuthority", L"S-1-05-18", L"S-1-5-18"},
        {"LeadingZeroSubAuthority", L"S-1-5-018", L"S-1-5-18"},
        {"ManyZeros", L"S-1-0000005-000000000000000000018", L"S-1-5-18"},
        {"Zero", L"S-1-1-0", L"S-1-1-0"},
        {"ZerosOfZero", L"S-1-1-00", L"S-1-1-0"},
        {"User", L"S-1-5-21-1-2-3-1001", L"S-1-5-21-1-2-3-1001"},
        {"AuthorityAlone", L"S-1-5", L"S-1-5"},
        {"LargestSubAuthority", L"S-1-5-4294967295", L"S-1-5-4294967295"},
        {"FifteenSubAuthorities", L"S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15",
         L"S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15"},
        {"SixteenSubAuthorities", L"S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15-16", std::nullopt},
        {"PastThirtyTwoBits", L"S-1-5-4294967296", std::nullopt},
        {"SystemPlusTwoToTheThirtySecond", L"S-1-5-4294967314", std::nullopt},
        {"HexAuthority", L"S-1-0x5-18", std::nullopt},
        {"OtherRevision", L"S-2-5-18", std::nullopt},
        {"RevisionWithAZero", L"S-01-5-18", std::nullopt},
        {"LowerCase", L"s-1-5-18", std::nullopt},
        {"EmptyPart", L"S-1-5--18", std::nullopt},
        {"TrailingDash", L"S-1-5-18-", std::nullopt},
        {"NoAuthority", L"S-1-", std::nullopt},
        {"NoSubAuthorityAfterItsDash", L"S-1-5-", std::nullopt},
        {"EmptyAuthority", L"S-1--5", std::nullopt},
        {"LetterForANumber", L"S-1-5-x", std::nullopt},
        {"Sign", L"S-1-5-+18", std::nullopt},
        {"Space", L"S-1-5-18 ", std::nullopt},
        {"Empty", L"", std::nullopt},
    };
    for (const SidCase& c : cases)
        EXPECT_EQ(CanonicalSidText(c.text), c.canonical) << c.name;
}

TEST(Accounts, TheServiceAccountsAreTheThreeThatNeverLogOn) {
    EXPECT_TRUE(IsServiceAccount(L"S-1-5-18"));
    EXPECT_TRUE(IsServiceAccount(L"S-1-5-19"));
    EXPECT_TRUE(IsServiceAccount(L"S-1-5-20"));
    EXPECT_FALSE(IsServiceAccount(L"S-1-5-21-1-2-3-1001"));
    EXPECT_FALSE(IsServiceAccount(L"S-1-5-32-544"));
}

} // namespace
