#include "Tarn.System.h"

#include <windows.h>

#include <vector>

namespace Tarn::System {
namespace {

std::vector<Procedure>& Finalizations() {
    static std::vector<Procedure> finalizations;
    return finalizations;
}

} // namespace

void InitializeModule(Procedure initialize, Procedure finalize) {
    if (initialize)
        initialize();
    if (finalize)
        Finalizations().push_back(finalize);
}

void FinalizeModules() {
    auto& finalizations = Finalizations();
    while (!finalizations.empty()) {
        Procedure finalize = finalizations.back();
        finalizations.pop_back();
        finalize();
    }
}

std::wstring ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) // a path that fills the buffer may have been cut
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

int ExitCode() { return 0; }

void Halt(int exitCode) {
    FinalizeModules();
    ExitProcess(static_cast<UINT>(exitCode));
}

} // namespace Tarn::System
