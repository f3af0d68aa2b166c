#include "AboutBox.h"

#include "BuildInfo.h"
#include "Texts.h"
#include "Version.h"

#include <string_view>

namespace MainUI::About {
namespace {

// The ring's times are the system's milliseconds since it started: 40 bits hold them for
// decades. Constant-initialised, so the hook's thread never waits on its construction.
constinit PressHistory Presses{0};

// The main thread's: the palette as the last activation found it, and the press that set
// off the show event last, to be amended when the palette did not come into sight.
PressOutcome LastFound = PressOutcome::None;
std::uint64_t SummonedPress = PressHistory::NoPress;

#define VANTLE_TEXT_OF(x) #x
#define VANTLE_TEXT(x) VANTLE_TEXT_OF(x)
#if defined(__clang__)
constexpr std::wstring_view Compiler =
    L"Clang " VANTLE_TEXT(__clang_major__) L"." VANTLE_TEXT(__clang_minor__) L"." VANTLE_TEXT(__clang_patchlevel__);
#elif defined(__GNUC__)
constexpr std::wstring_view Compiler =
    L"GCC " VANTLE_TEXT(__GNUC__) L"." VANTLE_TEXT(__GNUC_MINOR__) L"." VANTLE_TEXT(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_VER)
constexpr std::wstring_view Compiler = L"MSVC " VANTLE_TEXT(_MSC_FULL_VER);
#endif
static_assert(sizeof(void*) == 8, "the box says 64-bit");

} // namespace

void StampPress(PressOutcome outcome, std::uint16_t detail) noexcept {
    Presses.Stamp(outcome, detail, GetTickCount64());
}

void Activated(PaletteRequest request, PressOutcome outcome) {
    LastFound = outcome;
    if (request != PaletteRequest::Shortcut)
        return;
    const std::uint64_t press = Presses.Stamp(outcome, 0, GetTickCount64());
    if (outcome == PressOutcome::ShowEvent)
        SummonedPress = press;
}

void NotInSight() {
    LastFound = PressOutcome::NotInSight;
    Presses.Amend(SummonedPress, PressOutcome::ShowEvent, PressOutcome::NotInSight);
}

void Show(HWND owner, AboutFacts facts) {
    facts.version = L"" VANTLE_VERSION_TEXT;
    facts.commit = L"" VANTLE_COMMIT_TEXT;
    facts.compiler = Compiler;
    facts.paletteLastFound = LastFound;
    facts.presses = Presses.Latest();
    facts.now = GetTickCount64();
    MessageBoxW(owner, ComposeAbout(facts, &Texts::Get).c_str(), Texts::Get(IDS_APP_NAME).c_str(),
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST);
}

} // namespace MainUI::About
