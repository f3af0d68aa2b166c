#include "PressHistory.h"

#include <cwctype>

namespace MainUI {
namespace {

// One slot is one 64-bit word: the round of the ring it was stamped in (so a reader tells
// a slot of this round from one of an earlier round, or one still being stamped), what
// came of the press, its detail, and its time since the start in milliseconds (40 bits:
// more than 34 years).
constexpr unsigned RoundBits = 4, OutcomeBits = 4, DetailBits = 16, TimeBits = 40;
static_assert(RoundBits + OutcomeBits + DetailBits + TimeBits == 64);
static_assert(PressOutcomeCount <= (1u << OutcomeBits));
constexpr std::uint64_t TimeMask = (std::uint64_t{1} << TimeBits) - 1;

std::uint64_t RoundOf(std::uint64_t number) {
    return (number / PressHistory::Kept) & ((1u << RoundBits) - 1);
}

std::uint64_t Pack(std::uint64_t round, PressOutcome outcome, std::uint16_t detail, std::uint64_t time) {
    return round << (OutcomeBits + DetailBits + TimeBits) |
           std::uint64_t{static_cast<std::uint8_t>(outcome)} << (DetailBits + TimeBits) |
           std::uint64_t{detail} << TimeBits | (time & TimeMask);
}

std::uint64_t RoundOfWord(std::uint64_t word) {
    return word >> (OutcomeBits + DetailBits + TimeBits);
}
PressOutcome OutcomeOfWord(std::uint64_t word) {
    return static_cast<PressOutcome>((word >> (DetailBits + TimeBits)) & ((1u << OutcomeBits) - 1));
}
std::uint16_t DetailOfWord(std::uint64_t word) {
    return static_cast<std::uint16_t>(word >> TimeBits);
}

} // namespace

std::uint16_t ProgramNameTag(std::wstring_view imagePath) {
    const std::size_t slash = imagePath.find_last_of(L"\\/");
    const std::wstring_view name = slash == std::wstring_view::npos ? imagePath : imagePath.substr(slash + 1);
    // FNV-1a over the name without case, folded to 16 bits.
    std::uint32_t hash = 2166136261u;
    for (const wchar_t c : name) {
        hash ^= static_cast<std::uint32_t>(std::towlower(static_cast<std::wint_t>(c)));
        hash *= 16777619u;
    }
    return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

std::uint64_t PressHistory::Stamp(PressOutcome outcome, std::uint16_t detail, std::uint64_t now) noexcept {
    const std::uint64_t number = next_.fetch_add(1, std::memory_order_relaxed);
    const std::uint64_t time = now > start_ ? now - start_ : 0;
    slots_[number % Kept].store(Pack(RoundOf(number), outcome, detail, time), std::memory_order_release);
    return number;
}

bool PressHistory::Amend(std::uint64_t number, PressOutcome from, PressOutcome to) noexcept {
    if (number == NoPress || next_.load(std::memory_order_acquire) - number > Kept)
        return false;
    std::atomic<std::uint64_t>& slot = slots_[number % Kept];
    std::uint64_t word = slot.load(std::memory_order_acquire);
    if (RoundOfWord(word) != RoundOf(number) || OutcomeOfWord(word) != from)
        return false;
    return slot.compare_exchange_strong(word, Pack(RoundOf(number), to, DetailOfWord(word), word & TimeMask),
                                        std::memory_order_acq_rel);
}

std::vector<Press> PressHistory::Latest() const {
    std::vector<Press> presses;
    const std::uint64_t next = next_.load(std::memory_order_acquire);
    for (std::uint64_t back = 1; back <= Kept && back <= next; ++back) {
        const std::uint64_t number = next - back;
        const std::uint64_t word = slots_[number % Kept].load(std::memory_order_acquire);
        const PressOutcome outcome = OutcomeOfWord(word);
        if (RoundOfWord(word) != RoundOf(number) || outcome == PressOutcome::None)
            continue; // claimed but not yet stamped, or already stamped again by a later press
        presses.push_back(
            {.at = start_ + (word & TimeMask), .outcome = outcome, .detail = DetailOfWord(word)});
    }
    return presses;
}

} // namespace MainUI
