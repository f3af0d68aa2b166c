// Placeholders filled in, and texts cut to the shell's limits without splitting a character.
#include "Tarn.Text.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Tarn::Text::CutToUnits;
using Tarn::Text::Substitute;

TEST(Substitute, FillsEachNumberedPlaceholder) {
    const std::array<std::wstring_view, 2> two{L"Windows+S", L"Strg"};
    struct Case {
        const char* name;
        std::wstring_view pattern;
        std::wstring_view expected;
    };
    constexpr std::array<Case, 8> cases{{
        {"none", L"plain text", L"plain text"},
        {"first", L"press %1 again", L"press Windows+S again"},
        {"order of the language", L"%2, then %1", L"Strg, then Windows+S"},
        {"twice", L"%1/%1", L"Windows+S/Windows+S"},
        {"no such argument stays", L"%3 here", L"%3 here"},
        {"a percent sign", L"100%% sure", L"100% sure"},
        {"a percent at the end", L"50%", L"50%"},
        {"percent before a letter", L"%s", L"%s"},
    }};
    for (const Case& c : cases)
        EXPECT_EQ(Substitute(c.pattern, two), c.expected) << c.name;
}

TEST(Substitute, ArgumentsAreNotReadAgain) {
    const std::array<std::wstring_view, 2> arguments{L"%2", L"x"};
    EXPECT_EQ(Substitute(L"[%1]", arguments), L"[%2]");
}

TEST(CutToUnits, CutsWhereACharacterEnds) {
    const std::wstring smile = L"ab\xD83D\xDE00"; // "ab" and one character outside the basic plane
    struct Case {
        const char* name;
        std::size_t limit;
        std::size_t kept;
    };
    constexpr std::array<Case, 5> cases{{
        {"all of it", 10, 4},
        {"exactly", 4, 4},
        {"between the halves", 3, 2},
        {"before the pair", 2, 2},
        {"nothing", 0, 0},
    }};
    for (const Case& c : cases)
        EXPECT_EQ(CutToUnits(smile, c.limit), smile.substr(0, c.kept)) << c.name;
}

} // namespace
