#include "AboutBox.h"

#include "BuildInfo.h"
#include "PressLog.h"
#include "Texts.h"
#include "Version.h"

#include <string_view>

namespace MainUI::About {
namespace {

#define VANTLE_TEXT_OF(x) #x
#define VANTLE_TEXT(x) VANTLE_TEXT_OF(x)
#if defined(__clang__)
constexpr std::wstring_view Compiler = L"Clang " VANTLE_TEXT(__clang_major__) L"." VANTLE_TEXT(
    __clang_minor__) L"." VANTLE_TEXT(__clang_patchlevel__);
#elif defined(__GNUC__)
constexpr std::wstring_view Compiler =
    L"GCC " VANTLE_TEXT(__GNUC__) L"." VANTLE_TEXT(__GNUC_MINOR__) L"." VANTLE_TEXT(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_VER)
constexpr std::wstring_view Compiler = L"MSVC " VANTLE_TEXT(_MSC_FULL_VER);
#endif
static_assert(sizeof(void*) == 8, "the box says 64-bit");

} // namespace

void Show(HWND owner, AboutFacts facts) {
    facts.version = L"" VANTLE_VERSION_TEXT;
    facts.commit = L"" VANTLE_COMMIT_TEXT;
    facts.compiler = Compiler;
    facts.paletteLastFound = PressLog::LastFound();
    facts.presses = PressLog::Latest();
    facts.now = GetTickCount64();
    MessageBoxW(owner, ComposeAbout(facts, &Texts::Get).c_str(), Texts::Get(IDS_APP_NAME).c_str(),
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST);
}

} // namespace MainUI::About
