#pragma once
// A text for the user decided without the platform, whose arguments may name shortcuts:
// a shortcut is carried as its value and put into words only where the text is
// (Texts::Format), in the user's language, as every other shortcut shown to the user.
#include "ShortcutValue.h"
#include "Tarn.Text.h"

#include <string>
#include <variant>
#include <vector>

namespace MainUI {

struct Report {
    using Arguments = std::vector<std::variant<std::wstring, Shortcut>>;
    unsigned id = 0;     // the string table's text; none
    Arguments arguments; // %1, %2 and on: words as given, or a shortcut

    bool empty() const { return id == 0; }
    friend bool operator==(const Report&, const Report&) = default;
};

// A message whose arguments are all words.
inline Report ReportOf(const Tarn::Text::Message& message) {
    return {.id = message.id, .arguments = {message.arguments.begin(), message.arguments.end()}};
}

} // namespace MainUI
