// Whose desktop this is, read from the shell's process as far as Wine shows it: Wine runs
// every program of a session as one user, so the desktop's user is always this one.
#include "StartAtLogon.h"
#include "Tarn.Handles.h"
#include "Tarn.Windows.Accounts.h"
#include "Tarn.Windows.LogonTask.h"

#include <gtest/gtest.h>

namespace Accounts = Tarn::Windows::Accounts;

namespace {

TEST(Accounts, AProcesssUserIsReadFromItsToken) {
    const Accounts::Account self = Accounts::ThisProcessUser();
    ASSERT_FALSE(self.sid.empty());
    const std::optional<Accounts::DesktopAccount> user = Accounts::UserOfProcess(GetCurrentProcessId());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->account.sid, self.sid);
    EXPECT_EQ(user->account.name, self.name);
    EXPECT_TRUE(user->administrator) << "Wine's user is an administrator";
    EXPECT_EQ(Accounts::UserOfProcess(0xFFFFFFF0), std::nullopt) << "no such process";
}

TEST(Accounts, WithoutAShellWindowTheDesktopsUserIsUnknownAndChangesNothing) {
    // Wine's desktop registers no shell window (GetShellWindow is null), so the rule cannot
    // be shown here with a real second user: it is tested on its own, natively.
    ASSERT_EQ(GetShellWindow(), nullptr);
    EXPECT_EQ(Accounts::DesktopUser(), std::nullopt);
    EXPECT_EQ(StartAtLogon::Refusal(), std::nullopt);
}

TEST(Accounts, ATokenTellsItsUser) {
    Tarn::UniqueHandle<HANDLE, CloseHandle> token;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()));
    EXPECT_EQ(Accounts::UserSidOf(token.get()), Tarn::Windows::Accounts::CurrentUserSid());
    EXPECT_TRUE(Accounts::UserSidOf(token.get()).starts_with(L"S-1-5-"));
    EXPECT_EQ(Accounts::UserSidOf(nullptr), L"") << "no token, no user";
}

} // namespace
