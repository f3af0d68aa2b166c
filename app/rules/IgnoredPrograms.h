#pragma once
// The programs in front of which the shortcut is left alone: remote-desktop, remote-control
// and virtual-machine clients take the keyboard for the machine they show, and the
// shortcut belongs to that machine there. A list of plain file names such as mstsc.exe, compared
// without case. Parsing and matching are pure.
#include "StringIds.h"
#include "Tarn.Text.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace MainUI {

using ProgramList = std::vector<std::wstring>;

// The list while the user has set none.
// The RDP managers among them host the remote session in their own process.
inline constexpr std::array<std::wstring_view, 13> DefaultIgnoredPrograms{
    L"mstsc.exe",        L"msrdc.exe",    L"vmconnect.exe",
    L"VirtualBoxVM.exe", L"vmware.exe",   L"vmware-remotemks.exe",
    L"wfica32.exe",      L"CDViewer.exe", L"vncviewer.exe",
    L"tvnviewer.exe",    L"rustdesk.exe", L"RDCMan.exe",
    L"mRemoteNG.exe"};

ProgramList DefaultIgnoredProgramList();

// Whether name is a plain file name: no folder, no drive, no stream, none of the
// characters a file name cannot hold, and not "." or "..".
bool IsPlainFileName(std::wstring_view name);

// The program a name means: a name without an extension (no dot), as a user writes
// "notepad", means that name with ".exe"; any other is itself.
std::wstring ProgramNamed(std::wstring_view name);

// What --ignored-programs asks for: "NAME;NAME..." (blanks around names ignored, empty
// places skipped, a name without an extension taken with ".exe", a name given twice kept
// once), "default" for the built-in list, or "none" for no program, in any letter case.
struct UseDefaultIgnoredPrograms {
    friend bool operator==(UseDefaultIgnoredPrograms, UseDefaultIgnoredPrograms) = default;
};
struct IgnoredProgramsError {
    Tarn::Text::Message reason;
};
std::variant<ProgramList, UseDefaultIgnoredPrograms, IgnoredProgramsError>
ParseIgnoredProgramsArgument(std::wstring_view text);

// The list a stored value means: no value, the built-in list; otherwise its names,
// separated by NULs (a multi-string) or semicolons, leaving out any that is not a plain
// file name, each as ProgramNamed reads it. An empty value means no program.
ProgramList IgnoredProgramsFromStored(const std::optional<std::wstring>& stored);

// The value to store for list: its names, each ended by a NUL, and a NUL after the last.
std::wstring IgnoredProgramsToMultiString(const ProgramList& list);

// The names of text, as --ignored-programs takes it, that were given without an
// extension, as they were written: for the confirmation to say how it read them.
std::vector<std::wstring> NamesWithoutExtension(std::wstring_view text);

// The list for messages: "mstsc.exe; msrdc.exe", or "no program".
std::wstring DescribeIgnoredPrograms(const ProgramList& list);

// Whether the program whose image is at imagePath is on the list, by its file name.
bool IsIgnoredProgram(const ProgramList& list, std::wstring_view imagePath);

} // namespace MainUI
