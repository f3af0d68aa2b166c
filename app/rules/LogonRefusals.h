#pragma once
// Why Vantle will not start at logon, as messages of the string table: the place of its
// file, which someone other than an administrator could change, and the desktop's account.
// Pure: the caller looks the accounts' names up and puts the messages into words.
#include "StringIds.h"
#include "Tarn.Text.h"
#include "Tarn.Windows.Accounts.Rules.h"
#include "Tarn.Windows.FileSecurity.Rules.h"

#include <string_view>

namespace StartAtLogon {

// What is wrong with the place, for a verdict that is not safe; who is how the verdict's
// account is shown (see Accounts::ShownAs).
Tarn::Text::Message PlaceConcern(const Tarn::Windows::FileSecurity::Verdict& verdict, std::wstring_view who);

// The refusal, naming self, Vantle's own account, and the desktop's.
Tarn::Text::Message AccountRefusal(Tarn::Windows::Accounts::Refusal refusal,
                                   const Tarn::Windows::Accounts::Account& self,
                                   const Tarn::Windows::Accounts::Account& desktop);

// The tray menu's item, and what choosing it does. It is greyed only while a change runs:
// where the account may not start at logon, or while the box that says why is up, a
// choice answers with that box rather than with an item that cannot say why it is grey.
enum class ItemChoice {
    Change,          // turn it on or off; a refusal comes back with its reason, in a box
    BringBoxToFront, // the box that says why is up: it comes forward, and stays the only one
    Nothing,         // a change runs; its answer comes
};
struct ItemState {
    bool enabled = true;
    ItemChoice choice = ItemChoice::Change;
};
// accountRefused: this account may not start at logon (Refusal); choosing the item then
// asks all the same, and the answer is the refusal's reason.
ItemState MenuItem(bool changeRunning, bool accountRefused, bool refusalBoxUp);

} // namespace StartAtLogon
