#include "Tarn.Windows.Processes.Rules.h"

namespace Tarn::Windows::Processes {

bool RunsElevated(const ElevationReading& reading) {
    return reading.processOpened && reading.tokenOpened && reading.answered &&
           reading.returnedBytes == TokenElevationBytes && reading.tokenIsElevated != 0;
}

} // namespace Tarn::Windows::Processes
