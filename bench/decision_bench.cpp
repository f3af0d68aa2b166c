// Cost of the keyboard hook's decision per event, against a decision that only passes
// every event on: the floor any hook pays.
#include "KeyboardChord.h"

#include <benchmark/benchmark.h>

using namespace MainUI;

namespace {

bool WinHeld(std::uint32_t vk) {
    return vk == Keys::LeftWin;
}
bool AltHeld(std::uint32_t vk) {
    return vk == Keys::Alt;
}
bool NothingHeld(std::uint32_t) {
    return false;
}
bool CtrlAltHeld(std::uint32_t vk) {
    return vk == Keys::Control || vk == Keys::Alt;
}
// The hook asks which program is in front only for the shortcut, and keeps the answer
// while the same window stays in front: the usual case is the kept answer, "no".
bool NotLeftAlone() {
    return false;
}

constexpr Shortcut AltSpace{.modifiers = Modifier::Alt, .key = 0x20};
constexpr Shortcut CtrlAltK{.modifiers = Modifier::Ctrl | Modifier::Alt, .key = 0x4B};

HookDecision PassEverythingOn(const HookEvent&, ChordState state, bool, KeyHeldQuery, const Shortcut&,
                              LeftAloneQuery) {
    return {.state = state};
}

using Decision = HookDecision (*)(const HookEvent&, ChordState, bool, KeyHeldQuery, const Shortcut&,
                                  LeftAloneQuery);

// Both sides are called through a pointer the compiler cannot see through, as the hook is.
template <Decision Decide>
void Run(benchmark::State& state, HookEvent event, ChordState chord, KeyHeldQuery held,
         Shortcut shortcut = DefaultShortcut) {
    Decision decide = Decide;
    benchmark::DoNotOptimize(decide);
    for (auto _ : state) {
        benchmark::DoNotOptimize(event);
        benchmark::DoNotOptimize(shortcut);
        HookDecision d = decide(event, chord, true, held, shortcut, &NotLeftAlone);
        benchmark::DoNotOptimize(d);
    }
}

void Floor(benchmark::State& state) {
    Run<PassEverythingOn>(state, {Keys::HcAction, Keys::KeyDownMessage, 0x41}, {}, &NothingHeld);
}
void OrdinaryKeyDown(benchmark::State& state) {
    Run<DecideKeyEvent>(state, {Keys::HcAction, Keys::KeyDownMessage, 0x41}, {}, &NothingHeld);
}
void OrdinaryKeyUp(benchmark::State& state) {
    Run<DecideKeyEvent>(state, {Keys::HcAction, Keys::KeyUpMessage, 0x41}, {}, &NothingHeld);
}
void Chord(benchmark::State& state) {
    Run<DecideKeyEvent>(state, {Keys::HcAction, Keys::KeyDownMessage, Keys::S}, {}, &WinHeld);
}
// The same with Alt+Space chosen.
void OrdinaryKeyDownAltSpace(benchmark::State& state) {
    Run<DecideKeyEvent>(state, {Keys::HcAction, Keys::KeyDownMessage, 0x41}, {}, &NothingHeld, AltSpace);
}
void ChordAltSpace(benchmark::State& state) {
    Run<DecideKeyEvent>(state, {Keys::HcAction, Keys::SysKeyDownMessage, 0x20}, {}, &AltHeld, AltSpace);
}
// Ctrl+Alt+K chosen: the chord with Ctrl held, and the left Ctrl that AltGr adds.
void ChordCtrlAltK(benchmark::State& state) {
    Run<DecideKeyEvent>(state, {Keys::HcAction, Keys::KeyDownMessage, 0x4B}, {}, &CtrlAltHeld, CtrlAltK);
}
void AltGrControlDown(benchmark::State& state) {
    Run<DecideKeyEvent>(state,
                        {Keys::HcAction, Keys::KeyDownMessage, Keys::LeftControl, Keys::AltGrControlScanCode},
                        {}, &NothingHeld, CtrlAltK);
}

} // namespace

BENCHMARK(Floor);
BENCHMARK(OrdinaryKeyDown);
BENCHMARK(OrdinaryKeyUp);
BENCHMARK(Chord);
BENCHMARK(OrdinaryKeyDownAltSpace);
BENCHMARK(ChordAltSpace);
BENCHMARK(ChordCtrlAltK);
BENCHMARK(AltGrControlDown);
BENCHMARK_MAIN();
