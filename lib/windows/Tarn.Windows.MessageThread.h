#pragma once
// A thread of its own that runs a message loop. Its set-up runs on it before the loop and
// its tear-down after; starting and stopping it wait a bounded time, and a thread that
// does not stop in time is left to end with the process. What is posted to it goes to a
// message-only window of the thread's own, so a loop that is not the thread's (a message
// box's, a menu's, COM's) hands it on rather than dropping it as it drops thread messages.
#include "Tarn.Handles.h"

#include <windows.h>

#include <functional>
#include <memory>

namespace Tarn::Windows {

inline constexpr SIZE_T KiB = 1024;

class MessageThread {
public:
    struct Body {
        std::function<void()> setUp;
        // Each message given to Post, from whichever loop of the thread takes it, and each
        // message posted to the thread itself (its timers without a window, for one).
        std::function<void(const MSG&)> threadMessage;
        std::function<void()> tearDown;
        // The stack the thread reserves: each thread says what it needs, since the
        // system's default of a megabyte is far more than any of them uses.
        SIZE_T stackBytes = 64 * KiB;
    };

    MessageThread() = default;
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;
    ~MessageThread();

    // Starts the thread and waits up to timeout until its set-up has run. False when the
    // thread could not be started or was not ready in time.
    bool Start(Body body, DWORD timeoutMilliseconds);

    // Posts a message, numbered from WM_USER up, to the thread; false when it is not
    // running or its queue is full.
    bool Post(UINT message, WPARAM wParam, LPARAM lParam) const;

    // Ends the loop and waits up to timeout for the thread. False when it was still busy.
    bool Stop(DWORD timeoutMilliseconds);

    bool Running() const { return static_cast<bool>(thread_); }
    DWORD Id() const { return id_; }

private:
    struct Shared;
    static DWORD WINAPI Main(void* parameter);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::shared_ptr<Shared> shared_; // for the thread's window, once it has one
    UniqueHandle<HANDLE, CloseHandle> thread_;
    DWORD id_ = 0;
};

} // namespace Tarn::Windows
