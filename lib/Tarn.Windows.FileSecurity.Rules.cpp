#include "Tarn.Windows.FileSecurity.Rules.h"

#include <cstdint>
#include <cwchar>
#include <optional>
#include <span>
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

constexpr std::wstring_view Everyone = L"S-1-1-0";
constexpr std::wstring_view OwnerRights = L"S-1-3-4";

template <typename Value>
struct Named {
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
    static constexpr Named<std::wstring_view> Aliases[] = {
        {L"SY", L"S-1-5-18"},     {L"BA", L"S-1-5-32-544"}, {L"BU", L"S-1-5-32-545"}, {L"BG", L"S-1-5-32-546"},
        {L"PU", L"S-1-5-32-547"}, {L"WD", L"S-1-1-0"},      {L"AU", L"S-1-5-11"},     {L"IU", L"S-1-5-4"},
        {L"AN", L"S-1-5-7"},      {L"PS", L"S-1-5-10"},     {L"CO", L"S-1-3-0"},      {L"CG", L"S-1-3-1"},
        {L"OW", L"S-1-3-4"},      {L"NU", L"S-1-5-2"},      {L"LS", L"S-1-5-19"},     {L"NS", L"S-1-5-20"},
        {L"AC", L"S-1-15-2-1"},   {L"RC", L"S-1-5-12"}};
    return std::wstring(Lookup(Aliases, sid, sid));
}

bool IsTrusted(std::wstring_view sid) {
    return sid == L"S-1-5-18" || sid == L"S-1-5-32-544" ||
           sid == L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"; // TrustedInstaller
}

// The creator placeholders only say what a new child's creator gets; on the object they
// protect they grant nothing.
bool IsPlaceholder(std::wstring_view sid) { return sid == L"S-1-3-0" || sid == L"S-1-3-1"; }

std::wstring Describe(std::wstring_view sid) {
    static constexpr Named<std::wstring_view> Names[] = {{L"S-1-1-0", L"Everyone"},
                                                                          {L"S-1-5-11", L"Authenticated Users"},
                                                                          {L"S-1-5-32-545", L"Users"},
                                                                          {L"S-1-5-4", L"Interactive users"},
                                                                          {L"S-1-5-32-546", L"Guests"},
                                                                          {L"S-1-5-7", L"Anonymous"}};
    return std::wstring(Lookup(Names, sid, sid));
}

std::optional<std::uint32_t> ParseRights(std::wstring_view text) {
    if (text.starts_with(L"0x") || text.starts_with(L"0X")) {
        const std::wstring digits(text.substr(2));
        if (digits.empty() || digits.size() > 8 || digits.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos)
            return std::nullopt;
        return static_cast<std::uint32_t>(std::wcstoul(digits.c_str(), nullptr, 16));
    }
    static constexpr Named<std::uint32_t> Codes[] = {
        {L"GA", 0x10000000}, {L"GR", 0x80000000}, {L"GW", 0x40000000}, {L"GX", 0x20000000}, {L"RC", 0x00020000},
        {L"SD", 0x00010000}, {L"WD", 0x00040000}, {L"WO", 0x00080000}, {L"RP", 0x00000010}, {L"WP", 0x00000020},
        {L"CC", 0x00000001}, {L"DC", 0x00000002}, {L"LC", 0x00000004}, {L"SW", 0x00000008}, {L"LO", 0x00000080},
        {L"DT", 0x00000040}, {L"CR", 0x00000100}, {L"FA", 0x001F01FF}, {L"FR", 0x00120089}, {L"FW", 0x00120116},
        {L"FX", 0x001200A9}, {L"KA", 0x000F003F}, {L"KR", 0x00020019}, {L"KW", 0x00020006}, {L"KX", 0x00020019}};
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

struct Ace {
    std::wstring type;
    std::wstring flags;
    std::uint32_t rights;
    std::wstring sid;
};

std::vector<std::wstring_view> Split(std::wstring_view text, wchar_t separator) {
    std::vector<std::wstring_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next == std::wstring_view::npos ? std::wstring_view::npos : next - at));
        if (next == std::wstring_view::npos)
            return parts;
        at = next + 1;
    }
}

struct Descriptor {
    std::wstring owner;
    bool hasDacl = false;
    bool nullDacl = false;
    std::vector<Ace> aces;
};

// Where the next of the descriptor's parts (O:, G:, D:, S:) begins, from at on.
std::size_t NextPart(std::wstring_view sddl, std::size_t at) {
    int depth = 0;
    for (std::size_t i = at; i + 1 < sddl.size(); ++i) {
        if (sddl[i] == L'(')
            ++depth;
        else if (sddl[i] == L')')
            --depth;
        else if (depth == 0 && sddl[i + 1] == L':' && std::wstring_view(L"OGDS").find(sddl[i]) != std::wstring_view::npos)
            return i;
    }
    return sddl.size();
}

