// Texts cut to the shell's limits without splitting a character, and placeholders filled in.
#include "Tarn.Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

namespace {

constexpr wchar_t High = 0xD83D, Low = 0xDE00; // U+1F600, as UTF-16

struct CutCase {
    const char* name;
    std::wstring text;
    std::size_t limit;
    std::wstring expected;
};

const std::array<CutCase, 12> CutCases{{
    {"Shorter", L"abc", 5, L"abc"},
    {"Exact", L"abcde", 5, L"abcde"},
    {"Longer", L"abcdef", 5, L"abcde"},
    {"Empty", L"", 3, L""},
    {"LimitZero", L"abc", 0, L""},
    {"PairAcrossTheLimitLeftOut", {L'a', L'b', High, Low, L'c'}, 3, L"ab"},
    {"PairBeforeTheLimitKept", {L'a', High, Low, L'c'}, 3, {L'a', High, Low}},
    {"PairAfterTheLimitLeftOut", {L'a', L'b', L'c', High, Low}, 3, L"abc"},
    {"PairEndingTheTextKept", {L'a', High, Low}, 3, {L'a', High, Low}},
    {"OnlyAPairLimitOne", {High, Low}, 1, L""},
    {"LoneHighBeforeALetterStays", {L'a', High, L'b', L'c'}, 2, {L'a', High}},
    {"LoneLowAtTheLimitStays", {L'a', Low, L'b'}, 1, L"a"},
}};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.name;
}

class CutAtCodePointTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutAtCodePointTest, Cuts) {
    const CutCase& c = GetParam();
    EXPECT_EQ(std::wstring(Tarn::Text::CutAtCodePoint(c.text, c.limit)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, CutAtCodePointTest, testing::ValuesIn(CutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Over texts of letters and pairs, every cut is the longest start within the limit that
// ends between two code points.
TEST(CutAtCodePoint, EveryCutEndsBetweenCodePointsAndIsTheLongestSuch) {
    for (unsigned pattern = 0; pattern < 256; ++pattern) {
        std::wstring text;
        for (int bit = 0; bit < 8; ++bit)
            if (pattern >> bit & 1)
                text.append({High, Low});
            else
                text.push_back(L'x');
        for (std::size_t limit = 0; limit <= text.size() + 1; ++limit) {
            const std::wstring_view cut = Tarn::Text::CutAtCodePoint(text, limit);
            ASSERT_LE(cut.size(), limit);
            ASSERT_EQ(cut, std::wstring_view(text).substr(0, cut.size()));
            ASSERT_FALSE(!cut.empty() && cut.back() == High) << "pattern " << pattern << " limit " << limit;
            if (cut.size() < std::min(limit, text.size())) {
                ASSERT_EQ(cut.size() + 1, limit) << "at most one unit is given up";
                ASSERT_EQ(text[limit - 1], High) << "and only the first half of a pair";
            }
        }
    }
}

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
        EXPECT_EQ(Tarn::Text::Substitute(c.pattern, two), c.expected) << c.name;
}

TEST(Substitute, ArgumentsAreNotReadAgain) {
    const std::array<std::wstring_view, 2> arguments{L"%2", L"x"};
    EXPECT_EQ(Tarn::Text::Substitute(L"[%1]", arguments), L"[%2]");
}

} // namespace

namespace {

TEST(Decimal, WritesWhatTheStandardLibraryWrites) {
    for (const std::uint64_t value :
         {0ULL, 7ULL, 10ULL, 18ULL, 4294967295ULL, 4294967296ULL, 18446744073709551615ULL})
        EXPECT_EQ(Tarn::Text::Decimal(value), std::to_wstring(value)) << value;
}

} // namespace
