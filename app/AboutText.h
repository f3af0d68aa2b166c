#pragma once
// The text of the About box: what Vantle is, what it is doing, and what came of the last
// presses, put together on the main thread from the string table's texts. Pure: the
// texts come through a function, so every language is tested without a platform.
#include "IgnoredPrograms.h"
#include "PressHistory.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace MainUI {

// Where the shortcut in force came from.
enum class ShortcutSource {
    Default,     // no stored shortcut, or one not understood
    Menu,        // chosen in the tray menu
    CommandLine, // stored with --shortcut
    Settings,    // stored without a word of who stored it (by hand, or an earlier version)
};

struct AboutFacts {
    std::wstring version;  // such as 1.0.0.0
    std::wstring commit;   // the commit it was built from
    std::wstring compiler; // such as "GCC 12"
    std::wstring shortcut; // as the user is shown it
    ShortcutSource source = ShortcutSource::Default;
    bool paused = false;
    bool leaveFullScreenAlone = true;
    bool hookInstalled = false;
    unsigned hookPutBack = 0; // how often the watchdog installed the hook again since the start
    // The palette as last found: the outcome of the last activation, None before any.
    PressOutcome paletteLastFound = PressOutcome::None;
    std::vector<Press> presses; // newest first
    std::uint64_t now = 0;      // the clock the presses were stamped by
    ProgramList ignoredPrograms; // to tell a press's program by its name's tag
};

// The text of a number in the user's language.
using TextOf = std::function<std::wstring(unsigned id)>;

// What the box may hold and still fit a screen: its lines, and each line's UTF-16 units.
inline constexpr std::size_t MostAboutLines = 24;
inline constexpr std::size_t MostAboutLineUnits = 110;

// How long ago, in the largest whole unit: seconds, minutes, hours or days.
std::wstring AgeText(std::uint64_t milliseconds, const TextOf& text);
// What came of one press.
std::wstring PressOutcomeText(const Press& press, const ProgramList& ignoredPrograms, const TextOf& text);
// The whole text, lines separated by \n.
std::wstring ComposeAbout(const AboutFacts& facts, const TextOf& text);

} // namespace MainUI
