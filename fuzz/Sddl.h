#pragma once
// Descriptors for the fuzz targets: printed as SDDL, and generated from fuzz input, with
// conditions whose strings hold what would end an entry or begin a part if read as SDDL.
#include "FuzzSupport.h"
#include "Tarn.Windows.FileSecurity.Rules.h"

#include <cstdio>
#include <string>

namespace Fuzz {

using Tarn::Windows::FileSecurity::AccessList;
using Tarn::Windows::FileSecurity::Descriptor;
using Tarn::Windows::FileSecurity::Entry;

inline std::wstring Print(const Entry& entry) {
    std::wstring text = L"(" + entry.type + L";";
    for (const std::wstring& flag : entry.flags)
        text += flag;
    wchar_t rights[16];
    std::swprintf(rights, 16, L"0x%x", static_cast<unsigned>(entry.rights));
    text += L";" + std::wstring(rights) + L";" + entry.objectType + L";" + entry.inheritedObjectType + L";" +
            entry.sid;
    if (entry.condition)
        text += L";" + *entry.condition;
    return text + L")";
}

inline std::wstring Print(const Descriptor& descriptor) {
    std::wstring text;
    if (descriptor.owner)
        text += L"O:" + *descriptor.owner;
    if (descriptor.group)
        text += L"G:" + *descriptor.group;
    if (descriptor.dacl) {
        text += L"D:";
        for (const std::wstring& flag : descriptor.dacl->flags)
            text += flag;
        for (const Entry& entry : descriptor.dacl->entries)
            text += Print(entry);
    }
    if (descriptor.sacl)
        text += L"S:" + *descriptor.sacl;
    return text;
}

inline constexpr std::wstring_view Sids[] = {
    L"BA",
    L"SY",
    L"BU",
    L"WD",
    L"AU",
    L"CO",
    L"CG",
    L"OW",
    L"IU",
    L"S-1-5-18",
    L"S-1-5-32-544",
    L"S-1-5-19",
    L"S-1-5-21-1-2-3-1001",
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
    L"DA",
    L"ba",
    L"S-1-5-018"};
inline constexpr std::wstring_view Types[] = {L"A", L"D", L"OA", L"OD", L"XA", L"XD", L"ZA"};
inline constexpr std::wstring_view EntryFlags[] = {L"OI", L"CI", L"NP", L"IO", L"ID",
                                                   L"SA", L"FA", L"TP", L"CR"};
inline constexpr std::wstring_view ListFlags[] = {L"P", L"AI", L"AR", L"NO_ACCESS_CONTROL"};
inline constexpr std::uint32_t Rights[] = {0x1F01FF, 0x10000000, 0x40000000, 0x1200A9, 0x120089,
                                           0x2,      0x4,        0x40,       0x10000,  0x40000,
                                           0x80000,  0xD0046,    0x1301BF,   0x0,      0xFFFFFFFF};
inline constexpr std::wstring_view Guids[] = {L"", L"bf967aba-0de6-11d0-a285-00aa003049e2"};

// What a string in a condition may hold: anything but its own quote, and most of all what
// ends entries and begins parts.
inline constexpr std::wstring_view StringText = L"()){};:ODSGAXa \\-0_#@";

inline std::wstring Sid(FuzzedDataProvider& input) {
    if (input.ConsumeIntegralInRange(0, 7) == 0)
        return L"S-1-5-21-" + std::to_wstring(input.ConsumeIntegral<std::uint16_t>());
    return std::wstring(OneOf(input, Sids));
}

inline std::wstring Operand(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0:
        return L"@User." + TextFrom(input, L"abcxyz", 6) + L"x";
    case 1:
        return L"\"" + TextFrom(input, StringText, 12) + L"\"";
    case 2:
        return L"{\"" + TextFrom(input, StringText, 8) + L"\", \"" + TextFrom(input, StringText, 8) + L"\"}";
    case 3:
        return std::to_wstring(input.ConsumeIntegral<std::uint8_t>());
    default:
        return L"@Resource.Tag";
    }
}

// A condition with its parentheses: comparisons, joined and nested.
inline std::wstring Condition(FuzzedDataProvider& input, int depth = 0) {
    if (depth < 3 && input.ConsumeBool()) {
        const std::wstring left = Condition(input, depth + 1);
        static constexpr std::wstring_view Joins[] = {L" && ", L" || "};
        return L"(" + left + std::wstring(OneOf(input, Joins)) + Condition(input, depth + 1) + L")";
    }
    if (depth < 3 && input.ConsumeIntegralInRange(0, 5) == 0)
        return L"(!" + Condition(input, depth + 1) + L")";
    if (input.ConsumeIntegralInRange(0, 5) == 0)
        return L"(Member_of {SID(" + Sid(input) + L")})";
    static constexpr std::wstring_view Comparisons[] = {L" == ", L" != ", L" Contains ", L" Any_of "};
    const std::wstring left = Operand(input);
    return L"(" + left + std::wstring(OneOf(input, Comparisons)) + Operand(input) + L")";
}

inline Entry GenerateEntry(FuzzedDataProvider& input) {
    Entry entry;
    entry.type = std::wstring(OneOf(input, Types));
    const int flags = input.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < flags; ++i)
        entry.flags.emplace_back(OneOf(input, EntryFlags));
    entry.rights = input.ConsumeBool() ? OneOf(input, Rights) : input.ConsumeIntegral<std::uint32_t>();
    if (entry.type.starts_with(L"O") || entry.type.starts_with(L"Z")) {
        entry.objectType = std::wstring(OneOf(input, Guids));
        entry.inheritedObjectType = std::wstring(OneOf(input, Guids));
    }
    entry.sid = Sid(input);
    if (entry.type.starts_with(L"X") || entry.type.starts_with(L"Z")) {
        if (input.ConsumeIntegralInRange(0, 7) != 0)
            entry.condition = Condition(input);
    }
    return entry;
}

inline Descriptor GenerateDescriptor(FuzzedDataProvider& input) {
    Descriptor descriptor;
    if (input.ConsumeIntegralInRange(0, 15) != 0)
        descriptor.owner = Sid(input);
    if (input.ConsumeBool())
        descriptor.group = Sid(input);
    if (input.ConsumeIntegralInRange(0, 15) != 0) {
        AccessList list;
        if (input.ConsumeBool())
            list.flags.emplace_back(L"P");
        if (input.ConsumeBool())
            list.flags.emplace_back(L"AI");
        if (input.ConsumeIntegralInRange(0, 15) == 0)
            list.flags.emplace_back(OneOf(input, ListFlags));
        const int entries = input.ConsumeIntegralInRange(0, 8);
        for (int i = 0; i < entries && input.remaining_bytes() > 0; ++i)
            list.entries.push_back(GenerateEntry(input));
        descriptor.dacl = std::move(list);
    }
    if (input.ConsumeIntegralInRange(0, 7) == 0)
        descriptor.sacl = L"(RA;;;;;WD;(\"" + TextFrom(input, StringText, 10) + L"\",TS,0x0,\"" +
                          TextFrom(input, StringText, 10) + L"\"))";
    return descriptor;
}

} // namespace Fuzz
