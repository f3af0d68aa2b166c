// Cost of the keyboard hook's decision per event, against a decision that only passes
// every event on: the floor any hook pays.
#include "KeyboardChord.h"

#include <benchmark/benchmark.h>

using namespace MainUI;

namespace {

bool WinHeld(std::uint32_t vk) { return vk == Keys::LeftWin; }
bool NothingHeld(std::uint32_t) { return false; }

HookDecision PassEverythingOn(const HookEvent&, ChordState state, bool, KeyHeldQuery) { return {.state = state}; }

using Decision = HookDecision (*)(const HookEvent&, ChordState, bool, KeyHeldQuery);

// Both sides are called through a pointer the compiler cannot see through, as the hook is.
template <Decision Decide>
void Run(benchmark::State& state, HookEvent event, ChordState chord, KeyHeldQuery held) {
    Decision decide = Decide;
    benchmark::DoNotOptimize(decide);
    for (auto _ : state) {
        benchmark::DoNotOptimize(event);
        HookDecision d = decide(event, chord, true, held);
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

} // namespace

BENCHMARK(Floor);
BENCHMARK(OrdinaryKeyDown);
BENCHMARK(OrdinaryKeyUp);
BENCHMARK(Chord);
BENCHMARK_MAIN();
