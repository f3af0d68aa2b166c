#include "MainWindowMessages.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace MainUI {
namespace {

// Each number is one message's alone.
constexpr std::array MainWindowMessages{WM_PALETTE_REQUEST,  WM_OPEN_FAILED,       WM_LOGON_STATE,
                                        WM_SETTINGS_CHANGED, WM_PALETTE_UNREACHED, WM_PALETTE_WINDOW};
constexpr bool AllDifferent() {
    auto sorted = MainWindowMessages;
    std::ranges::sort(sorted);
    return std::ranges::adjacent_find(sorted) == sorted.end();
}
static_assert(AllDifferent());

std::atomic<HWND> Published{nullptr};

} // namespace

void PublishMainWindow(HWND window) {
    Published.store(window);
}

void WithdrawMainWindow(HWND window) {
    Published.compare_exchange_strong(window, nullptr);
}

HWND PublishedMainWindow() noexcept {
    return Published.load();
}

} // namespace MainUI
