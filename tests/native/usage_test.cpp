// The usage's layout and a bad argument's box, as decided before they are put into words.
#include "Usage.h"

#include "StringIds.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(Usage, TheInstallersOptionsStandLastUnderTheirOwnHeading) {
    const auto sections = Usage::Sections();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].heading, 0u) << "the user's options first, under no heading";
    EXPECT_EQ(sections[0].entries.front(), static_cast<unsigned>(IDS_USAGE_INTRO));
    EXPECT_EQ(sections[1].heading, static_cast<unsigned>(IDS_USAGE_FOR_INSTALLERS));
    for (const unsigned installers : {IDS_USAGE_USER, IDS_USAGE_ALL_USERS, IDS_USAGE_START_FROM_LOGON_TASK}) {
        EXPECT_NE(std::ranges::find(sections[1].entries, installers), sections[1].entries.end())
            << installers;
        EXPECT_EQ(std::ranges::find(sections[0].entries, installers), sections[0].entries.end())
            << installers;
    }
}

TEST(Usage, ABadArgumentsBoxShowsTheErrorAloneThenWhereTheUsageIs) {
    const MainUI::Report error{IDS_ARG_UNKNOWN, {L"--frobnicate"}};
    const std::vector<MainUI::Report> box = Usage::BadArgumentBox(error);
    ASSERT_EQ(box.size(), 2u);
    EXPECT_EQ(box[0], error);
    EXPECT_EQ(box[1], (MainUI::Report{IDS_ARG_SEE_HELP, {}}));
}

} // namespace

#include "MenuCaptions.h"

namespace {

TEST(MenuCaptions, ANumberedCaptionTakesItsDigitAsItsAccessKey) {
    EXPECT_EQ(MainUI::NumberedCaption(1, L"Windows+S"), L"&1 Windows+S");
    EXPECT_EQ(MainUI::NumberedCaption(6, L"Strg+Alt+K"), L"&6 Strg+Alt+K");
    EXPECT_EQ(MainUI::NumberedCaption(10, L"Alt+Space"), L"Alt+Space") << "no tenth digit";
    EXPECT_EQ(MainUI::NumberedCaption(2, L"A&B"), L"&2 A&&B") << "an & of the text shows as itself";
}

} // namespace
