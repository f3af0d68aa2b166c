#pragma once
// Whose desktop Vantle serves, as pure rules. On a standard user's desktop the consent
// prompt asks for an administrator's password, and Vantle then runs as that
// administrator: its logon task would start at the administrator's logon, never the
// user's, and a task for the user could never start an elevated program.
#include <optional>
#include <string>
#include <string_view>

namespace Tarn::Windows::Accounts {

// How the system made a token (TOKEN_ELEVATION_TYPE's values).
enum class Elevation { Default = 1, Full = 2, Limited = 3 };

// Whether a token's user is an administrator: a full or a limited token of a split
// administrator, or a plain token with the Administrators group enabled (UAC off).
bool IsAdministrator(Elevation elevation, bool administratorsGroupEnabled);

struct Account {
    std::wstring sid;
    std::wstring name; // for messages; may be empty when it cannot be looked up
};

struct DesktopAccount {
    Account account;
    bool administrator = false;
};

// How messages name an account: "NAME (SID)", or the SID alone when the name is not known.
std::wstring ShownAs(const Account& account);

enum class Refusal {
    OtherDesktopUser,   // a logon task would start Vantle only at its own user's logon
    NotAnAdministrator, // a logon task could never start Vantle, which needs the rights
};

// Why starting at logon is refused for self, Vantle's own user, on a desktop of desktop's
// user; nothing when it is allowed: the same user, and an administrator. A desktop whose
// user cannot be told changes nothing.
std::optional<Refusal> StartAtLogonRefusal(const Account& self, const std::optional<DesktopAccount>& desktop);

// The SID text names, in the one form the system prints it ("S-1-5-18"), so SIDs are
// compared as SIDs: "S-1-05-18" and "S-1-5-018" are S-1-5-18, as the system reads them.
// Nothing when text is no SID: revision 1 as "S-1-", then an identifier authority and
// at most 15 sub-authorities, each a decimal number below 2^32 (the system's hexadecimal
// form of a large authority is not taken).
std::optional<std::wstring> CanonicalSidText(std::wstring_view text);

// Whether sid, in canonical form, is SYSTEM, LOCAL SERVICE or NETWORK SERVICE, which
// never log on to a desktop.
bool IsServiceAccount(std::wstring_view sid);

} // namespace Tarn::Windows::Accounts
