#include "Usage.h"

#include "StringIds.h"

#include <array>

namespace Usage {
namespace {

constexpr std::array<unsigned, 8> ForUsers{
    IDS_USAGE_INTRO,          IDS_USAGE_SHORTCUT, IDS_USAGE_IGNORED_NAMES, IDS_USAGE_FULL_SCREEN,
    IDS_USAGE_START_AT_LOGON, IDS_USAGE_EXIT,     IDS_USAGE_HELP,          IDS_USAGE_QUIET};
// An installer's or an uninstaller's: a user has no need of them.
constexpr std::array<unsigned, 3> ForInstallers{IDS_USAGE_USER, IDS_USAGE_ALL_USERS,
                                                IDS_USAGE_START_FROM_LOGON_TASK};

constexpr std::array<Section, 2> Parts{{{0, ForUsers}, {IDS_USAGE_FOR_INSTALLERS, ForInstallers}}};

} // namespace

std::span<const Section> Sections() {
    return Parts;
}

std::vector<MainUI::Report> BadArgumentBox(const MainUI::Report& error) {
    return {error, {.id = IDS_ARG_SEE_HELP, .arguments = {}}};
}

} // namespace Usage
