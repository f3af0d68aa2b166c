#include "PaletteChoice.h"

#include "StringIds.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

using MainUI::PaletteFindings;
using MainUI::PaletteRequest;
using MainUI::PaletteWay;
using MainUI::SummonFollowUp;

namespace {

constexpr PaletteRequest Shortcut = PaletteRequest::Shortcut;
constexpr PaletteRequest Tray = PaletteRequest::TrayClick;

struct WayCase {
    std::string_view name;
    PaletteRequest request;
    PaletteFindings found;
    PaletteWay way;
};

// found: {paletteProcess, showEvent, titledWindow, paletteInFront, earlierWindow, eventSetInPress}
// One case a line, as a table reads: formatted, each of its fields would take a line.
// clang-format off
constexpr WayCase WayCases[] = {
    {"nothing runs", Shortcut, {}, PaletteWay::Start},
    {"nothing runs, from the icon", Tray, {}, PaletteWay::Start},
    {"today's palette", Shortcut, {true, true, false, false, false}, PaletteWay::ShowEvent},
    {"today's palette in English: the event before the click", Shortcut, {true, true, true, false, false},
     PaletteWay::ShowEvent},
    {"today's palette, from the icon", Tray, {true, true, false, false, true}, PaletteWay::ShowEvent},
    {"a squatted event and no palette process", Shortcut, {false, true, false, false, false}, PaletteWay::Start},
    {"a squatted event beside a titled window", Shortcut, {false, true, true, false, false},
     PaletteWay::TrayClick},
    {"the old kind", Shortcut, {false, false, true, false, false}, PaletteWay::TrayClick},
    {"the old kind under the palette's image", Shortcut, {true, false, true, false, false},
     PaletteWay::TrayClick},
    {"runs, no event, no title", Shortcut, {true, false, false, false, false}, PaletteWay::OpenRunning},
    {"runs translated, no event, from the icon", Tray, {true, false, false, false, true},
     PaletteWay::OpenRunning},
    {"second press puts today's palette away", Shortcut, {true, true, false, true, true}, PaletteWay::PutAway},
    {"second press puts the old kind away", Shortcut, {false, false, true, true, true}, PaletteWay::PutAway},
    {"second press puts an unreachable one away", Shortcut, {true, false, false, true, true},
     PaletteWay::PutAway},
    {"in front, nothing to hand back to: brought up as it is", Shortcut, {true, true, false, true, false},
     PaletteWay::ShowEvent},
    {"the old kind in front, nothing to go back to: clicked as it is", Shortcut, {false, false, true, true, false},
     PaletteWay::TrayClick},
    {"in front, from the icon: only brought up", Tray, {true, true, false, true, true}, PaletteWay::ShowEvent},
    {"old kind in front, from the icon", Tray, {false, false, true, true, true}, PaletteWay::TrayClick},
    {"an earlier window, palette not in front", Shortcut, {true, true, false, false, true},
     PaletteWay::ShowEvent},
    {"its dock or settings window in front: an ordinary window", Shortcut, {true, true, false, false, true},
     PaletteWay::ShowEvent},
    {"the hook set the event", Shortcut, {true, true, false, false, true, true}, PaletteWay::ShownInPress},
    {"the hook set the event and the palette is in front already", Shortcut, {true, true, false, true, true, true},
     PaletteWay::ShownInPress},
    {"the hook set the event, the palette ended since", Shortcut, {false, false, false, false, true, true},
     PaletteWay::Start},
    {"a click on the icon is never the press's", Tray, {true, true, false, true, true, true},
     PaletteWay::ShowEvent},
};
// clang-format on

TEST(ChoosePaletteWay, Table) {
    for (const WayCase& c : WayCases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(MainUI::ChoosePaletteWay(c.request, c.found), c.way);
    }
}

TEST(AfterShowEvent, Table) {
    struct Case {
        std::string_view name;
        bool inSight, inFront;
        SummonFollowUp followUp;
    };
    constexpr Case cases[] = {
        {"came up and took the foreground", true, true, SummonFollowUp::Nothing},
        {"came up behind", true, false, SummonFollowUp::BringForward},
        {"nothing in sight", false, false, SummonFollowUp::OpenRunning},
        {"in front but out of sight (cloaked)", false, true, SummonFollowUp::OpenRunning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(MainUI::AfterShowEvent(c.inSight, c.inFront), c.followUp);
    }
}

TEST(ChoosePressWork, Table) {
    struct Case {
        std::string_view name;
        MainUI::PressFacts facts; // {known, running, showEvent, windowInFront}
        bool grant, setEvent, handOff;
    };
    constexpr Case cases[] = {
        {"nothing published: the main thread's way", {}, false, false, false},
        {"today's palette, behind", {true, true, true, false}, true, true, true},
        {"today's palette in front: put away by the main thread",
         {true, true, true, true},
         false,
         false,
         false},
        {"today's palette ended: never signalled", {true, false, true, false}, false, false, false},
        {"the old kind: granted, its click posted by the main thread",
         {true, true, false, false},
         true,
         false,
         true},
        {"the old kind ended", {true, false, false, false}, false, false, false},
        {"the old kind in front", {true, true, false, true}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const MainUI::PressWork work = MainUI::ChoosePressWork(c.facts);
        EXPECT_EQ(work.grant, c.grant);
        EXPECT_EQ(work.setEvent, c.setEvent);
        EXPECT_EQ(work.handOff, c.handOff);
    }
}

TEST(HandOffEnds, Table) {
    struct Case {
        std::string_view name;
        unsigned long long elapsed;
        bool inFront, ends;
    };
    constexpr Case cases[] = {
        {"at once, palette not in front", 0, false, false},
        {"palette in front at once", 0, true, true},
        {"inside the budget", 49, false, false},
        {"at the budget", 50, false, true},
        {"past the budget", 500, false, true},
        {"in front inside the budget", 20, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(MainUI::HandOffEnds(c.elapsed, c.inFront), c.ends);
    }
    EXPECT_LE(MainUI::HandOffBudgetMilliseconds, 50u) << "past the palette's own hand-off budget";
}

TEST(BalloonAfter, TableOfEveryOutcome) {
    using MainUI::ActivationBalloon;
    using MainUI::PressOutcome;
    struct Case {
        PressOutcome outcome;
        std::optional<ActivationBalloon> balloon;
    };
    const Case cases[] = {
        {PressOutcome::None, std::nullopt},
        {PressOutcome::ShowEvent, std::nullopt},
        {PressOutcome::Clicked, std::nullopt},
        {PressOutcome::Started,
         ActivationBalloon{IDS_BALLOON_STARTING_TITLE, IDS_BALLOON_STARTING_TEXT, false}},
        {PressOutcome::PutAway, std::nullopt},
        {PressOutcome::OpenedRunning, std::nullopt}, // it runs: no word about starting it
        {PressOutcome::IgnoredProgram, std::nullopt},
        {PressOutcome::FullScreen, std::nullopt},
        {PressOutcome::NotInstalled,
         ActivationBalloon{IDS_BALLOON_NOT_INSTALLED_TITLE, IDS_BALLOON_NOT_INSTALLED_TEXT, true}},
        {PressOutcome::NotInSight, std::nullopt},
    };
    ASSERT_EQ(std::size(cases), MainUI::PressOutcomeCount) << "an outcome without its row";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(static_cast<std::size_t>(cases[i].outcome), i) << "the rows in the outcomes' order";
        EXPECT_EQ(MainUI::BalloonAfter(cases[i].outcome), cases[i].balloon);
    }
}

TEST(IsPaletteImage, Table) {
    struct Case {
        std::wstring_view path;
        bool palette;
    };
    constexpr std::wstring_view image = L"Microsoft.CmdPal.UI.exe";
    constexpr Case cases[] = {
        {L"C:\\Program "
         L"Files\\WindowsApps\\Microsoft.CommandPalette_1.0_x64__8wekyb3d8bbwe\\Microsoft.CmdPal.UI.exe",
         true},
        {L"C:\\x\\microsoft.cmdpal.ui.EXE", true},
        {L"Microsoft.CmdPal.UI.exe", true},
        {L"C:/x/Microsoft.CmdPal.UI.exe", true},
        {L"C:\\x\\Microsoft.CmdPal.UI.exe.bak", false},
        {L"C:\\x\\NotMicrosoft.CmdPal.UI.exe", false},
        {L"C:\\Microsoft.CmdPal.UI.exe\\other.exe", false},
        {L"C:\\x\\", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(MainUI::IsPaletteImage(c.path, image), c.palette);
    }
}

} // namespace
