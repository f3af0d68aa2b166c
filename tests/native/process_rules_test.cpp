// Whether a running copy counts as a Vantle: only when its token says it runs elevated,
// and every step of asking answered.
#include "Tarn.Windows.Processes.Rules.h"

#include <gtest/gtest.h>

using Tarn::Windows::Processes::ElevationReading;
using Tarn::Windows::Processes::RunsElevated;
using Tarn::Windows::Processes::TokenElevationBytes;

namespace {

struct ElevationCase {
    const char* name;
    ElevationReading reading;
    bool elevated;
};

constexpr ElevationReading Elevated{.processOpened = true,
                                    .tokenOpened = true,
                                    .answered = true,
                                    .returnedBytes = TokenElevationBytes,
                                    .tokenIsElevated = 1};

constexpr ElevationReading With(ElevationReading reading, bool ElevationReading::*step) {
    reading.*step = false;
    return reading;
}

constexpr ElevationReading Returning(std::uint32_t bytes) {
    ElevationReading reading = Elevated;
    reading.returnedBytes = bytes;
    return reading;
}

constexpr ElevationReading Saying(std::uint32_t isElevated) {
    ElevationReading reading = Elevated;
    reading.tokenIsElevated = isElevated;
    return reading;
}

const ElevationCase ElevationCases[] = {
    {"Elevated", Elevated, true},
    {"AnyNonZeroAnswerIsYes", Saying(0xFFFFFFFF), true},
    // A copy started without elevation, as any program can start this file.
    {"NotElevated", Saying(0), false},
    // A process that cannot be asked does not count.
    {"ProcessNotOpened", With(Elevated, &ElevationReading::processOpened), false},
    {"TokenNotOpened", With(Elevated, &ElevationReading::tokenOpened), false},
    {"QuestionRefused", With(Elevated, &ElevationReading::answered), false},
    {"AnsweredShort", Returning(2), false},
    {"AnsweredNothing", Returning(0), false},
    {"AnsweredTooMuch", Returning(8), false},
    {"NothingOpened", ElevationReading{}, false},
};

TEST(ProcessRules, ACopyCountsOnlyWhenItsTokenSaysElevatedInFull) {
    for (const ElevationCase& c : ElevationCases)
        EXPECT_EQ(RunsElevated(c.reading), c.elevated) << c.name;
}

} // namespace
