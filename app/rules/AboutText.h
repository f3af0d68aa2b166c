#pragma once
// The text of the About box: what Vantle is, what it is doing, and what came of the last
// presses, put together on the main thread from the string table's texts. Pure: the
// texts come through a function, so every language is tested without a platform.
#include "IgnoredPrograms.h"
#include "PressHistory.h"
#include "Shortcut.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MainUI {

// Where the shortcut in force came from.
enum class ShortcutSource {
    Default,     // no stored shortcut, or one not understood
    Menu,        // chosen in the tray menu
    CommandLine, // stored with --shortcut
    Settings,    // stored without a word of who stored it (by hand, or an earlier version)
};

// Where the shortcut in force came from, told when the stored text changes: storedText
// whether a value is stored, meant what it means, first whether this is the reading at
// the start, menuChoice the shortcut last chosen in the menu.
ShortcutSource ShortcutSourceOf(bool storedText, const StoredShortcut& meant, bool first,
                                const std::optional<Shortcut>& menuChoice);

struct AboutFacts {
    std::wstring_view version;  // such as 1.0.0.0
    std::wstring_view commit;   // the commit it was built from
    std::wstring_view compiler; // such as "GCC 12"
    std::wstring shortcut;      // as the user is shown it
    ShortcutSource source = ShortcutSource::Default;
    bool paused = false;
    bool leaveFullScreenAlone = true;
    bool hookInstalled = false;
    unsigned hookPutBack = 0; // how often the watchdog installed the hook again since the start
    // The palette as last found: the outcome of the last activation, None before any.
    PressOutcome paletteLastFound = PressOutcome::None;
    std::vector<Press> presses;                   // newest first
    std::uint64_t now = 0;                        // the clock the presses were stamped by
    const ProgramList* ignoredPrograms = nullptr; // to tell a press's program by its name's tag
};

// The text of a number in the user's language: the string table's, or a test's.
using TextOf = std::wstring (*)(unsigned id);

// What the box may hold and still fit a screen: its lines, and each line's UTF-16 units.
inline constexpr std::size_t MostAboutLines = 24;
inline constexpr std::size_t MostAboutLineUnits = 110;

// How long ago, in the largest whole unit: seconds, minutes, hours or days.
std::wstring AgeText(std::uint64_t milliseconds, TextOf text);
// What came of one press.
std::wstring PressOutcomeText(const Press& press, const ProgramList& ignoredPrograms, TextOf text);
// The whole text, lines separated by \n.
std::wstring ComposeAbout(const AboutFacts& facts, TextOf text);

} // namespace MainUI
