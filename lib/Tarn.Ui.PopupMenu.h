#pragma once
// A popup menu of caption-and-handler items; the caption "-" makes a separator.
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

    std::wstring Caption;
    bool Checked = false; // shows a check mark; applied each time the menu pops up
    bool Enabled = true;  // greyed when false; applied each time the menu pops up
    std::function<void()> OnClick;
};

class PopupMenu {
public:
    PopupMenu();

    void Add(MenuItem& item);
    HMENU Handle() const { return menu_.get(); }

    // Tracks the menu at a screen point for owner, then runs the chosen item's handler.
    void Popup(POINT at, HWND owner);

    // Runs before the menu shows, so its items can reflect the state of the moment.
    std::function<void()> OnPopup;
    // Runs once the menu has closed, before the chosen item's handler.
    std::function<void()> OnClose;

private:
    UniqueHandle<HMENU, DestroyMenu> menu_;
    std::vector<MenuItem*> items_;
};

} // namespace Tarn::Ui
