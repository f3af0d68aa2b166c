#include "Tarn.Ui.PopupMenu.h"

namespace Tarn::Ui {

PopupMenu::PopupMenu() : menu_(CreatePopupMenu()) {}

void PopupMenu::Add(MenuItem& item) {
    items_.push_back(&item);
    Build();
}

void PopupMenu::Append(HMENU menu, MenuItem& item) {
    if (!item.Visible)
        return;
    if (item.IsSeparator()) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        return;
    }
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_ID;
    info.fType = MFT_STRING | (item.Radio ? MFT_RADIOCHECK : 0);
    info.fState = (item.Checked ? MFS_CHECKED : MFS_UNCHECKED) | (item.Enabled ? MFS_ENABLED : MFS_GRAYED) |
                  (item.Default ? MFS_DEFAULT : 0);
    info.dwTypeData = item.Caption.data();
    commands_.push_back(&item);
    info.wID = static_cast<UINT>(commands_.size()); // 0 means "nothing chosen" to TrackPopupMenuEx
    if (!item.Items.empty()) {
        HMENU submenu = CreatePopupMenu(); // the menu destroys it with itself
        for (MenuItem* child : item.Items)
            Append(submenu, *child);
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = submenu;
    }
    InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &info);
}

void PopupMenu::Build() {
    commands_.clear();
    menu_.reset(CreatePopupMenu());
    for (MenuItem* item : items_)
        Append(menu_.get(), *item);
}

bool PopupMenu::Popup(POINT at, HWND owner) {
    if (OnPopup)
        OnPopup();
    Build();
    // The owner must be in the foreground, or the menu does not close when the user
    // clicks elsewhere; the posted null message lets the menu end cleanly.
    SetForegroundWindow(owner);
    const UINT side = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    const BOOL command = TrackPopupMenuEx(menu_.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | side,
                                          at.x, at.y, owner, nullptr);
    PostMessageW(owner, WM_NULL, 0, 0);
    if (OnClose)
        OnClose();
    if (command <= 0 || static_cast<std::size_t>(command) > commands_.size())
        return false;
    MenuItem& chosen = *commands_[static_cast<std::size_t>(command) - 1];
    if (chosen.OnClick)
        chosen.OnClick();
    return true;
}

} // namespace Tarn::Ui
