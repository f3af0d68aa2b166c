#include "Tarn.Windows.Accounts.h"

#include "Tarn.Windows.Handles.h"

#include <sddl.h>

#include <span>
#include <vector>

namespace Tarn::Windows::Accounts {
namespace {

using Handle = UniqueHandle<HANDLE, CloseHandle>;

// One class of a token's information; empty when it cannot be read.
std::vector<unsigned char> Information(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (!size || !GetTokenInformation(token, kind, buffer.data(), size, &size))
        return {};
    return buffer;
}

bool AdministratorsGroupEnabled(HANDLE token) {
    const std::vector<unsigned char> buffer = Information(token, TokenGroups);
    BYTE administrators[SECURITY_MAX_SID_SIZE]{};
    DWORD size = sizeof administrators;
    if (buffer.empty() || !CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size))
        return false;
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (const SID_AND_ATTRIBUTES& group : std::span(groups->Groups, groups->GroupCount))
        if (EqualSid(group.Sid, administrators) && (group.Attributes & SE_GROUP_ENABLED))
            return true;
    return false;
}

Elevation ElevationOf(HANDLE token) {
    const std::vector<unsigned char> buffer = Information(token, TokenElevationType);
    if (buffer.size() < sizeof(TOKEN_ELEVATION_TYPE))
        return Elevation::Default;
    switch (*reinterpret_cast<const TOKEN_ELEVATION_TYPE*>(buffer.data())) {
    case TokenElevationTypeFull:
        return Elevation::Full;
    case TokenElevationTypeLimited:
        return Elevation::Limited;
    default:
        return Elevation::Default;
    }
}

Account AccountOf(std::wstring sid) {
    std::wstring name = sid.empty() ? std::wstring() : AccountName(sid);
    return {.sid = std::move(sid), .name = std::move(name)};
}

} // namespace

std::wstring AccountName(const std::wstring& sidText) {
    LocalMemory<PSID> sid;
    if (!ConvertStringSidToSidW(sidText.c_str(), sid.put()))
        return {};
    wchar_t name[256]{}, domain[256]{};
    DWORD nameSize = 256, domainSize = 256;
    SID_NAME_USE use{};
    if (!LookupAccountSidW(nullptr, sid.get(), name, &nameSize, domain, &domainSize, &use))
        return {};
    return name;
}

std::wstring CurrentUserSid() {
    Handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()))
        return {};
    return UserSidOf(token.get());
}

std::wstring UserSidOf(HANDLE token) {
    const std::vector<unsigned char> buffer = Information(token, TokenUser);
    LocalMemory<wchar_t*> text;
    if (buffer.empty() ||
        !ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid, text.put()))
        return {};
    return text.get();
}

Account ThisProcessUser() {
    return AccountOf(CurrentUserSid());
}

std::optional<DesktopAccount> UserOfProcess(DWORD process) {
    const Handle opened(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
    Handle token;
    if (!opened || !OpenProcessToken(opened.get(), TOKEN_QUERY, token.put()))
        return std::nullopt;
    std::wstring sid = UserSidOf(token.get());
    if (sid.empty())
        return std::nullopt;
    return DesktopAccount{
        .account = AccountOf(std::move(sid)),
        .administrator = IsAdministrator(ElevationOf(token.get()), AdministratorsGroupEnabled(token.get()))};
}

std::optional<DesktopAccount> DesktopUser() {
    // The one window the shell registers as the desktop's; no other program can take it.
    HWND shell = GetShellWindow();
    DWORD process = 0;
    if (!shell || !GetWindowThreadProcessId(shell, &process))
        return std::nullopt;
    return UserOfProcess(process);
}

} // namespace Tarn::Windows::Accounts
