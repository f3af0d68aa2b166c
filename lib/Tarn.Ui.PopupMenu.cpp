#include "Tarn.Ui.PopupMenu.h"

namespace Tarn::Ui {

PopupMenu::PopupMenu() : menu_(CreatePopupMenu()) {}

void PopupMenu::Add(MenuItem& item) {
    items_.push_back(&item);
    const UINT_PTR command = items_.size(); // 0 means "nothing chosen" to TrackPopupMenuEx
    if (item.IsSeparator())
        AppendMenuW(menu_.get(), MF_SEPARATOR, command, nullptr);
    else
        AppendMenuW(menu_.get(), MF_STRING, command, item.Caption.c_str());
}

void PopupMenu::Popup(POINT at, HWND owner) {
    if (OnPopup)
        OnPopup();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        CheckMenuItem(menu_.get(), static_cast<UINT>(i + 1), MF_BYCOMMAND | (items_[i]->Checked ? MF_CHECKED : MF_UNCHECKED));
        EnableMenuItem(menu_.get(), static_cast<UINT>(i + 1), MF_BYCOMMAND | (items_[i]->Enabled ? MF_ENABLED : MF_GRAYED));
    }
    // The owner must be in the foreground, or the menu does not close when the user
    // clicks elsewhere; the posted null message lets the menu end cleanly.
    SetForegroundWindow(owner);
    const BOOL command = TrackPopupMenuEx(menu_.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x,
                                          at.y, owner, nullptr);
    PostMessageW(owner, WM_NULL, 0, 0);
    if (OnClose)
        OnClose();
    if (command <= 0 || static_cast<std::size_t>(command) > items_.size())
        return;
    MenuItem& chosen = *items_[static_cast<std::size_t>(command) - 1];
    if (chosen.OnClick)
        chosen.OnClick();
}

} // namespace Tarn::Ui
