#pragma once
// The shortcuts Vantle will not take, and why: those the system keeps before any hook,
// those that would take a key from every program, and Windows' own navigation. Pure.
#include "Report.h"
#include "ShortcutValue.h"

#include <optional>

namespace MainUI {

// The reason, for the user, when a shortcut is one of those, naming it as its %1; none
// when Vantle may take it.
std::optional<Report> RefusalOf(const Shortcut& shortcut);

} // namespace MainUI
