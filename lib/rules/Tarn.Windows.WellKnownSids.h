#pragma once
// The SIDs the system gives the same text on every machine, in the form it prints them,
// each with its two-letter name in SDDL where it has one. Written here only.
#include <string_view>

namespace Tarn::Windows::WellKnownSids {

// WD: every account, the anonymous one aside.
inline constexpr std::wstring_view Everyone = L"S-1-1-0";
// CO: stands, in an inheritable entry, for whoever creates the child.
inline constexpr std::wstring_view CreatorOwner = L"S-1-3-0";
// CG: the same for the creator's primary group.
inline constexpr std::wstring_view CreatorGroup = L"S-1-3-1";
// OW: what an object's owner may do, beyond reading and changing its permissions.
inline constexpr std::wstring_view OwnerRights = L"S-1-3-4";
// NU: whoever logged on over the network.
inline constexpr std::wstring_view Network = L"S-1-5-2";
// IU: whoever logged on at this machine's keyboard or through Remote Desktop.
inline constexpr std::wstring_view Interactive = L"S-1-5-4";
// AN: an anonymous logon.
inline constexpr std::wstring_view AnonymousLogon = L"S-1-5-7";
// PS: the account an object of the directory stands for.
inline constexpr std::wstring_view PrincipalSelf = L"S-1-5-10";
// AU: every account that logged on with a password or the like.
inline constexpr std::wstring_view AuthenticatedUsers = L"S-1-5-11";
// RC: a restricted token's restricting SID.
inline constexpr std::wstring_view RestrictedCode = L"S-1-5-12";
// SY: LocalSystem, the account of services and of the Task Scheduler.
inline constexpr std::wstring_view System = L"S-1-5-18";
// LS: LocalService.
inline constexpr std::wstring_view LocalService = L"S-1-5-19";
// NS: NetworkService.
inline constexpr std::wstring_view NetworkService = L"S-1-5-20";
// BA: the Administrators group.
inline constexpr std::wstring_view Administrators = L"S-1-5-32-544";
// BU: the Users group.
inline constexpr std::wstring_view Users = L"S-1-5-32-545";
// BG: the Guests group.
inline constexpr std::wstring_view Guests = L"S-1-5-32-546";
// PU: the Power Users group.
inline constexpr std::wstring_view PowerUsers = L"S-1-5-32-547";
// The TrustedInstaller service, which owns the system's own files; no SDDL name.
inline constexpr std::wstring_view TrustedInstaller =
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
// AC: every app container (ALL APPLICATION PACKAGES).
inline constexpr std::wstring_view AllApplicationPackages = L"S-1-15-2-1";

} // namespace Tarn::Windows::WellKnownSids
