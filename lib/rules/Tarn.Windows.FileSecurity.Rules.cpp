#include "Tarn.Windows.FileSecurity.Rules.h"

#include "Tarn.Windows.WellKnownSids.h"

#include <cstdint>
#include <cwchar>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace Tarn::Windows::FileSecurity {
namespace {

// Access rights that change a file or folder, or who may change it: write data or add a
// file, append or add a folder, delete a child, delete, change permissions, take ownership.
constexpr std::uint32_t DeleteChild = 0x00000040;
constexpr std::uint32_t ReplaceRights = 0x00010000 | 0x00040000 | 0x00080000; // delete, permissions, owner
constexpr std::uint32_t ChangeRights = 0x00000002 | 0x00000004 | DeleteChild | ReplaceRights;

// The generic rights as files and folders map them.
std::uint32_t MapGeneric(std::uint32_t rights) {
    constexpr std::uint32_t GenericRead = 0x80000000, GenericWrite = 0x40000000, GenericExecute = 0x20000000,
                            GenericAll = 0x10000000;
    std::uint32_t mapped = rights & ~(GenericRead | GenericWrite | GenericExecute | GenericAll);
    if (rights & GenericRead)
        mapped |= 0x00120089;
    if (rights & GenericWrite)
        mapped |= 0x00120116;
    if (rights & GenericExecute)
        mapped |= 0x001200A9;
    if (rights & GenericAll)
        mapped |= 0x001F01FF;
    return mapped;
}

namespace Sids = WellKnownSids;

template <typename Value> struct Named {
    std::wstring_view name;
    Value value;
};

// The value a table gives name, or fallback.
template <typename Value, std::size_t N>
Value Lookup(const Named<Value> (&table)[N], std::wstring_view name, Value fallback) {
    for (const Named<Value>& entry : table)
        if (entry.name == name)
            return entry.value;
    return fallback;
}

// SDDL's two-letter account names, as full SIDs.
std::wstring CanonicalSid(std::wstring_view sid) {
    static constexpr Named<std::wstring_view> Aliases[] = {{L"SY", Sids::System},
                                                           {L"BA", Sids::Administrators},
                                                           {L"BU", Sids::Users},
                                                           {L"BG", Sids::Guests},
                                                           {L"PU", Sids::PowerUsers},
                                                           {L"WD", Sids::Everyone},
                                                           {L"AU", Sids::AuthenticatedUsers},
                                                           {L"IU", Sids::Interactive},
                                                           {L"AN", Sids::AnonymousLogon},
                                                           {L"PS", Sids::PrincipalSelf},
                                                           {L"CO", Sids::CreatorOwner},
                                                           {L"CG", Sids::CreatorGroup},
                                                           {L"OW", Sids::OwnerRights},
                                                           {L"NU", Sids::Network},
                                                           {L"LS", Sids::LocalService},
                                                           {L"NS", Sids::NetworkService},
                                                           {L"AC", Sids::AllApplicationPackages},
                                                           {L"RC", Sids::RestrictedCode}};
    return std::wstring(Lookup(Aliases, sid, sid));
}

bool IsTrusted(std::wstring_view sid) {
    return sid == Sids::System || sid == Sids::Administrators || sid == Sids::TrustedInstaller;
}

// The creator placeholders only say what a new child's creator gets; on the object they
// protect they grant nothing.
bool IsPlaceholder(std::wstring_view sid) {
    return sid == Sids::CreatorOwner || sid == Sids::CreatorGroup;
}

std::optional<std::uint32_t> ParseRights(std::wstring_view text) {
    if (text.starts_with(L"0x") || text.starts_with(L"0X")) {
        const std::wstring digits(text.substr(2));
        if (digits.empty() || digits.size() > 8 ||
            digits.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos)
            return std::nullopt;
        return static_cast<std::uint32_t>(std::wcstoul(digits.c_str(), nullptr, 16));
    }
    static constexpr Named<std::uint32_t> Codes[] = {
        {L"GA", 0x10000000}, {L"GR", 0x80000000}, {L"GW", 0x40000000}, {L"GX", 0x20000000},
        {L"RC", 0x00020000}, {L"SD", 0x00010000}, {L"WD", 0x00040000}, {L"WO", 0x00080000},
        {L"RP", 0x00000010}, {L"WP", 0x00000020}, {L"CC", 0x00000001}, {L"DC", 0x00000002},
        {L"LC", 0x00000004}, {L"SW", 0x00000008}, {L"LO", 0x00000080}, {L"DT", 0x00000040},
        {L"CR", 0x00000100}, {L"FA", 0x001F01FF}, {L"FR", 0x00120089}, {L"FW", 0x00120116},
        {L"FX", 0x001200A9}, {L"KA", 0x000F003F}, {L"KR", 0x00020019}, {L"KW", 0x00020006},
        {L"KX", 0x00020019}};
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::uint32_t rights = 0;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const std::uint32_t code = Lookup(Codes, text.substr(i, 2), 0u);
        if (!code)
            return std::nullopt;
        rights |= code;
    }
    return rights;
}

