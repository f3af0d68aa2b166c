// The chord detector over key sequences a keyboard can make, on layouts with and without
// AltGr. Checked after every event, as a correct detector must keep them: no key-up is
// swallowed, no ordinary key is swallowed, one fire per press of the shortcut's key, a
// fire only for exactly its modifiers (AltGr is neither Alt nor Ctrl), and a fire for
// every fresh press with exactly them held while the system's key state is right. The
// Copilot key's F23 goes up where its taken press went. The Windows key alone swallows
// nothing and fires exactly at the release of a press with no other key down between, a
// press that its repeats keep alive no longer than the longest gap between them.
#include "FuzzSupport.h"
#include "KeyboardChord.h"

#include <bitset>
#include <variant>

using namespace MainUI;

namespace {

constexpr std::uint32_t LeftShift = 0xA0, RightShift = 0xA1, A = 0x41, Space = 0x20;
constexpr std::uint32_t RealControlScanCode = 0x1D;

// The system's key state: what the hook passed on.
std::bitset<256> Held;

bool IsHeld(std::uint32_t vk) {
    return Held[vk];
}

constexpr std::wstring_view Shortcuts[] = {L"Win+S",
                                           L"Alt+Space",
                                           L"Ctrl+Alt+Q",
                                           L"Alt+Enter",
                                           L"Alt+F7",
                                           L"Ctrl+Alt+K",
                                           L"Win+Ctrl+Shift+K",
                                           L"Win+Shift+R",
                                           L"Win+Ctrl+Space",
                                           L"Win+Alt+Space",
                                           L"Ctrl+Alt+Shift+A",
                                           L"Copilot",
                                           L"Win"};

struct Keyboard {
    Shortcut shortcut;
    bool altGrLayout = false;
    ChordState state;
    std::bitset<256> physical; // the keys the user holds; 0xA2 the real left Ctrl only
    bool fakeControl = false;  // the left Ctrl the system adds for AltGr
    bool firedThisPress = false;
    bool keyWentOn = false;  // a key-down of this press of the shortcut's key reached the system
    bool systemRight = true; // no key-down swallowed whose key is still held
    std::wstring log;
    // For the Windows key alone: the clock, and the press under way as the user made it.
    std::uint32_t now = 0;
    std::uint32_t windowsPress = 0, lastWindowsDown = 0;
    bool lone = false;

    bool Ctrl(bool realLeftCtrl = true) const {
        return (realLeftCtrl && physical[Keys::LeftControl]) || physical[Keys::RightControl];
    }
    bool Alt() const { return physical[Keys::LeftAlt] || (physical[Keys::RightAlt] && !altGrLayout); }
    bool Shift() const { return physical[LeftShift] || physical[RightShift]; }
    bool Win() const { return physical[Keys::LeftWin] || physical[Keys::RightWin]; }
    // AltGr is neither Ctrl nor Alt (Alt() leaves its right Alt out, Ctrl() the left Ctrl
    // it adds), so that it types its characters; a Ctrl or Alt held beside it still counts.
    bool ExactlyItsModifiers(bool realLeftCtrl = true) const {
        const auto wants = [this](std::uint8_t bit) { return (shortcut.modifiers & bit) != 0; };
        return Ctrl(realLeftCtrl) == wants(Modifier::Ctrl) && Alt() == wants(Modifier::Alt) &&
               Shift() == wants(Modifier::Shift) && Win() == wants(Modifier::Win);
    }
    bool IsMaskedModifier(std::uint32_t vk) const {
        return ((shortcut.modifiers & Modifier::Win) && (vk == Keys::LeftWin || vk == Keys::RightWin)) ||
               ((shortcut.modifiers & Modifier::Alt) && (vk == Keys::LeftAlt || vk == Keys::RightAlt));
    }

