#include "Tarn.Windows.Accounts.Rules.h"

#include "Tarn.Text.h"
#include "Tarn.Windows.WellKnownSids.h"

#include <cstddef>
#include <cstdint>

namespace Tarn::Windows::Accounts {

std::wstring ShownAs(const Account& account) {
    return account.name.empty() ? account.sid : account.name + L" (" + account.sid + L")";
}

std::optional<std::wstring> CanonicalSidText(std::wstring_view text) {
    constexpr std::wstring_view Revision = L"S-1-";
    constexpr std::size_t MostSubAuthorities = 15;
    constexpr std::uint64_t Limit = 0xFFFFFFFFULL;
    if (!text.starts_with(Revision))
        return std::nullopt;
    std::wstring canonical(Revision);
    std::size_t parts = 0;
    std::wstring_view rest = text.substr(Revision.size());
    while (true) {
        const std::size_t end = rest.find(L'-');
        const std::wstring_view part = rest.substr(0, end);
        if (part.empty() || ++parts > MostSubAuthorities + 1)
            return std::nullopt;
        std::uint64_t value = 0;
        for (wchar_t c : part) {
            if (c < L'0' || c > L'9')
                return std::nullopt;
            value = value * 10 + static_cast<std::uint64_t>(c - L'0');
            if (value > Limit)
                return std::nullopt;
        }
        canonical += Text::Decimal(value);
        if (end == std::wstring_view::npos)
            return canonical;
        canonical += L'-';
        rest = rest.substr(end + 1);
    }
}

bool IsServiceAccount(std::wstring_view sid) {
    return sid == WellKnownSids::System || sid == WellKnownSids::LocalService ||
           sid == WellKnownSids::NetworkService;
}

bool IsAdministrator(Elevation elevation, bool administratorsGroupEnabled) {
    return elevation == Elevation::Full || elevation == Elevation::Limited || administratorsGroupEnabled;
}

std::optional<Refusal> StartAtLogonRefusal(const Account& self,
                                           const std::optional<DesktopAccount>& desktop) {
    if (!desktop || desktop->account.sid.empty() || self.sid.empty())
        return std::nullopt;
    if (desktop->account.sid != self.sid)
        return Refusal::OtherDesktopUser;
    if (!desktop->administrator)
        return Refusal::NotAnAdministrator;
    return std::nullopt;
}

} // namespace Tarn::Windows::Accounts
