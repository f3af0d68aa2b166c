// The SDDL reader against what the system itself prints: real files' and folders'
// descriptors, and descriptors the system built from text and printed back.
#include "Tarn.Windows.FileSecurity.h"
#include "Tarn.Windows.Handles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <sddl.h>

#include <optional>
#include <string>

namespace {

using namespace Tarn::Windows::FileSecurity;

bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::wstring ThisExecutable() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// The text as the system reads it and prints it again, owner and access list.
std::optional<std::wstring> AsTheSystemPrintsIt(const std::wstring& sddl) {
    Tarn::Windows::LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, descriptor.put(),
                                                              nullptr))
        return std::nullopt;
    Tarn::Windows::LocalMemory<wchar_t*> printed;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor.get(), SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
            printed.put(), nullptr))
        return std::nullopt;
    return std::wstring(printed.get());
}

TEST(FileSecurity, EveryRealDescriptorReadsWhole) {
    wchar_t windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    const std::wstring root = std::wstring(windows).substr(0, 3);
    for (const std::wstring& path : {root, std::wstring(windows), std::wstring(windows) + L"\\System32",
                                     std::wstring(windows) + L"\\System32\\kernel32.dll", ThisExecutable()}) {
        const auto sddl = DescriptorOf(path);
        ASSERT_TRUE(sddl) << Narrow(path);
        const auto read = ReadSddl(*sddl);
        ASSERT_TRUE(read) << Narrow(path) << ": " << Narrow(*sddl);
        EXPECT_TRUE(read->owner && read->dacl) << Narrow(*sddl);
        EXPECT_NE(OnlyAdministratorsCanChange(*sddl).concern, Concern::Unreadable) << Narrow(*sddl);
    }
}

TEST(FileSecurity, WhatTheSystemPrintsIsJudgedAsTheTextItWasBuiltFrom) {
    const std::wstring plain[] = {
        L"O:BAD:(A;CIOI;FA;;;BU)(A;;FA;;;BA)", // printed with its flags in the system's order, OICI
        L"O:BAD:P(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)(A;;FA;;;SY)",
        L"O:SYD:(D;;0xd0046;;;WD)(A;;FA;;;AU)",
        L"O:S-1-5-21-1-2-3-1001D:(A;;FA;;;SY)",
    };
    for (const std::wstring& sddl : plain) {
        const auto printed = AsTheSystemPrintsIt(sddl);
        ASSERT_TRUE(printed) << Narrow(sddl);
        const Verdict asGiven = OnlyAdministratorsCanChange(sddl),
                      asPrinted = OnlyAdministratorsCanChange(*printed);
        EXPECT_TRUE(asPrinted == asGiven) << Narrow(*printed);
    }

    // Conditional entries, with strings that hold what ends an entry or begins a part.
    const std::wstring conditional[] = {
        L"O:BAD:(XA;;0x1;;;WD;(@User.x == \")(D;;FA;;;WD)\"))(A;;FA;;;WD)",
        L"O:S-1-5-18D:PAI(XD;;GW;;;S-1-5-19;((@User.Title == \"\") || (@Device.Site != \"\")))",
    };
    for (const std::wstring& sddl : conditional) {
        const auto printed = AsTheSystemPrintsIt(sddl);
        if (UnderWine()) {
            // Wine 8 reads no conditional entry: it refuses the text (measured).
            EXPECT_FALSE(printed) << Narrow(*printed);
            continue;
        }
        ASSERT_TRUE(printed) << Narrow(sddl);
        EXPECT_EQ(OnlyAdministratorsCanChange(*printed).Safe(), OnlyAdministratorsCanChange(sddl).Safe())
            << Narrow(*printed);
    }
}

} // namespace
