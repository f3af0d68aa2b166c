#pragma once
// How the usage text of --help is laid out, and what a bad argument's box says. Pure: the
// texts are the string table's, put into words by Texts.
#include "Report.h"

#include <span>
#include <vector>

namespace Usage {

// A part of the usage: its heading (0: none) and its entries, each a paragraph of its own,
// the option first and what it does after it, with no columns to line up.
struct Section {
    unsigned heading;
    std::span<const unsigned> entries;
};

// The parts in the order shown: the forms for the user first, those for installers last.
std::span<const Section> Sections();

// What a bad argument's box shows: what is wrong alone, then where the usage is.
std::vector<MainUI::Report> BadArgumentBox(const MainUI::Report& error);

} // namespace Usage
