// The chain of folders from a file to its volume's root, and the rule that judges it: a
// chain is never safer than its links, and no path leads the walk astray.
#include "FuzzSupport.h"
#include "Sddl.h"

#include <algorithm>
#include <vector>

using namespace Tarn::Windows::FileSecurity;

namespace {

constexpr const wchar_t* Pool[] = {
    // As Windows gives them on a fresh installation.
    L"O:SYD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICIIO;GA;;;CO)(A;OICI;0x1200a9;;;BU)(A;CI;LC;;;AU)"
    L"(A;OICIIO;SDGXGWGR;;;AU)",
    L"O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464D:PAI"
    L"(A;;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)(A;;0x1301bf;;;SY)"
    L"(A;;0x1301bf;;;BA)(A;;0x1200a9;;;BU)",
    L"O:SYD:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)",
    L"O:BAD:P(A;;FA;;;BA)(XD;;GW;;;S-1-5-19;((@User.Title == \"\") || (@Device.Site != \"\")))",
    // Not safe, each in its own way.
    L"O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;S-1-5-21-1-2-3-1001)(A;OICI;FA;;;BA)",
    L"O:BAD:(A;;FA;;;BA)(A;;0x1200e9;;;BU)",
    L"O:BAD:(A;;FA;;;BA)(A;CIOI;0x2;;;BU)",
    L"O:AUD:P(XD;CINPIO;GA;;;AU;(@Resource.Tag Contains {\"))O:BAD:\", \"\"}))",
    L"O:BAD:NO_ACCESS_CONTROL",
};

constexpr std::wstring_view PathText = L"ab .~\\/:";
constexpr std::wstring_view Roots[] = {L"C:\\", L"C:/", L"\\\\server\\share\\", L"//server/share/",
                                       L"C:",   L"",    L"\\\\?\\C:\\",         L"\\\\server\\"};

std::optional<std::wstring> LinkDescriptor(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return std::nullopt;
    case 1:
        return Fuzz::Print(Fuzz::GenerateDescriptor(input));
    case 2:
        return Fuzz::TextFrom(input, L"O:BASYD:(A;;FA;;;WD)\"IOCI", 40);
    default:
        return std::wstring(Fuzz::OneOf(input, Pool));
    }
}

std::wstring Describe(std::span<const Link> chain) {
    std::wstring text;
    for (const Link& link : chain)
        text += link.path + L" = " + (link.sddl ? *link.sddl : L"(unread)") + L"\n  ";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096)
        return -1;
    FuzzedDataProvider input(data, size);
    std::wstring path(Fuzz::OneOf(input, Roots));
    path += Fuzz::TextFrom(input, PathText, 40);

    // The chain runs from the path up, each link the folder of the one before and a prefix
    // of it, and ends.
    const std::vector<std::wstring> folders = FolderChain(path);
    FUZZ_CHECK(!folders.empty() && folders.front() == path, path);
    FUZZ_CHECK(folders.size() <= path.size() + 2, path);
    for (std::size_t i = 1; i < folders.size(); ++i) {
        FUZZ_CHECK(folders[i] == FolderOf(folders[i - 1]), path + L" at " + folders[i]);
        FUZZ_CHECK(folders[i].size() < folders[i - 1].size() && folders[i - 1].starts_with(folders[i]),
                   path + L" at " + folders[i]);
    }

    const std::wstring root = FolderOf(folders.back());
    FUZZ_CHECK(root.empty() || root == folders.back(), path + L" ends at " + folders.back());

    std::vector<Link> chain;
    for (const std::wstring& folder : folders)
        chain.push_back({folder, LinkDescriptor(input)});
    const Verdict verdict = ChainIsSafe(chain);
    const std::wstring described = Describe(chain);
    if (!verdict.Safe()) {
        // An unsafe chain says which of its links is the concern, and whose, where someone's.
        const auto link = std::ranges::find_if(chain, [&](const Link& l) { return l.path == verdict.path; });
        FUZZ_CHECK(link != chain.end(), described);
        const bool someone = verdict.concern == Concern::OwnedBy ||
                             verdict.concern == Concern::ChangeableBy ||
                             verdict.concern == Concern::DeletableBy;
        FUZZ_CHECK(someone == !verdict.who.empty(), described);
        // What could be deleted lies in the folder concerned.
        FUZZ_CHECK((verdict.concern == Concern::DeletableBy) == !verdict.child.empty(), described);
        if (verdict.concern == Concern::DeletableBy)
            FUZZ_CHECK(link != chain.begin() && (link - 1)->path == verdict.child, described);
        return 0;
    }

    // A safe chain: no link on a share, every link read, the file and its folder safe on
    // their own, and each shorter chain from the file safe too.
    FUZZ_CHECK(!path.starts_with(L"\\\\") && !path.starts_with(L"//"), described);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        FUZZ_CHECK(chain[i].sddl && ReadSddl(*chain[i].sddl), described);
        if (i < 2)
            FUZZ_CHECK(OnlyAdministratorsCanChange(*chain[i].sddl).Safe(), described);
        FUZZ_CHECK(ChainIsSafe(std::span(chain).first(i + 1)).Safe(), described);
    }
    // Never safer than its links: any one of them made worse makes the whole unsafe.
    for (std::size_t i = 0; i < chain.size(); ++i) {
        auto worse = chain;
        worse[i].sddl = std::nullopt;
        FUZZ_CHECK(!ChainIsSafe(worse).Safe(), Describe(worse));
        auto read = ReadSddl(*chain[i].sddl);
        for (std::wstring_view grant : {L"(A;;WD;;;WD)", L"(A;;0x40;;;BU)", L"(A;CIOI;WO;;;AU)"}) {
            auto descriptor = *read;
            descriptor.dacl->entries.insert(descriptor.dacl->entries.begin(),
                                            ReadSddl(L"D:" + std::wstring(grant))->dacl->entries.front());
            worse[i].sddl = Fuzz::Print(descriptor);
            FUZZ_CHECK(!ChainIsSafe(worse).Safe(), Describe(worse));
        }
        auto owned = *read;
        owned.owner = L"S-1-5-21-1-2-3-1001";
        worse[i].sddl = Fuzz::Print(owned);
        FUZZ_CHECK(!ChainIsSafe(worse).Safe(), Describe(worse));
    }
    return 0;
}
