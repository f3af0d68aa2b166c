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
    bool refused;
    std::wstring mentions[2]; // texts the reason must hold
};

TEST(StartAtLogonRule, OnlyTheDesktopsOwnAdministratorMayStartAtLogon) {
    const Case cases[] = {
        {"TheSameAdministrator", Admin, DesktopAccount{Admin, true}, false, {}},
        {"AnAdministratorsPasswordTypedForAStandardUser",
         Admin,
         DesktopAccount{Ann, false},
         true,
         {L"admin (S-1-5-21-1-2-3-500)", L"ann (S-1-5-21-1-2-3-1001)"}},
        {"AnotherAdministratorsDesktop", Admin, DesktopAccount{Ann, true}, true, {L"admin", L"ann"}},
        {"ANameThatCannotBeLookedUp",
         Admin,
         DesktopAccount{Nameless, false},
         true,
         {L"admin", L"belongs to S-1-5-21-1-2-3-1002."}},
        {"TheSameUserNotAnAdministrator",
         Ann,
         DesktopAccount{Ann, false},
         true,
         {L"ann", L"not an administrator"}},
        {"NoDesktopToTell", Admin, std::nullopt, false, {}},
        {"ADesktopWithoutAUser", Admin, DesktopAccount{{L"", L""}, false}, false, {}},
    };
    for (const Case& c : cases) {
        const std::optional<std::wstring> reason = StartAtLogonRefusal(c.self, c.desktop);
        EXPECT_EQ(reason.has_value(), c.refused) << c.name;
        for (const std::wstring& text : c.mentions) {
            if (reason && !text.empty()) {
                EXPECT_NE(reason->find(text), std::wstring::npos) << c.name;
            }
        }
    }
}

TEST(StartAtLogonRule, AnAdministratorHasASplitTokenOrTheGroupEnabled) {
    EXPECT_TRUE(IsAdministrator(Elevation::Limited, false)) << "the desktop of an administrator under UAC";
    EXPECT_TRUE(IsAdministrator(Elevation::Full, false));
    EXPECT_TRUE(IsAdministrator(Elevation::Default, true)) << "UAC off";
    EXPECT_FALSE(IsAdministrator(Elevation::Default, false)) << "a standard user";
}

} // namespace
