#include "Tarn.Ui.TrayRules.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace Tarn::Ui;
using namespace Tarn::Ui::TrayReports;

namespace {

struct ClickCase {
    const char* name;
    std::vector<std::uint32_t> reports;
    int clicks;
    int doubleClicks;
    int menus;
};

const std::array<ClickCase, 10> ClickCases{{
    {"PressRelease", {LeftButtonDown, LeftButtonUp}, 1, 0, 0},
    {"ReleaseWithoutPress", {LeftButtonUp}, 0, 0, 0},
    {"PressOnly", {LeftButtonDown}, 0, 0, 0},
    {"TwoReleasesAfterOnePress", {LeftButtonDown, LeftButtonUp, LeftButtonUp}, 1, 0, 0},
    {"DoubleClickSequence", {LeftButtonDown, LeftButtonUp, LeftButtonDoubleClick, LeftButtonUp}, 1, 1, 0},
    {"DoubleClickReportIsNoPress", {LeftButtonDoubleClick, LeftButtonUp}, 0, 1, 0},
    {"TwoSeparateClicks", {LeftButtonDown, LeftButtonUp, LeftButtonDown, LeftButtonUp}, 2, 0, 0},
    {"RightReleasePopsMenu", {0x0204, RightButtonUp}, 0, 0, 1},
    {"MouseMoveAndOthersIgnored", {0x0200, 0x0207, 0x0208, 0x0400}, 0, 0, 0},
    {"Version4ReportsMeanNothingInTheClassicProtocol", {Select, KeySelect, ContextMenu}, 0, 0, 0},
}};

class TrayClickRuleTest : public testing::TestWithParam<ClickCase> {};

TEST_P(TrayClickRuleTest, CountsClicks) {
    const ClickCase& c = GetParam();
    TrayClickRule rule;
    int clicks = 0, doubleClicks = 0, menus = 0;
    for (std::uint32_t report : c.reports) {
        switch (rule.OnReport(report)) {
        case TrayAction::Click:
            ++clicks;
            break;
        case TrayAction::DoubleClick:
            ++doubleClicks;
            break;
        case TrayAction::PopupMenu:
            ++menus;
            break;
        case TrayAction::KeyboardPopupMenu:
            ADD_FAILURE() << "no keyboard in the classic protocol";
            break;
        case TrayAction::None:
            break;
        }
    }
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(doubleClicks, c.doubleClicks);
    EXPECT_EQ(menus, c.menus);
}

INSTANTIATE_TEST_SUITE_P(Sequences, TrayClickRuleTest, testing::ValuesIn(ClickCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Timed {
    std::uint32_t report;
    std::uint64_t at; // milliseconds
};

struct Version4Case {
    const char* name;
    std::vector<Timed> reports;
    int clicks;
    int doubleClicks;
    int menus;
    int keyboardMenus;
};

constexpr std::uint32_t RightButtonDown = 0x0204, MouseMove = 0x0200;

const Version4Case Version4Cases[] = {
    {"MouseClickIsItsSelect", {{LeftButtonDown, 0}, {LeftButtonUp, 10}, {Select, 10}}, 1, 0, 0, 0},
    {"ButtonReportsAloneDoNothing", {{LeftButtonDown, 0}, {LeftButtonUp, 10}, {MouseMove, 20}}, 0, 0, 0, 0},
    {"SpaceIsOneKeySelect", {{KeySelect, 0}}, 1, 0, 0, 0},
    {"EnterIsTwoKeySelectsAndOneActivation", {{KeySelect, 0}, {KeySelect, 2}}, 1, 0, 0, 0},
    {"TwoEntersAPressApart",
     {{KeySelect, 0}, {KeySelect, 2}, {KeySelect, 1500}, {KeySelect, 1502}},
     2,
     0,
     0,
     0},
    {"DoubleClickActivatesOnce",
     {{LeftButtonDown, 0},
      {LeftButtonUp, 10},
      {Select, 10},
      {LeftButtonDoubleClick, 120},
      {LeftButtonUp, 150},
      {Select, 150}},
     1,
     1,
     0,
     0},
    {"RightClickIsOneMenu", {{RightButtonDown, 0}, {RightButtonUp, 10}, {ContextMenu, 10}}, 0, 0, 1, 0},
    {"ContextMenuAloneComesFromTheKeyboard", {{ContextMenu, 0}}, 0, 0, 0, 1},
    {"RightClickThenTheKeyboard", {{RightButtonUp, 0}, {ContextMenu, 0}, {ContextMenu, 5000}}, 0, 0, 1, 1},
};

TEST(TrayClickRuleVersion4, TheShellsOwnSelectAndMenuReportsAreTheActions) {
    for (const Version4Case& c : Version4Cases) {
        TrayClickRule rule;
        rule.SetVersion4(true);
        int clicks = 0, doubleClicks = 0, menus = 0, keyboardMenus = 0;
        for (const Timed& report : c.reports) {
            switch (rule.OnReport(report.report, 100000 + report.at, 500)) {
            case TrayAction::Click:
                ++clicks;
                break;
            case TrayAction::DoubleClick:
                ++doubleClicks;
                break;
            case TrayAction::PopupMenu:
                ++menus;
                break;
            case TrayAction::KeyboardPopupMenu:
                ++keyboardMenus;
                break;
            case TrayAction::None:
                break;
            }
        }
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_EQ(doubleClicks, c.doubleClicks) << c.name;
        EXPECT_EQ(menus, c.menus) << c.name;
        EXPECT_EQ(keyboardMenus, c.keyboardMenus) << c.name;
    }
}

TEST(BalloonField, FirstValueGoesToTheShellAndRepeatsDoNot) {
    BalloonField title(BalloonTitleLimit);
    auto first = title.Change(L"Starting Command Palette...");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, L"Starting Command Palette...");
    EXPECT_FALSE(title.Change(L"Starting Command Palette..."));
    auto changed = title.Change(L"Other");
    ASSERT_TRUE(changed);
    EXPECT_EQ(*changed, L"Other");
}

TEST(BalloonField, EmptyValueIsHeldAtStart) {
    BalloonField text(BalloonTextLimit);
    EXPECT_FALSE(text.Change(L""));
}

struct CutCase {
    const char* name;
    std::size_t limit;
    std::size_t length;
    std::size_t expected;
};

const std::array<CutCase, 7> CutCases{{
    {"TitleShorter", BalloonTitleLimit, 62, 62},
    {"TitleExact", BalloonTitleLimit, 63, 63},
    {"TitleLonger", BalloonTitleLimit, 64, 63},
    {"TextExact", BalloonTextLimit, 255, 255},
    {"TextLonger", BalloonTextLimit, 300, 255},
    {"TipExact", TipLimit, 127, 127},
    {"TipLonger", TipLimit, 128, 127},
}};

class BalloonCutTest : public testing::TestWithParam<CutCase> {};

TEST_P(BalloonCutTest, KeepsTheLeadingCharacters) {
    const CutCase& c = GetParam();
    std::wstring value;
    for (std::size_t i = 0; i < c.length; ++i)
        value.push_back(static_cast<wchar_t>(L'a' + i % 26));
    BalloonField field(c.limit);
    auto handed = field.Change(value);
    ASSERT_TRUE(handed);
    EXPECT_EQ(*handed, value.substr(0, c.expected));
    EXPECT_EQ(field.Value(), value) << "the whole value is held, so an equal value is no change";
    EXPECT_EQ(CutTo(value, c.limit), value.substr(0, c.expected));
}

INSTANTIATE_TEST_SUITE_P(Limits, BalloonCutTest, testing::ValuesIn(CutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A character outside the basic plane straddling the limit is left out whole: the shell
// is never handed half of it. Where it fits, it is kept whole.
TEST(BalloonField, NeverSplitsACharacterMadeOfTwoUnits) {
    const std::wstring emoji{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}; // U+1F600
    const std::wstring text = std::wstring(BalloonTextLimit - 1, L'x') + emoji + L"\" in Vantle's settings";
    BalloonField field(BalloonTextLimit);
    auto handed = field.Change(text);
    ASSERT_TRUE(handed);
    EXPECT_EQ(*handed, std::wstring(BalloonTextLimit - 1, L'x'));
    const std::wstring fits = std::wstring(BalloonTextLimit - 2, L'x') + emoji + L"!";
    handed = field.Change(fits);
    ASSERT_TRUE(handed);
    EXPECT_EQ(*handed, fits.substr(0, BalloonTextLimit));
    EXPECT_EQ(CutTo(std::wstring(TipLimit - 1, L'x') + emoji, TipLimit), std::wstring(TipLimit - 1, L'x'));
}

TEST(TrayRetry, EverySecondForAMinuteThenEveryTenSeconds) {
    using Tarn::Ui::RetryDelay;
    EXPECT_EQ(RetryDelay(0), 1000u);
    EXPECT_EQ(RetryDelay(59999), 1000u);
    EXPECT_EQ(RetryDelay(60000), 10000u);
    EXPECT_EQ(RetryDelay(24ull * 3600 * 1000), 10000u);
}

TEST(TrayDimmed, APausedIconIsGreyAndFainter) {
    using Tarn::Ui::DimmedPixel;
    struct Case {
        const char* name;
        std::uint32_t pixel, dimmed;
    };
    constexpr Case cases[] = {
        {"Transparent", 0x00000000, 0x00000000}, {"OpaqueWhite", 0xFFFFFFFF, 0x66FFFFFF},
        {"OpaqueBlack", 0xFF000000, 0x66000000}, {"Teal", 0xFF2F9E9A, 0x667C7C7C},
        {"HalfRed", 0x80FF0000, 0x334D4D4D},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DimmedPixel(c.pixel), c.dimmed) << c.name;
}

// An icon image as a resource stores it: header, colour rows of pixels, then the mask.
std::vector<std::uint8_t> IconImage(std::uint32_t side, std::uint16_t bits, std::uint32_t pixel) {
    std::vector<std::uint8_t> image(40 + side * side * 4 + side * 4, 0xEE); // the mask's bytes: 0xEE
    const auto put = [&image](std::size_t at, std::uint32_t value, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i, value >>= 8)
            image[at + i] = static_cast<std::uint8_t>(value);
    };
    put(0, 40, 4);
    put(4, side, 4);
    put(8, side * 2, 4);
    put(12, 1, 2);
    put(14, bits, 2);
    put(16, 0, 4);
    for (std::size_t at = 40; at < 40 + side * side * 4; at += 4)
        put(at, pixel, 4);
    return image;
}

TEST(TrayDimmed, AnIconImageIsDimmedInPlaceWithAPauseMarkAndItsMaskLeftAsItIs) {
    const std::uint32_t dimmed = DimmedPixel(0xFF2F9E9A);
    for (const std::uint32_t side : {16u, 20u, 24u, 32u, 40u}) {
        std::vector<std::uint8_t> image = IconImage(side, 32, 0xFF2F9E9A);
        ASSERT_TRUE(DimIconImage(image)) << side;
        // The mark's square in the lower right corner: the first rows, as a bitmap's rows
        // run from the bottom.
        const std::uint32_t mark = side * 9 / 16, margin = mark / 5, bar = (mark - 3 * margin) / 2;
        std::size_t light = 0, dark = 0;
        for (std::uint32_t y = 0; y < side; ++y) {
            for (std::uint32_t x = 0; x < side; ++x) {
                const std::size_t at = 40 + (y * side + x) * 4;
                const std::uint32_t pixel = image[at] | image[at + 1] << 8 | image[at + 2] << 16 |
                                            static_cast<std::uint32_t>(image[at + 3]) << 24;
                if (y < mark && x >= side - mark) {
                    light += pixel == 0xFFFFFFFF;
                    dark += pixel == 0xFF202020;
                } else {
                    ASSERT_EQ(pixel, dimmed) << side << ": " << x << ", " << y;
                }
            }
        }
        EXPECT_GE(bar, 1u) << side << ": bars at least a pixel wide";
        EXPECT_EQ(light, 2u * bar * (mark - 2 * margin)) << side << ": two light bars";
        EXPECT_EQ(light + dark, std::size_t{mark} * mark) << side << ": on a dark square";
        for (std::size_t at = 40 + side * side * 4; at < image.size(); ++at)
            ASSERT_EQ(image[at], 0xEE) << "the mask, byte " << at;
    }
}

TEST(TrayDimmed, AnythingButA32BitIconImageIsLeftAsItIs) {
    const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> longPng = png;
    longPng.resize(200, 0);
    std::vector<std::uint8_t> truncated = IconImage(16, 32, 0xFF000000);
    truncated.resize(40 + 100);
    std::vector<std::uint8_t> huge = IconImage(2, 32, 0xFF000000);
    huge[5] = 0x10; // says 4098 pixels wide
    for (std::vector<std::uint8_t> image :
         {png, longPng, IconImage(16, 24, 0), truncated, huge, std::vector<std::uint8_t>{}}) {
        const std::vector<std::uint8_t> before = image;
        EXPECT_FALSE(DimIconImage(image));
        EXPECT_EQ(image, before);
    }
}

} // namespace