bool IsPartLetter(wchar_t c) {
    return c == L'O' || c == L'G' || c == L'D' || c == L'S';
}

// Whether a part (O:, G:, D:, S:) begins at at.
bool PartBeginsAt(std::wstring_view sddl, std::size_t at) {
    return at + 1 < sddl.size() && IsPartLetter(sddl[at]) && sddl[at + 1] == L':';
}

// The characters of a SID, a GUID, a right or a type: nothing that could end a field, an
// entry or a part, or begin a string.
bool IsFieldText(std::wstring_view text) {
    for (wchar_t c : text)
        if (!((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-'))
            return false;
    return true;
}

// Reads the group that opens at text[at], a '(' : its strings end at their closing quote,
// its parentheses and braces pair up. Where it ends, one past its closing parenthesis;
// nothing when it does not close.
std::optional<std::size_t> ReadGroup(std::wstring_view text, std::size_t at) {
    if (at >= text.size() || text[at] != L'(')
        return std::nullopt;
    std::wstring open; // the brackets still open, innermost last
    for (std::size_t i = at; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'"') {
            const std::size_t close = text.find(L'"', i + 1);
            if (close == std::wstring_view::npos)
                return std::nullopt;
            i = close;
        } else if (c == L'(' || c == L'{') {
            open.push_back(c);
        } else if (c == L')' || c == L'}') {
            if (open.empty() || open.back() != (c == L')' ? L'(' : L'{'))
                return std::nullopt;
            open.pop_back();
            if (open.empty())
                return i + 1;
        }
    }
    return std::nullopt;
}

// The tokens flags is made of, read from its start, each one of known; nothing otherwise.
template <std::size_t N>
std::optional<std::vector<std::wstring>> Tokens(std::wstring_view flags,
                                                const std::wstring_view (&known)[N]) {
    std::vector<std::wstring> tokens;
    while (!flags.empty()) {
        bool found = false;
        for (std::wstring_view token : known) {
            if (flags.starts_with(token)) {
                tokens.emplace_back(token);
                flags.remove_prefix(token.size());
                found = true;
                break;
            }
        }
        if (!found)
            return std::nullopt;
    }
    return tokens;
}

constexpr std::wstring_view EntryFlags[] = {L"OI", L"CI", L"NP", L"IO", L"ID", L"SA", L"FA", L"TP", L"CR"};
constexpr std::wstring_view ListFlags[] = {L"NO_ACCESS_CONTROL", L"P", L"AI", L"AR"};
constexpr std::wstring_view DaclTypes[] = {L"A", L"D", L"OA", L"OD", L"XA", L"XD", L"ZA"};
constexpr std::wstring_view ConditionalTypes[] = {L"XA", L"XD", L"ZA"};

template <std::size_t N> bool OneOf(std::wstring_view text, const std::wstring_view (&table)[N]) {
    for (std::wstring_view entry : table)
        if (entry == text)
            return true;
    return false;
}

// The raw text of one entry that opens at text[at]: its six fields, and what follows the
// last one, a group, when there is one. end: one past its closing parenthesis.
struct RawEntry {
    std::wstring_view fields[6];
    std::optional<std::wstring_view> tail;
    std::size_t end = 0;
};

std::optional<RawEntry> ReadRawEntry(std::wstring_view text, std::size_t at) {
    RawEntry entry;
    std::size_t i = at + 1;
    for (std::size_t field = 0; field < 6; ++field) {
        const std::size_t stop = text.find_first_of(L";)", i);
        if (stop == std::wstring_view::npos)
            return std::nullopt;
        entry.fields[field] = text.substr(i, stop - i);
        if (!IsFieldText(entry.fields[field]))
            return std::nullopt;
        i = stop + 1;
        if (field < 5 && text[stop] != L';')
            return std::nullopt; // too few fields
        if (field == 5 && text[stop] == L')') {
            entry.end = i;
            return entry;
        }
    }
    // After the SID's ';' comes a group, then the entry's own ')'.
    const auto groupEnd = ReadGroup(text, i);
    if (!groupEnd || *groupEnd >= text.size() || text[*groupEnd] != L')')
        return std::nullopt;
    entry.tail = text.substr(i, *groupEnd - i);
    entry.end = *groupEnd + 1;
    return entry;
}

std::optional<Entry> DaclEntry(const RawEntry& raw) {
    const std::wstring_view type = raw.fields[0];
    if (!OneOf(type, DaclTypes))
        return std::nullopt;
    if (raw.tail && !OneOf(type, ConditionalTypes))
        return std::nullopt;
    auto flags = Tokens(raw.fields[1], EntryFlags);
    const auto rights = ParseRights(raw.fields[2]);
    if (!flags || !rights || raw.fields[5].empty())
        return std::nullopt;
    return Entry{.type = std::wstring(type),
                 .flags = std::move(*flags),
                 .rights = *rights,
                 .objectType = std::wstring(raw.fields[3]),
                 .inheritedObjectType = std::wstring(raw.fields[4]),
                 .sid = std::wstring(raw.fields[5]),
                 .condition = raw.tail ? std::optional(std::wstring(*raw.tail)) : std::nullopt};
}

} // namespace

std::optional<Descriptor> ReadSddl(std::wstring_view sddl) {
    Descriptor descriptor;
    std::size_t at = 0;
    while (at < sddl.size()) {
        if (!PartBeginsAt(sddl, at))
            return std::nullopt;
        const wchar_t part = sddl[at];
        at += 2;
        if (part == L'O' || part == L'G') {
            // A SID holds no ':', so it runs up to the letter before the next one.
            const std::size_t colon = sddl.find(L':', at);
            const std::size_t end = colon == std::wstring_view::npos ? sddl.size() : colon - 1;
            if (end <= at || !IsFieldText(sddl.substr(at, end - at)))
                return std::nullopt;
            auto& sid = part == L'O' ? descriptor.owner : descriptor.group;
            if (sid)
                return std::nullopt;
            sid = std::wstring(sddl.substr(at, end - at));
            at = end;
            continue;
        }
        // An access list: its flags, then its entries, up to the next part or the end.
        const std::size_t listStart = at;
        std::size_t flagsEnd = at;
        while (flagsEnd < sddl.size() && sddl[flagsEnd] != L'(' && !PartBeginsAt(sddl, flagsEnd))
            ++flagsEnd;
        auto flags = Tokens(sddl.substr(at, flagsEnd - at), ListFlags);
        if (!flags)
            return std::nullopt;
        AccessList list{.flags = std::move(*flags), .entries = {}};
        at = flagsEnd;
        while (at < sddl.size() && sddl[at] == L'(') {
            const auto raw = ReadRawEntry(sddl, at);
            if (!raw)
                return std::nullopt;
            if (part == L'D') {
                auto entry = DaclEntry(*raw);
                if (!entry)
                    return std::nullopt;
                list.entries.push_back(std::move(*entry));
            }
            at = raw->end;
        }
        if (at < sddl.size() && !PartBeginsAt(sddl, at))
            return std::nullopt;
        if (part == L'D') {
            if (descriptor.dacl)
                return std::nullopt;
            descriptor.dacl = std::move(list);
        } else {
            if (descriptor.sacl)
                return std::nullopt;
            descriptor.sacl = std::wstring(sddl.substr(listStart, at - listStart));
        }
    }
    return descriptor;
}

namespace {

Verdict Safe() {
    return {.concern = Concern::None, .path = {}, .who = {}, .child = {}};
}

Verdict Unsafe(Concern concern, std::wstring who = {}, std::wstring path = {}) {
    return {.concern = concern, .path = std::move(path), .who = std::move(who), .child = {}};
}

bool Has(const std::vector<std::wstring>& flags, std::wstring_view flag) {
    for (const std::wstring& f : flags)
        if (f == flag)
            return true;
    return false;
}

// Whether anyone but Administrators, SYSTEM and TrustedInstaller owns the object or is
// granted any of forbidden on it.
Verdict OnlyAdministratorsMay(std::wstring_view sddl, std::uint32_t forbidden) {
    const auto descriptor = ReadSddl(sddl);
    if (!descriptor || !descriptor->owner)
        return Unsafe(Concern::Unreadable);
    const std::wstring owner = CanonicalSid(*descriptor->owner);
    // The owner may always change the permissions.
    if (!IsTrusted(owner))
        return Unsafe(Concern::OwnedBy, owner);
    if (!descriptor->dacl || Has(descriptor->dacl->flags, L"NO_ACCESS_CONTROL"))
        return Unsafe(Concern::NoAccessList);

    // Access lists are read in order; a denial before a grant takes those rights back.
    std::vector<std::pair<std::wstring, std::uint32_t>> denials;
    auto denied = [&denials](std::wstring_view sid) {
        std::uint32_t rights = 0;
        for (const auto& [who, what] : denials)
            if (who == sid)
                rights |= what;
        return rights;
    };
    for (const Entry& ace : descriptor->dacl->entries) {
        if (Has(ace.flags, L"IO")) // for children only
            continue;
        const std::wstring canonical = CanonicalSid(ace.sid);
        const std::wstring& sid = canonical == Sids::OwnerRights ? owner : canonical;
        const std::uint32_t rights = MapGeneric(ace.rights);
        // A denial for one kind of object only is no denial of the file's own rights.
        if (ace.type == L"D" || (ace.type == L"OD" && ace.objectType.empty())) {
            denials.emplace_back(sid, rights);
            continue;
        }
        // A conditional entry (XA, ZA) grants its rights whenever its condition holds,
        // which whoever it names may be able to bring about: it counts as granted. A
        // conditional denial (XD) is no denial to count on.
        if (ace.type != L"A" && ace.type != L"OA" && ace.type != L"XA" && ace.type != L"ZA")
            continue;
        if (IsTrusted(sid) || IsPlaceholder(sid))
            continue;
        const std::uint32_t granted = rights & forbidden & ~denied(sid) & ~denied(Sids::Everyone);
        if (granted)
            return Unsafe(Concern::ChangeableBy, sid);
    }
    return Safe();
}

} // namespace

Verdict OnlyAdministratorsCanChange(std::wstring_view sddl) {
    return OnlyAdministratorsMay(sddl, ChangeRights);
}

std::vector<std::wstring> FolderChain(std::wstring_view path) {
    std::vector<std::wstring> chain{std::wstring(path)};
    for (std::wstring folder = FolderOf(path); !folder.empty() && folder != chain.back();
         folder = FolderOf(folder))
        chain.push_back(folder);
    return chain;
}

std::wstring FolderOf(std::wstring_view path) {
    // A UNC path's root is its share: \\server\share\ .
    std::size_t rootEnd = 0;
    if (path.starts_with(L"\\\\")) {
        const std::size_t server = path.find(L'\\', 2);
        const std::size_t share = server == std::wstring_view::npos ? server : path.find(L'\\', server + 1);
        if (share == std::wstring_view::npos)
            return {};
        rootEnd = share + 1;
    } else if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) {
        rootEnd = 3; // "C:\", never "C:", which names the current folder of drive C
    } else {
        return {};
    }
    if (path.size() <= rootEnd)
        return std::wstring(path.substr(0, rootEnd)); // the root is its own folder
    std::wstring_view rest = path;
    while (rest.size() > rootEnd && (rest.back() == L'\\' || rest.back() == L'/'))
        rest.remove_suffix(1);
    const std::size_t slash = rest.find_last_of(L"\\/");
    if (slash == std::wstring_view::npos || slash < rootEnd)
        return std::wstring(path.substr(0, rootEnd));
    return std::wstring(rest.substr(0, slash));
}

