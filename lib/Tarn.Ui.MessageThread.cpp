#include "Tarn.Ui.MessageThread.h"

#include <utility>

namespace Tarn::Ui {

// What the thread uses is its own, so a thread left running after Stop gave up on it
// never touches an object that is gone.
struct MessageThread::Shared {
    Body body;
    UniqueHandle<HANDLE, CloseHandle> ready{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

MessageThread::~MessageThread() { Stop(0); }

bool MessageThread::Start(Body body, DWORD timeoutMilliseconds) {
    if (thread_)
        return false;
    auto shared = std::make_unique<Shared>();
    shared->body = std::move(body);
    if (!shared->ready)
        return false;
    // The thread takes over the shared part once it runs; the ready event is duplicated
    // so this side can wait on it whatever the thread does.
    HANDLE ready = nullptr;
    DuplicateHandle(GetCurrentProcess(), shared->ready.get(), GetCurrentProcess(), &ready, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    const UniqueHandle<HANDLE, CloseHandle> readyHere(ready);
    if (!readyHere)
        return false;
    thread_.reset(CreateThread(nullptr, shared->body.stackBytes, &MessageThread::Main, shared.get(),
                               STACK_SIZE_PARAM_IS_A_RESERVATION, &id_));
    if (!thread_) {
        id_ = 0;
        return false;
    }
    static_cast<void>(shared.release()); // the thread's now: Main takes it over
    return WaitForSingleObject(readyHere.get(), timeoutMilliseconds) == WAIT_OBJECT_0;
}

bool MessageThread::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
    return thread_ && PostThreadMessageW(id_, message, wParam, lParam);
}

bool MessageThread::Stop(DWORD timeoutMilliseconds) {
    if (!thread_)
        return true;
    PostThreadMessageW(id_, WM_QUIT, 0, 0);
    const bool ended = WaitForSingleObject(thread_.get(), timeoutMilliseconds) == WAIT_OBJECT_0;
    thread_.reset();
    id_ = 0;
    return ended;
}

DWORD WINAPI MessageThread::Main(void* parameter) {
    const std::unique_ptr<Shared> shared(static_cast<Shared*>(parameter));
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE); // the queue, before anyone posts
    if (shared->body.setUp)
        shared->body.setUp();
    SetEvent(shared->ready.get());
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!message.hwnd && shared->body.threadMessage) {
            shared->body.threadMessage(message);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (shared->body.tearDown)
        shared->body.tearDown();
    return 0;
}

} // namespace Tarn::Ui
