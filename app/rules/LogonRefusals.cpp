#include "LogonRefusals.h"

#include <string>

namespace StartAtLogon {

namespace FileSecurity = Tarn::Windows::FileSecurity;
namespace Accounts = Tarn::Windows::Accounts;

Tarn::Text::Message PlaceConcern(const FileSecurity::Verdict& verdict, std::wstring_view who) {
    const std::wstring path = verdict.path, account(who);
    switch (verdict.concern) {
    case FileSecurity::Concern::None:
        break;
    case FileSecurity::Concern::Unreadable:
        return {IDS_PLACE_UNREADABLE, {path}};
    case FileSecurity::Concern::NoAccessList:
        return {IDS_PLACE_NO_ACCESS_LIST, {path}};
    case FileSecurity::Concern::OwnedBy:
        return {IDS_PLACE_OWNED, {path, account}};
    case FileSecurity::Concern::ChangeableBy:
        return {IDS_PLACE_CHANGEABLE, {path, account}};
    case FileSecurity::Concern::DeletableBy:
        return {IDS_PLACE_DELETABLE, {path, account, verdict.child}};
    case FileSecurity::Concern::NetworkShare:
        return {IDS_PLACE_NETWORK_SHARE, {path}};
    case FileSecurity::Concern::NothingToCheck:
        return {IDS_PLACE_NOTHING_TO_CHECK, {}};
    }
    return {};
}

Tarn::Text::Message AccountRefusal(Accounts::Refusal refusal, const Accounts::Account& self,
                                   const Accounts::Account& desktop) {
    if (refusal == Accounts::Refusal::OtherDesktopUser)
        return {IDS_LOGON_OTHER_DESKTOP_USER, {Accounts::ShownAs(self), Accounts::ShownAs(desktop)}};
    return {IDS_LOGON_NOT_AN_ADMINISTRATOR, {Accounts::ShownAs(self)}};
}

ItemState MenuItem(bool changeRunning, bool /*accountRefused*/, bool refusalBoxUp) {
    if (refusalBoxUp)
        return {.enabled = true, .choice = ItemChoice::BringBoxToFront};
    if (changeRunning)
        return {.enabled = false, .choice = ItemChoice::Nothing};
    return {.enabled = true, .choice = ItemChoice::Change};
}

} // namespace StartAtLogon