Verdict ChainIsSafe(std::span<const Link> chain) {
    // A share's files are whatever its server says they are, whatever their permissions
    // read: the server's administrators, and anyone who can pose as the server, can
    // change them.
    if (!chain.empty() && (chain.front().path.starts_with(L"\\\\") || chain.front().path.starts_with(L"//")))
        return Unsafe(Concern::NetworkShare, {}, chain.front().path);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const Link& link = chain[i];
        if (!link.sddl)
            return Unsafe(Concern::Unreadable, {}, link.path);
        // The file and its folder: nobody else may change them at all. Every folder above:
        // nobody else may delete, re-permission or take it, which would let them put
        // another folder of their own in its place.
        Verdict own = OnlyAdministratorsMay(*link.sddl, i < 2 ? ChangeRights : ReplaceRights);
        if (!own.Safe()) {
            own.path = link.path;
            return own;
        }
        if (i + 1 < chain.size() && chain[i + 1].sddl) {
            // The folder above: whoever may delete from it may put another in this one's place.
            Verdict parent = OnlyAdministratorsMay(*chain[i + 1].sddl, DeleteChild);
            if (!parent.Safe()) {
                parent.path = chain[i + 1].path;
                if (parent.concern == Concern::ChangeableBy) {
                    parent.concern = Concern::DeletableBy;
                    parent.child = link.path;
                }
                return parent;
            }
        }
    }
    if (chain.empty())
        return Unsafe(Concern::NothingToCheck);
    return Safe();
}

} // namespace Tarn::Windows::FileSecurity