    // The Windows key alone: whether this event is the release of a lone press.
    bool LoneRelease(std::uint32_t vk, bool down) {
        const bool windows = vk == Keys::LeftWin || vk == Keys::RightWin;
        if (down) {
            if (windows && windowsPress == 0) {
                windowsPress = vk;
                lone = true;
            } else if (windowsPress != 0) {
                lone = lone && vk == windowsPress && now - lastWindowsDown <= RepeatGapMilliseconds;
            }
            if (windows)
                lastWindowsDown = now;
            return false;
        }
        if (!windows)
            return false;
        const bool result = windowsPress == vk && lone;
        windowsPress = 0;
        return result;
    }

    void FeedWindowsKeyAlone(std::uint32_t vk, bool down, std::uint32_t scanCode, bool canRequest,
                             std::uintptr_t message) {
        const bool loneRelease = LoneRelease(vk, down);
        const HookDecision decision = DecideKeyEvent({Keys::HcAction, message, vk, scanCode, now}, state,
                                                     canRequest, &IsHeld, shortcut);
        const std::wstring detail = L"the Windows key alone: " + log;
        FUZZ_CHECK(decision.callNextHook, L"a key swallowed; " + detail);
        FUZZ_CHECK(decision.sendRequest == (loneRelease && canRequest),
                   L"a fire where none was due, or none; " + detail);
        FUZZ_CHECK(decision.injectMaskTap == loneRelease,
                   L"a mask tap where none was due, or none; " + detail);
        Held[vk] = down;
        state = decision.state;
    }

    // One event as the hook sees it; the system's key state follows what is passed on.
    void Feed(std::uint32_t vk, bool down, std::uint32_t scanCode, bool canRequest) {
        const bool sys = (physical[Keys::LeftAlt] || physical[Keys::RightAlt]) && !Ctrl() && !fakeControl;
        const std::uintptr_t message = down ? (sys ? Keys::SysKeyDownMessage : Keys::KeyDownMessage)
                                            : (sys ? Keys::SysKeyUpMessage : Keys::KeyUpMessage);
        const bool freshPress = down && vk == shortcut.key && !physical[vk];
        // The system keeps one state for both left Ctrls: while the real one and AltGr's
        // overlap, its answer for either is no guide.
        if (vk == Keys::LeftControl &&
            (scanCode == Keys::AltGrControlScanCode ? physical[Keys::LeftControl] : fakeControl))
            systemRight = false;
        const bool fairState = systemRight;
        log += (down ? L"+" : L"-") + std::to_wstring(vk) +
               (scanCode == Keys::AltGrControlScanCode ? L"g " : L" ");
        if (shortcut.IsWindowsKeyAlone())
            return FeedWindowsKeyAlone(vk, down, scanCode, canRequest, message);
        const HookDecision decision =
            DecideKeyEvent({Keys::HcAction, message, vk, scanCode}, state, canRequest, &IsHeld, shortcut);
        const bool swallowed = !decision.callNextHook;
        const std::wstring detail =
            L"shortcut " + PrintShortcut(shortcut) + (altGrLayout ? L" on an AltGr layout: " : L": ") + log;

        // The Copilot key's F23 goes up where all its press went: to the system or nowhere.
        const bool copilotRelease = !down && shortcut == CopilotKey && vk == shortcut.key && firedThisPress;
        FUZZ_CHECK(down || !swallowed || (copilotRelease && !keyWentOn), L"a key-up swallowed; " + detail);
        if (copilotRelease && !keyWentOn)
            FUZZ_CHECK(swallowed && decision.injectMaskTap,
                       L"the Copilot key's F23 went up alone; " + detail);
        if (down && vk == shortcut.key && !swallowed)
            keyWentOn = true;
        // The shortcut taken: its key's press swallowed, and the palette asked for when
        // there is a window to ask.
        const bool taken = swallowed && down && vk == shortcut.key && !firedThisPress;
        if (taken) {
            // Once AltGr's left Ctrl has overlapped the real one, the system itself may count
            // the real one as up (one state per key code): either reading is right then.
            FUZZ_CHECK(ExactlyItsModifiers() || (!fairState && ExactlyItsModifiers(false)),
                       L"a fire without exactly its modifiers; " + detail);
            FUZZ_CHECK(decision.sendRequest == canRequest, L"taken without asking; " + detail);
            firedThisPress = true;
        } else {
            FUZZ_CHECK(!decision.sendRequest,
                       L"asked without taking the key, or twice in one press; " + detail);
        }
        if (swallowed) {
            const bool itsKey = vk == shortcut.key && firedThisPress;
            const bool maskedInChord = IsMaskedModifier(vk) && firedThisPress && physical[shortcut.key];
            FUZZ_CHECK(itsKey || maskedInChord, L"an ordinary key swallowed; " + detail);
        }
        if (freshPress && fairState && ExactlyItsModifiers())
            FUZZ_CHECK(taken, L"no fire for exactly its modifiers; " + detail);

        if (!swallowed) {
            Held[vk] = down;
            Held[Keys::Control] = Held[Keys::LeftControl] || Held[Keys::RightControl];
            Held[Keys::Alt] = Held[Keys::LeftAlt] || Held[Keys::RightAlt];
            Held[Keys::Shift] = Held[LeftShift] || Held[RightShift];
        } else if (down && !Held[vk]) {
            systemRight = false; // the system never saw this key go down
        }
        state = decision.state;
    }

