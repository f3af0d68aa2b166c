#include "UserSettings.h"

#include "FullScreen.h"
#include "Tarn.Handles.h"
#include "Tarn.Ui.Application.h"
#include "Tarn.Windows.KernelObjects.h"

#include <array>
#include <cstdint>

namespace UserSettings {
namespace {

constexpr wchar_t KeyPath[] = L"Software\\Tarn\\Vantle";
constexpr wchar_t ShortcutValue[] = L"Shortcut";
constexpr wchar_t IgnoredProgramsValue[] = L"IgnoredPrograms";
constexpr wchar_t LeaveFullScreenAloneValue[] = L"LeaveFullScreenAlone";
constexpr DWORD LongestText = 256;   // characters; a shortcut's printed form is far shorter
constexpr DWORD LongestList = 32768; // characters: over a hundred file names of the longest kind

using KeyHandle = Tarn::UniqueHandle<HKEY, RegCloseKey>;
using Tarn::Windows::KernelObjects::KernelHandle;

KeyHandle OpenSettings(REGSAM access, bool create) {
    KeyHandle key;
    const LSTATUS status = create ? RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath, 0, nullptr, 0, access,
                                                    nullptr, key.put(), nullptr)
                                  : RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath, 0, access, key.put());
    return status == ERROR_SUCCESS ? std::move(key) : KeyHandle();
}

// The watch, the main thread's, which lives as long as it is needed; its message loop
// waits for the events. The settings' key is watched for its values, and the two keys
// above it for their subkeys: a key that is deleted (by the user, a cleaner, a roaming
// profile) tells its watchers nothing, but its going is a change of names one level up,
// where the keys below are then opened, or made, afresh, so a value written later is seen.
struct WatchedKey {
    const wchar_t* path;
    DWORD filter;
    KeyHandle key;
    KernelHandle changed;
};
std::array<WatchedKey, 3> Watched{{{KeyPath, REG_NOTIFY_CHANGE_LAST_SET, {}, {}},
                                   {L"Software\\Tarn", REG_NOTIFY_CHANGE_NAME, {}, {}},
                                   {L"Software", REG_NOTIFY_CHANGE_NAME, {}, {}}}};

bool Arm(WatchedKey& watched) {
    return watched.key && RegNotifyChangeKeyValue(watched.key.get(), FALSE, watched.filter,
                                                  watched.changed.get(), TRUE) == ERROR_SUCCESS;
}

bool Open(WatchedKey& watched) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, watched.path, 0, nullptr, 0, KEY_NOTIFY, nullptr,
                        watched.key.put(), nullptr) != ERROR_SUCCESS)
        watched.key.reset();
    return Arm(watched);
}

// After watched changed: armed again first, so a change made while this one is read is
// not missed, and the keys below opened afresh when it was a change of names.
void ArmAgain(std::size_t level) {
    if (!Arm(Watched[level]))
        Open(Watched[level]);
    for (std::size_t below = 0; below < level; ++below)
        Open(Watched[below]);
}

LSTATUS WriteValue(const wchar_t* name, DWORD type, const std::wstring& data) {
    const KeyHandle key = OpenSettings(KEY_SET_VALUE, true);
    if (!key)
        return ERROR_ACCESS_DENIED;
    return RegSetValueExW(key.get(), name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

LSTATUS RemoveValue(const wchar_t* name) {
    const KeyHandle key = OpenSettings(KEY_SET_VALUE, false);
    if (!key)
        return ERROR_SUCCESS;
    const LSTATUS status = RegDeleteValueW(key.get(), name);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

// The stored text, when there is one.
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

} // namespace

MainUI::StoredShortcut ReadShortcut() {
    return MainUI::ShortcutFromStored(StoredShortcutText());
}

LSTATUS WriteShortcut(const MainUI::Shortcut& shortcut) {
    return WriteValue(ShortcutValue, REG_SZ, MainUI::PrintShortcut(shortcut));
}

LSTATUS RemoveShortcut() {
    return RemoveValue(ShortcutValue);
}

MainUI::ProgramList ReadIgnoredPrograms() {
    const KeyHandle key = OpenSettings(KEY_QUERY_VALUE, false);
    if (!key)
        return MainUI::IgnoredProgramsFromStored(std::nullopt);
    std::wstring text(LongestList, L'\0');
    DWORD type = 0, size = LongestList * sizeof(wchar_t);
    const LSTATUS status = RegQueryValueExW(key.get(), IgnoredProgramsValue, nullptr, &type,
                                            reinterpret_cast<BYTE*>(text.data()), &size);
    // A value of another kind, or one too long to be a list of names, is none this
    // program wrote: the built-in list stands, as without a value.
    if (status != ERROR_SUCCESS || (type != REG_MULTI_SZ && type != REG_SZ))
        return MainUI::IgnoredProgramsFromStored(std::nullopt);
    text.resize(size / sizeof(wchar_t));
    return MainUI::IgnoredProgramsFromStored(text);
}

LSTATUS WriteIgnoredPrograms(const MainUI::ProgramList& list) {
    // The multi-string's own last NUL; WriteValue adds the one after it.
    std::wstring data = MainUI::IgnoredProgramsToMultiString(list);
    data.pop_back();
    return WriteValue(IgnoredProgramsValue, REG_MULTI_SZ, data);
}

LSTATUS RemoveIgnoredPrograms() {
    return RemoveValue(IgnoredProgramsValue);
}

bool ReadLeaveFullScreenAlone() {
    const KeyHandle key = OpenSettings(KEY_QUERY_VALUE, false);
    DWORD value = 0, type = 0, size = sizeof value;
    // A value of another kind is none this program wrote: as without a value.
    const bool stored = key &&
                        RegQueryValueExW(key.get(), LeaveFullScreenAloneValue, nullptr, &type,
                                         reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
                        type == REG_DWORD && size == sizeof value;
    return MainUI::LeaveFullScreenAloneFromStored(stored ? std::optional<std::uint32_t>(value)
                                                         : std::nullopt);
}

LSTATUS WriteLeaveFullScreenAlone(bool leave) {
    const KeyHandle key = OpenSettings(KEY_SET_VALUE, true);
    if (!key)
        return ERROR_ACCESS_DENIED;
    const DWORD value = leave ? 1 : 0;
    return RegSetValueExW(key.get(), LeaveFullScreenAloneValue, 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void Watch(HWND window, UINT message) {
    StopWatching();
    for (std::size_t level = Watched.size(); level-- > 0;) {
        WatchedKey& watched = Watched[level];
        watched.changed.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!watched.changed || !Open(watched)) {
            StopWatching();
            return;
        }
        Tarn::Ui::Application.Watch(watched.changed.get(), [window, message, level] {
            ArmAgain(level);
            PostMessageW(window, message, 0, 0);
        });
    }
}

void StopWatching() {
    for (WatchedKey& watched : Watched) {
        Tarn::Ui::Application.Unwatch(watched.changed.get());
        watched.key.reset();
        watched.changed.reset();
    }
}

} // namespace UserSettings
