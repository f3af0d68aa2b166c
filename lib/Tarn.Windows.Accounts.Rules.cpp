#include "Tarn.Windows.Accounts.Rules.h"

namespace Tarn::Windows::Accounts {
namespace {

// "NAME (SID)", or the SID alone when the name is not known.
std::wstring Describe(const Account& account) {
    return account.name.empty() ? account.sid : account.name + L" (" + account.sid + L")";
}

} // namespace

bool IsAdministrator(Elevation elevation, bool administratorsGroupEnabled) {
    return elevation == Elevation::Full || elevation == Elevation::Limited || administratorsGroupEnabled;
}

std::optional<std::wstring> StartAtLogonRefusal(const Account& self,
                                                const std::optional<DesktopAccount>& desktop) {
    if (!desktop || desktop->account.sid.empty() || self.sid.empty())
        return std::nullopt;
    if (desktop->account.sid != self.sid)
        return L"Vantle runs as " + Describe(self) + L", but this desktop belongs to " +
               Describe(desktop->account) + L". A logon task would start Vantle only when " + Describe(self) +
               L" logs on. Let an administrator who uses this desktop turn it on.";
    if (!desktop->administrator)
        return Describe(self) +
               L" is not an administrator, so a logon task could never start Vantle, which needs "
               L"administrator rights.";
    return std::nullopt;
}

} // namespace Tarn::Windows::Accounts
