#pragma once
// The keyboard hook that takes Windows+S, on a thread of its own. That thread runs
// nothing but its message loop, so a busy main thread never delays anyone's typing, and
// it waits on nothing but the bounded hand-off of a press that fires (PaletteActivation):
// the palette request reaches the main window (MainWindowMessages) as a posted message.
// It asks the notification watch, started before it, about the program in front.
// A watchdog on the same thread installs the hook again when the system stops calling it.
#include "FullScreen.h"
#include "IgnoredPrograms.h"
#include "Shortcut.h"
#include "Tarn.Handles.h"

#include <windows.h>

#include <atomic>

namespace MainUI {

using HookHandleType = Tarn::UniqueHandle<HHOOK, UnhookWindowsHookEx>;

// What the hook's thread reports to others, for diagnostics and the tests.
struct HookReport {
    std::atomic<HHOOK> handle{nullptr};     // the hook now installed
    std::atomic<unsigned> installations{0}; // every successful installation, the first included
    std::atomic<unsigned> keyDownsSeen{0};  // key-downs the hook was called for
    std::atomic<unsigned> putBack{0};       // installations by the watchdog, after the system dropped it
};
extern HookReport HookStatus;

// Starts the hook's thread and returns once the hook is installed, or a bounded time
// later when the thread could not be started.
void InstallKeyboardHook(const Shortcut& shortcut = DefaultShortcut,
                         ProgramList leftAlone = DefaultIgnoredProgramList(),
                         bool leaveFullScreenAlone = true);
// Hands the hook a new shortcut, or the programs in front of which it is left alone; each
// reaches the hook's thread through a posted message and takes effect from its next event.
void UseShortcut(const Shortcut& shortcut);
void UseIgnoredPrograms(ProgramList programs);
// Whether the shortcut is left to a program in full screen, but for three quick presses.
void UseFullScreenRule(bool leaveFullScreenAlone);
// Pausing removes the hook and stops its watchdog, so that every key goes by untouched
// and no program sees a hook of Vantle's; resuming installs both again, the hook in front.
void SetPaused(bool paused);
// Stops the hook's thread, which removes the hook; waits a bounded time.
void RemoveKeyboardHook();
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);

} // namespace MainUI
