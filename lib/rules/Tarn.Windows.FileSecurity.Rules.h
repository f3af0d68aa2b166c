#pragma once
// Who can change a file or folder, judged from its security descriptor in SDDL.
//
// An elevated program that starts at logon from a file a non-administrator can replace
// hands administrator rights to whoever replaces it. So the file, and the folder it lies
// in, must let nobody but Administrators, SYSTEM and TrustedInstaller write, append,
// delete, delete children, change permissions or take ownership.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tarn::Windows::FileSecurity {

// Why a file or folder is not safe; the caller puts it into words.
enum class Concern {
    None,           // it is safe
    Unreadable,     // its permissions could not be read
    NoAccessList,   // it has no access list, so everyone may change it
    OwnedBy,        // who owns it
    ChangeableBy,   // who may change it
    DeletableBy,    // who may delete child from it, a folder
    NetworkShare,   // it lies on a network share
    NothingToCheck, // there was no file to judge
};

struct Verdict {
    Concern concern = Concern::NothingToCheck; // a verdict nothing was judged for is not a safe one
    std::wstring path;  // the file or folder concerned, in a chain; empty for a lone descriptor
    std::wstring who;   // the account, as its SID, for OwnedBy, ChangeableBy and DeletableBy
    std::wstring child; // for DeletableBy: what lies in path

    bool Safe() const { return concern == Concern::None; }
    friend bool operator==(const Verdict&, const Verdict&) = default;
};

// sddl: the owner and the discretionary access list, as
// ConvertSecurityDescriptorToStringSecurityDescriptor writes them. A descriptor that does
// not read whole, as SDDL, is never safe.
Verdict OnlyAdministratorsCanChange(std::wstring_view sddl);

// One entry of an access list, as its text gives it.
struct Entry {
    std::wstring type;               // A, D, OA, OD, XA, XD, ZA in a discretionary list
    std::vector<std::wstring> flags; // its two-letter flags in order: OI, CI, NP, IO, ID, SA, FA, TP, CR
    std::uint32_t rights = 0;        // as written: generic rights are not mapped
    std::wstring objectType;         // the object and inherited object GUIDs, empty when none
    std::wstring inheritedObjectType;
    std::wstring sid;                      // as written: an alias such as BA, or S-1-...
    std::optional<std::wstring> condition; // a conditional entry's condition, with its parentheses

    friend bool operator==(const Entry&, const Entry&) = default;
};

struct AccessList {
    std::vector<std::wstring> flags; // P, AI, AR, NO_ACCESS_CONTROL
    std::vector<Entry> entries;

    friend bool operator==(const AccessList&, const AccessList&) = default;
};

struct Descriptor {
    std::optional<std::wstring> owner; // as written
    std::optional<std::wstring> group;
    std::optional<AccessList> dacl;
    std::optional<std::wstring> sacl; // the system list's text, read for its extent only

    friend bool operator==(const Descriptor&, const Descriptor&) = default;
};

// The descriptor an SDDL text gives, read whole: parts O:, G:, D:, S: once each; entries
// that end at the parenthesis that closes them; conditions whose strings end at their
// closing quote and whose parentheses and braces pair up. Nothing when any of it does not
// read.
std::optional<Descriptor> ReadSddl(std::wstring_view sddl);

// The folder a path lies in: "C:\\Tools" for "C:\\Tools\\Vantle.exe", "C:\\" for "C:\\Vantle.exe",
// "\\\\server\\share\\" for a file in a share's root; empty for a path of no folder.
std::wstring FolderOf(std::wstring_view path);

// The path, then each folder above it up to its volume's root.
std::vector<std::wstring> FolderChain(std::wstring_view path);

struct Link {
    std::wstring path;
    std::optional<std::wstring> sddl; // nothing when it could not be read
};

// Whether anyone but an administrator could replace the file at chain's front, given the
// descriptors of FolderChain(its real path): nobody else may own or change the file or
// its folder, nor own, delete, re-permission or take any folder above, nor delete from
// any of the folders what lies in them. A junction on the way is no concern: the chain is
// that of the file's real path, which is what gets started.
Verdict ChainIsSafe(std::span<const Link> chain);

} // namespace Tarn::Windows::FileSecurity
