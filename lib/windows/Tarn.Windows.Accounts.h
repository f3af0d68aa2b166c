#pragma once
// The users behind a process and behind the desktop, read from their tokens.
#include "Tarn.Windows.Accounts.Rules.h"

#include <windows.h>

#include <optional>
#include <string>

namespace Tarn::Windows::Accounts {

// The SID of the user token runs for, as text; empty when it cannot be read.
std::wstring UserSidOf(HANDLE token);

// The account name of a SID, without its domain; empty when it cannot be looked up.
std::wstring AccountName(const std::wstring& sid);

// The SID of the user this process runs for, as text; empty when it cannot be read.
std::wstring CurrentUserSid();

// The user this process runs for.
Account ThisProcessUser();

// The user a process runs for, and whether that user is an administrator; nothing when
// its token cannot be read. Asks the system only, never the process.
std::optional<DesktopAccount> UserOfProcess(DWORD process);

// The user whose desktop this is: the user of the shell's process. Nothing when there is
// no shell window (Wine's desktop sets none) or its token cannot be read.
std::optional<DesktopAccount> DesktopUser();

} // namespace Tarn::Windows::Accounts
