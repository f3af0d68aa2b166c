#include "AboutText.h"

#include "StringIds.h"
#include "Tarn.Text.h"

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

namespace MainUI {
namespace {

std::wstring Format(TextOf text, unsigned id, std::initializer_list<std::wstring_view> arguments) {
    return Tarn::Text::Substitute(text(id),
                                  std::span<const std::wstring_view>(arguments.begin(), arguments.size()));
}

unsigned SourceText(ShortcutSource source) {
    switch (source) {
    case ShortcutSource::Menu:
        return IDS_ABOUT_FROM_MENU;
    case ShortcutSource::CommandLine:
        return IDS_ABOUT_FROM_COMMAND_LINE;
    case ShortcutSource::Settings:
        return IDS_ABOUT_FROM_SETTINGS;
    case ShortcutSource::Default:
        break;
    }
    return IDS_ABOUT_FROM_DEFAULT;
}

// The palette as the last activation found it.
unsigned PaletteText(PressOutcome found) {
    switch (found) {
    case PressOutcome::ShowEvent:
        return IDS_ABOUT_PALETTE_TODAYS;
    case PressOutcome::Clicked:
        return IDS_ABOUT_PALETTE_OLD_KIND;
    case PressOutcome::OpenedRunning:
    case PressOutcome::NotInSight: // its address followed
        return IDS_ABOUT_PALETTE_RUNNING;
    case PressOutcome::PutAway:
        return IDS_ABOUT_PALETTE_IN_FRONT;
    case PressOutcome::Started:
        return IDS_ABOUT_PALETTE_NOT_RUNNING;
    case PressOutcome::NotInstalled:
        return IDS_ABOUT_PALETTE_NOT_INSTALLED;
    case PressOutcome::None:
    case PressOutcome::IgnoredProgram: // left to a program: the palette was not looked for
    case PressOutcome::FullScreen:
        break;
    }
    return IDS_ABOUT_PALETTE_NOT_LOOKED;
}

} // namespace

ShortcutSource ShortcutSourceOf(bool storedText, const StoredShortcut& meant, bool first,
                                const std::optional<Shortcut>& menuChoice) {
    if (!storedText || !meant.understood)
        return ShortcutSource::Default;
    if (first)
        return ShortcutSource::Settings; // stored before this start, by whichever way
    return menuChoice == meant.shortcut ? ShortcutSource::Menu : ShortcutSource::CommandLine;
}

std::wstring AgeText(std::uint64_t milliseconds, TextOf text) {
    constexpr std::uint64_t Second = 1000, Minute = 60 * Second, Hour = 60 * Minute, Day = 24 * Hour;
    struct Unit {
        std::uint64_t length;
        unsigned id;
    };
    constexpr std::array<Unit, 3> larger{
        {{Day, IDS_ABOUT_DAYS}, {Hour, IDS_ABOUT_HOURS}, {Minute, IDS_ABOUT_MINUTES}}};
    for (const Unit& unit : larger)
        if (milliseconds >= unit.length)
            return Format(text, unit.id, {Tarn::Text::Decimal(milliseconds / unit.length)});
    return Format(text, IDS_ABOUT_SECONDS, {Tarn::Text::Decimal(milliseconds / Second)});
}

std::wstring PressOutcomeText(const Press& press, const ProgramList& ignoredPrograms, TextOf text) {
    switch (press.outcome) {
    case PressOutcome::ShowEvent:
        return text(IDS_PRESS_SHOW_EVENT);
    case PressOutcome::Clicked:
        return text(IDS_PRESS_CLICKED);
    case PressOutcome::Started:
        return text(IDS_PRESS_STARTED);
    case PressOutcome::PutAway:
        return text(IDS_PRESS_PUT_AWAY);
    case PressOutcome::OpenedRunning:
        return text(IDS_PRESS_OPENED_RUNNING);
    case PressOutcome::IgnoredProgram:
        // The name as the list spells it; a name taken off the list since goes unnamed.
        for (const std::wstring& name : ignoredPrograms)
            if (ProgramNameTag(name) == press.detail)
                return Format(text, IDS_PRESS_IGNORED, {name});
        return text(IDS_PRESS_IGNORED_UNNAMED);
    case PressOutcome::FullScreen:
        return Format(text, IDS_PRESS_FULL_SCREEN, {Tarn::Text::Decimal(press.detail)});
    case PressOutcome::NotInstalled:
        return text(IDS_PRESS_NOT_INSTALLED);
    case PressOutcome::NotInSight:
        return text(IDS_PRESS_NOT_IN_SIGHT);
    case PressOutcome::None:
        break;
    }
    return {};
}

std::wstring ComposeAbout(const AboutFacts& facts, TextOf text) {
    std::wstring about = Format(text, IDS_ABOUT_BUILD, {facts.version, facts.commit, facts.compiler});
    const auto line = [&about](const std::wstring& next) {
        about += L'\n';
        about += next;
    };
    line(Format(text, IDS_ABOUT_SHORTCUT, {facts.shortcut, text(SourceText(facts.source))}));
    line(Format(text, IDS_ABOUT_PAUSED, {text(facts.paused ? IDS_ABOUT_YES : IDS_ABOUT_NO)}));
    line(text(facts.leaveFullScreenAlone ? IDS_ABOUT_FULL_SCREEN_LEFT : IDS_ABOUT_FULL_SCREEN_TAKEN));
    line(Format(text, IDS_ABOUT_HOOK,
                {text(facts.hookInstalled ? IDS_ABOUT_HOOK_INSTALLED : IDS_ABOUT_HOOK_MISSING),
                 Tarn::Text::Decimal(facts.hookPutBack)}));
    line(Format(text, IDS_ABOUT_PALETTE, {text(PaletteText(facts.paletteLastFound))}));
    about += L'\n';
    if (facts.presses.empty()) {
        line(text(IDS_ABOUT_NO_PRESSES));
        return about;
    }
    line(text(IDS_ABOUT_PRESSES));
    for (const Press& press : facts.presses) {
        const std::uint64_t age = facts.now > press.at ? facts.now - press.at : 0;
        line(Format(
            text, IDS_ABOUT_PRESS,
            {AgeText(age, text),
             PressOutcomeText(press, facts.ignoredPrograms ? *facts.ignoredPrograms : ProgramList{}, text)}));
    }
    return about;
}

} // namespace MainUI