    void Press(std::uint32_t vk, bool canRequest) {
        if (vk == Keys::RightAlt && altGrLayout) {
            Feed(Keys::LeftControl, true, Keys::AltGrControlScanCode, canRequest);
            fakeControl = true;
        }
        Feed(vk, true, vk == Keys::LeftControl ? RealControlScanCode : 0, canRequest);
        physical[vk] = true;
    }

    void Release(std::uint32_t vk, bool canRequest) {
        if (vk == Keys::RightAlt && altGrLayout) {
            Feed(Keys::LeftControl, false, Keys::AltGrControlScanCode, canRequest);
            fakeControl = false;
        }
        Feed(vk, false, vk == Keys::LeftControl ? RealControlScanCode : 0, canRequest);
        physical[vk] = false;
        if (vk == shortcut.key)
            firedThisPress = keyWentOn = false;
        if (physical.none() && !fakeControl)
            systemRight = true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 2048)
        return -1;
    FuzzedDataProvider input(data, size);
    const std::wstring_view text = Fuzz::OneOf(input, Shortcuts);
    const auto parsed = ParseShortcut(text);
    const Shortcut* shortcut = std::get_if<Shortcut>(&parsed);
    FUZZ_CHECK(shortcut != nullptr, L"a shortcut of the table refused: " + std::wstring(text));
    Keyboard keyboard;
    keyboard.shortcut = *shortcut;
    keyboard.altGrLayout = input.ConsumeBool();
    Held.reset();

    // The Windows key alone has no key of its own: its place goes to more Windows presses.
    const bool alone = keyboard.shortcut.IsWindowsKeyAlone();
    const std::uint32_t key = alone ? Keys::LeftWin : keyboard.shortcut.key;
    const std::uint32_t keys[] = {Keys::LeftControl,
                                  Keys::RightControl,
                                  Keys::LeftAlt,
                                  Keys::RightAlt,
                                  LeftShift,
                                  RightShift,
                                  Keys::LeftWin,
                                  Keys::RightWin,
                                  key,
                                  alone ? Keys::RightWin : key,
                                  A,
                                  Space};
    while (input.remaining_bytes() > 0) {
        const std::uint32_t vk = Fuzz::OneOf(input, keys);
        const bool canRequest = input.ConsumeIntegralInRange(0, 15) != 0;
        keyboard.now += input.ConsumeIntegralInRange<std::uint32_t>(0, 2 * RepeatGapMilliseconds);
        // A key held goes on repeating its key-down until it is released.
        if (!keyboard.physical[vk] || input.ConsumeBool())
            keyboard.Press(vk, canRequest);
        else
            keyboard.Release(vk, canRequest);
    }
    for (std::uint32_t vk = 0; vk < 256; ++vk)
        if (keyboard.physical[vk])
            keyboard.Release(vk, true);
    for (std::uint32_t vk : keys)
        FUZZ_CHECK(!Held[vk], L"a key left down: " + std::to_wstring(vk) + L"; " + keyboard.log);
    return 0;
}