std::optional<Descriptor> Parse(std::wstring_view sddl) {
    Descriptor descriptor;
    for (std::size_t at = NextPart(sddl, 0); at < sddl.size();) {
        const wchar_t part = sddl[at];
        const std::size_t end = NextPart(sddl, at + 2);
        const std::wstring_view body = sddl.substr(at + 2, end - at - 2);
        at = end;
        if (part == L'O') {
            descriptor.owner = CanonicalSid(body);
        } else if (part == L'D') {
            descriptor.hasDacl = true;
            const std::size_t first = body.find(L'(');
            const std::wstring_view flags = body.substr(0, first);
            descriptor.nullDacl = flags.find(L"NO_ACCESS_CONTROL") != std::wstring_view::npos;
            for (std::size_t open = first; open != std::wstring_view::npos; open = body.find(L'(', open)) {
                const std::size_t close = body.find(L')', open);
                if (close == std::wstring_view::npos)
                    return std::nullopt;
                const auto fields = Split(body.substr(open + 1, close - open - 1), L';');
                if (fields.size() < 6)
                    return std::nullopt;
                const auto rights = ParseRights(fields[2]);
                if (!rights)
                    return std::nullopt;
                descriptor.aces.push_back({std::wstring(fields[0]), std::wstring(fields[1]), MapGeneric(*rights),
                                           CanonicalSid(fields[5])});
                open = close;
            }
        }
    }
    if (descriptor.owner.empty())
        return std::nullopt;
    return descriptor;
}

} // namespace

namespace {

// Whether anyone but Administrators, SYSTEM and TrustedInstaller owns the object or is
// granted any of forbidden on it.
Verdict OnlyAdministratorsMay(std::wstring_view sddl, std::uint32_t forbidden) {
    const auto descriptor = Parse(sddl);
    if (!descriptor)
        return {.safe = false, .reason = L"its permissions could not be read"};
    // The owner may always change the permissions.
    if (!IsTrusted(descriptor->owner))
        return {.safe = false, .reason = Describe(descriptor->owner) + L" owns it"};
    if (!descriptor->hasDacl || descriptor->nullDacl)
        return {.safe = false, .reason = L"it has no access list, so everyone may change it"};

    // Access lists are read in order; a denial before a grant takes those rights back.
    std::vector<std::pair<std::wstring, std::uint32_t>> denials;
    auto denied = [&denials](std::wstring_view sid) {
        std::uint32_t rights = 0;
        for (const auto& [who, what] : denials)
            if (who == sid)
                rights |= what;
        return rights;
    };
    for (const Ace& ace : descriptor->aces) {
        if (ace.flags.find(L"IO") != std::wstring::npos) // for children only
            continue;
        const std::wstring& sid = ace.sid == OwnerRights ? descriptor->owner : ace.sid;
        if (ace.type == L"D" || ace.type == L"OD") {
            denials.emplace_back(sid, ace.rights);
            continue;
        }
        // A conditional entry (XA, ZA) grants its rights whenever its condition holds,
        // which whoever it names may be able to bring about: it counts as granted. A
        // conditional denial (XD) is no denial to count on.
        if (ace.type != L"A" && ace.type != L"OA" && ace.type != L"XA" && ace.type != L"ZA")
            continue;
        if (IsTrusted(sid) || IsPlaceholder(sid))
            continue;
        const std::uint32_t granted = ace.rights & forbidden & ~denied(sid) & ~denied(Everyone);
        if (granted)
            return {.safe = false, .reason = Describe(sid) + L" may change it"};
    }
    return {.safe = true, .reason = {}};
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
        return {.safe = false, .reason = chain.front().path + L": it lies on a network share"};
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const Link& link = chain[i];
        if (!link.sddl)
            return {.safe = false, .reason = link.path + L": its permissions could not be read"};
        // The file and its folder: nobody else may change them at all. Every folder above:
        // nobody else may delete, re-permission or take it, which would let them put
        // another folder of their own in its place.
        const Verdict own = OnlyAdministratorsMay(*link.sddl, i < 2 ? ChangeRights : ReplaceRights);
        if (!own.safe)
            return {.safe = false, .reason = link.path + L": " + own.reason};
        if (i + 1 < chain.size() && chain[i + 1].sddl) {
            const Verdict parent = OnlyAdministratorsMay(*chain[i + 1].sddl, DeleteChild);
            if (!parent.safe)
                return {.safe = false,
                        .reason = chain[i + 1].path + L": " + parent.reason + L" by deleting " + link.path};
        }
    }
    return {.safe = !chain.empty(), .reason = chain.empty() ? L"there was nothing to check" : L""};
}

} // namespace Tarn::Windows::FileSecurity
