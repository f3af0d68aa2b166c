#include "UserSettings.h"

#include "Tarn.Handles.h"

#include <memory>

namespace UserSettings {
namespace {

constexpr wchar_t KeyPath[] = L"Software\\Tarn\\Vantle";
constexpr wchar_t ShortcutValue[] = L"Shortcut";
constexpr DWORD LongestText = 256; // characters; a shortcut's printed form is far shorter
constexpr DWORD StopMilliseconds = 1000;

using KeyHandle = Tarn::UniqueHandle<HKEY, RegCloseKey>;
using KernelHandle = Tarn::UniqueHandle<HANDLE, CloseHandle>;

KeyHandle OpenSettings(REGSAM access, bool create) {
    HKEY key = nullptr;
    const LSTATUS status = create ? RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath, 0, nullptr, 0, access, nullptr, &key,
                                                    nullptr)
                                  : RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath, 0, access, &key);
    return KeyHandle(status == ERROR_SUCCESS ? key : nullptr);
}

// The watching thread's own: made before it starts, released when it ends.
struct Watcher {
    HWND window = nullptr;
    UINT message = 0;
    KernelHandle changed{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    KernelHandle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

DWORD WINAPI WatchSettings(void* parameter) {
    const std::unique_ptr<std::shared_ptr<Watcher>> owned(static_cast<std::shared_ptr<Watcher>*>(parameter));
    const Watcher& watcher = **owned;
    const KeyHandle key = OpenSettings(KEY_NOTIFY, true);
    if (!key)
        return 1;
    const HANDLE events[] = {watcher.stop.get(), watcher.changed.get()};
    for (;;) {
        if (RegNotifyChangeKeyValue(key.get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, watcher.changed.get(), TRUE) !=
            ERROR_SUCCESS)
            return 1;
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            return 0; // stopped
        PostMessageW(watcher.window, watcher.message, 0, 0);
    }
}

// The main thread's.
std::shared_ptr<Watcher> CurrentWatcher;
KernelHandle WatchThread;

} // namespace

std::optional<std::wstring> StoredShortcutText() {
    const KeyHandle key = OpenSettings(KEY_QUERY_VALUE, false);
    if (!key)
        return std::nullopt;
    wchar_t text[LongestText + 1]{};
    DWORD type = 0, size = LongestText * sizeof(wchar_t);
    const LSTATUS status =
        RegQueryValueExW(key.get(), ShortcutValue, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    if (status == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return std::wstring(L"?"); // there, but not a text this program could have written
    return std::wstring(text, wcsnlen(text, size / sizeof(wchar_t)));
}

MainUI::StoredShortcut ReadShortcut() { return MainUI::ShortcutFromStored(StoredShortcutText()); }

LSTATUS WriteShortcut(const MainUI::Shortcut& shortcut) {
    const KeyHandle key = OpenSettings(KEY_SET_VALUE, true);
    if (!key)
        return ERROR_ACCESS_DENIED;
    const std::wstring text = MainUI::PrintShortcut(shortcut);
    return RegSetValueExW(key.get(), ShortcutValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

LSTATUS RemoveShortcut() {
    const KeyHandle key = OpenSettings(KEY_SET_VALUE, false);
    if (!key)
        return ERROR_SUCCESS;
    const LSTATUS status = RegDeleteValueW(key.get(), ShortcutValue);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

void Watch(HWND window, UINT message) {
    StopWatching();
    auto watcher = std::make_shared<Watcher>();
    watcher->window = window;
    watcher->message = message;
    if (!watcher->changed || !watcher->stop)
        return;
    auto handed = std::make_unique<std::shared_ptr<Watcher>>(watcher);
    WatchThread.reset(CreateThread(nullptr, 0, &WatchSettings, handed.get(), 0, nullptr));
    if (WatchThread) {
        handed.release(); // the thread's now
        CurrentWatcher = watcher;
    }
}

void StopWatching() {
    if (CurrentWatcher)
        SetEvent(CurrentWatcher->stop.get());
    if (WatchThread)
        WaitForSingleObject(WatchThread.get(), StopMilliseconds);
    WatchThread.reset();
    CurrentWatcher.reset();
}

} // namespace UserSettings
