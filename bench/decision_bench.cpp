// Cost of the keyboard hook's decision per event, against a decision that only passes
// every event on: the floor any hook pays.
#include "KeyboardChord.h"

#include <benchmark/benchmark.h>

using namespace MainUI;

namespace {

bool WinHeld(std::uint32_t vk) { return vk == Keys::LeftWin; }
bool AltHeld(std::uint32_t vk) { return vk == Keys::Alt; }
bool NothingHeld(std::uint32_t) { return false; }

constexpr Shortcut AltSpace{.modifiers = Modifier::Alt, .key = 0x20};

HookDecision PassEverythingOn(const HookEvent&, ChordState state, bool, KeyHeldQuery, const Shortcut&) {
    return {.state = state};
}

using Decision = HookDecision (*)(const HookEvent&, ChordState, bool, KeyHeldQuery, const Shortcut&);

// Both sides are called through a pointer the compiler cannot see through, as the hook is.
template <Decision Decide>
void Run(benchmark::State& state, HookEvent event, ChordState chord, KeyHeldQuery held,
         Shortcut shortcut = DefaultShortcut) {
    Decision decide = Decide;
    benchmark::DoNotOptimize(decide);
    for (auto _ : state) {
        benchmark::DoNotOptimize(event);
        benchmark::DoNotOptimize(shortcut);
        HookDecision d = decide(event, chord, true, held, shortcut);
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

} // namespace

BENCHMARK(Floor);
BENCHMARK(OrdinaryKeyDown);
BENCHMARK(OrdinaryKeyUp);
BENCHMARK(Chord);
BENCHMARK(OrdinaryKeyDownAltSpace);
BENCHMARK(ChordAltSpace);
BENCHMARK_MAIN();
