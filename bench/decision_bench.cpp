// Cost of the keyboard hook's decision per event, against a decision that only passes
// every event on: the floor any hook pays.
#include "KeyboardChord.h"

#include <benchmark/benchmark.h>

using namespace MainUI;

namespace {

bool WinHeld(std::uint32_t vk) { return vk == Keys::LeftWin; }
bool NothingHeld(std::uint32_t) { return false; }

HookDecision PassEverythingOn(const HookEvent&, bool chordActive, bool, KeyHeldQuery) {
    return {.chordActive = chordActive};
}

using Decision = HookDecision (*)(const HookEvent&, bool, bool, KeyHeldQuery);

// Both sides are called through a pointer the compiler cannot see through, as the hook is.
template <Decision Decide>
void Run(benchmark::State& state, HookEvent event, bool chordActive, KeyHeldQuery held) {
    Decision decide = Decide;
    benchmark::DoNotOptimize(decide);
    for (auto _ : state) {
        benchmark::DoNotOptimize(event);
        HookDecision d = decide(event, chordActive, true, held);
        benchmark::DoNotOptimize(d);
    }
}

void Floor(benchmark::State& state) {
    Run<PassEverythingOn>(state, {Keys::HcAction, Keys::KeyDownMessage, 0x41}, false, &NothingHeld);
}
void OrdinaryKeyDown(benchmark::State& state) {
    Run<DecideKeyEvent>(state, {Keys::HcAction, Keys::KeyDownMessage, 0x41}, false, &NothingHeld);
}
void OrdinaryKeyUp(benchmark::State& state) {
    Run<DecideKeyEvent>(state, {Keys::HcAction, Keys::KeyUpMessage, 0x41}, false, &NothingHeld);
}
void Chord(benchmark::State& state) {
    Run<DecideKeyEvent>(state, {Keys::HcAction, Keys::KeyDownMessage, Keys::S}, false, &WinHeld);
}

} // namespace

BENCHMARK(Floor);
BENCHMARK(OrdinaryKeyDown);
BENCHMARK(OrdinaryKeyUp);
BENCHMARK(Chord);
BENCHMARK_MAIN();
