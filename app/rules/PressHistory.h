#pragma once
// The last presses of the shortcut and what came of each, for the About box: a fixed ring
// of atomic words in memory. Any thread stamps a press with one atomic claim and one
// atomic store, without waiting; the main thread reads the ring. Nothing is written to
// disk and nothing grows. Pure, so the ring is tested without a platform.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace MainUI {

// What came of one press.
enum class PressOutcome : std::uint8_t {
    None,           // no press: an empty slot
    ShowEvent,      // today's palette brought up through its show event
    Clicked,        // a palette of the old kind clicked
    Started,        // not running: its address started it
    PutAway,        // in front: put away, the foreground handed back
    OpenedRunning,  // running with no way in: its address, which the running copy takes
    IgnoredProgram, // left to the program in front, on the ignored list; detail: its name's tag
    FullScreen,     // left to a program in full screen; detail: the presses so far, of three
    NotInstalled,   // nothing installed handles x-cmdpal
    NotInSight,     // set off through its show event, but the palette did not come into sight
};
inline constexpr std::size_t PressOutcomeCount = 10;

struct Press {
    std::uint64_t at = 0; // the clock's milliseconds when it was stamped
    PressOutcome outcome = PressOutcome::None;
    std::uint16_t detail = 0;
    friend bool operator==(const Press&, const Press&) = default;
};

// A program's name as a press keeps it: 16 bits of its file name, without letter case,
// told again from the list of ignored programs when the text is put together.
std::uint16_t ProgramNameTag(std::wstring_view imagePath);

class PressHistory {
public:
    static constexpr std::size_t Kept = 10;
    // The number no press gets, for "none stamped".
    static constexpr std::uint64_t NoPress = ~std::uint64_t{0};

    // start: the clock's milliseconds now; presses keep their time relative to it.
    explicit constexpr PressHistory(std::uint64_t start) noexcept : start_(start) {}

    // Stamps a press and returns its number. From any thread; never waits.
    std::uint64_t Stamp(PressOutcome outcome, std::uint16_t detail, std::uint64_t now) noexcept;
    // Changes what came of press number from one outcome to another, while the ring still
    // holds it; false when it holds it no more or it came to something else.
    bool Amend(std::uint64_t number, PressOutcome from, PressOutcome to) noexcept;
    // The presses kept, newest first. A slot being stamped at that moment is left out.
    std::vector<Press> Latest() const;

private:
    std::uint64_t start_;
    std::atomic<std::uint64_t> next_{0};
    std::array<std::atomic<std::uint64_t>, Kept> slots_{};
};

} // namespace MainUI
