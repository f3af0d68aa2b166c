#pragma once
// A popup menu of caption-and-handler items; the caption "-" makes a separator, and an
// item with items of its own opens a submenu.
#include "Tarn.Handles.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace Tarn::Ui {

class MenuItem {
public:
    explicit MenuItem(std::wstring caption) : Caption(std::move(caption)) {}
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    bool IsSeparator() const { return Caption == L"-"; }

    // Each of these is applied each time the menu pops up.
    std::wstring Caption;
    bool Checked = false;         // shows a check mark
    bool Radio = false;           // the check mark is a dot: one choice of several
    bool Enabled = true;          // greyed when false
    bool Visible = true;          // left out of the menu when false
    bool Default = false;         // bold: what a click on the owner does, as the system's menus show it
    std::vector<MenuItem*> Items; // a submenu's items
    std::function<void()> OnClick;
};

class PopupMenu {
public:
    PopupMenu();

    void Add(MenuItem& item);
    // The menu as last built: when an item was added, or for the latest popup.
    HMENU Handle() const { return menu_.get(); }

    // Tracks the menu at a screen point for owner, on the side the system's menus drop to,
    // then runs the chosen item's handler. False when the menu was dismissed.
    bool Popup(POINT at, HWND owner);

    // Runs before the menu shows, so its items can reflect the state of the moment.
    std::function<void()> OnPopup;
    // Runs once the menu has closed, before the chosen item's handler.
    std::function<void()> OnClose;

private:
    void Build();
    void Append(HMENU menu, MenuItem& item);

    UniqueHandle<HMENU, DestroyMenu> menu_;
    std::vector<MenuItem*> items_;    // the top level, in order
    std::vector<MenuItem*> commands_; // every item of the latest build; its command is its place plus one
};

} // namespace Tarn::Ui
