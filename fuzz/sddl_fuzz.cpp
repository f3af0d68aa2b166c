// The SDDL reader and the safe-place rule, from two sides: any text, and descriptors
// generated as structures, printed and read back.
#include "FuzzSupport.h"
#include "Sddl.h"

#include <algorithm>

using namespace Tarn::Windows::FileSecurity;

namespace {

bool NullAccessList(const Descriptor& descriptor) {
    return descriptor.dacl &&
           std::ranges::find(descriptor.dacl->flags, L"NO_ACCESS_CONTROL") != descriptor.dacl->flags.end();
}

Descriptor WithEntryInFront(Descriptor descriptor, std::wstring_view entry) {
    auto read = ReadSddl(L"D:" + std::wstring(entry));
    descriptor.dacl->entries.insert(descriptor.dacl->entries.begin(), read->dacl->entries.front());
    return descriptor;
}

// What holds of every descriptor that reads, whatever text it was read from.
void CheckReading(const Descriptor& descriptor, const Verdict& verdict, std::wstring_view text) {
    const std::wstring printed = Fuzz::Print(descriptor);
    const auto reread = ReadSddl(printed);
    FUZZ_CHECK(reread && *reread == descriptor,
               L"read from: " + std::wstring(text) + L"\n  printed: " + printed);
    FUZZ_CHECK(OnlyAdministratorsCanChange(printed) == verdict, printed);
    if (verdict.Safe())
        FUZZ_CHECK(descriptor.owner && descriptor.dacl && !NullAccessList(descriptor), printed);
    if (!descriptor.owner || !descriptor.dacl)
        return;

    // Everyone granted everything first: never safe.
    const std::wstring open = Fuzz::Print(WithEntryInFront(descriptor, L"(A;;FA;;;WD)"));
    FUZZ_CHECK(!OnlyAdministratorsCanChange(open).Safe(), open);
    const std::wstring user =
        Fuzz::Print(WithEntryInFront(descriptor, L"(A;CIOI;0x2;;;S-1-5-21-1-2-3-1001)"));
    FUZZ_CHECK(!OnlyAdministratorsCanChange(user).Safe(), user);
    // Everyone denied everything first: safe exactly when the owner may be trusted.
    std::wstring listFlags;
    for (const std::wstring& flag : descriptor.dacl->flags)
        listFlags += flag;
    const std::wstring closed = Fuzz::Print(WithEntryInFront(descriptor, L"(D;;FA;;;WD)"));
    FUZZ_CHECK(OnlyAdministratorsCanChange(closed).Safe() ==
                   OnlyAdministratorsCanChange(L"O:" + *descriptor.owner + L"D:" + listFlags).Safe(),
               closed);
    // What grants nothing here changes nothing: an entry for children only, a conditional
    // denial, a grant to SYSTEM at the end.
    for (std::wstring_view ignored : {L"(A;OICIIO;FA;;;WD)", L"(XD;;FA;;;WD;(@User.x == \"\"))"}) {
        const std::wstring more = Fuzz::Print(WithEntryInFront(descriptor, ignored));
        FUZZ_CHECK(OnlyAdministratorsCanChange(more) == verdict, more);
    }
    Descriptor system = descriptor;
    system.dacl->entries.push_back(ReadSddl(L"D:(A;;FA;;;SY)")->dacl->entries.front());
    FUZZ_CHECK(OnlyAdministratorsCanChange(Fuzz::Print(system)) == verdict, Fuzz::Print(system));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096)
        return -1;
    // The bytes as SDDL text.
    const std::wstring text = Fuzz::Latin1(data, size);
    const Verdict verdict = OnlyAdministratorsCanChange(text);
    FUZZ_CHECK(verdict.path.empty(), text);
    const auto read = ReadSddl(text);
    FUZZ_CHECK(read || !verdict.Safe(), text);
    if (read)
        CheckReading(*read, verdict, text);

    // The bytes as a descriptor: printed, it reads back as the same descriptor.
    FuzzedDataProvider input(data, size);
    const Descriptor generated = Fuzz::GenerateDescriptor(input);
    const std::wstring printed = Fuzz::Print(generated);
    const auto reread = ReadSddl(printed);
    FUZZ_CHECK(reread && *reread == generated, printed);
    CheckReading(generated, OnlyAdministratorsCanChange(printed), printed);
    return 0;
}
