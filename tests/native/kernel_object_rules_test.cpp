#include "Tarn.Windows.KernelObjects.Rules.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

using Tarn::Windows::KernelObjects::IsTrustedOwner;

namespace {

struct OwnerCase {
    const char* name;
    std::wstring_view owner;
    bool trusted;
};

constexpr std::array<OwnerCase, 8> OwnerCases{{
    {"Administrators", L"S-1-5-32-544", true},
    {"System", L"S-1-5-18", true},
    {"NoOwnerAsWineGivesDefaultObjects", L"", false},
    {"AUser", L"S-1-5-21-1004336348-1177238915-682003330-1001", false},
    {"WinesUser", L"S-1-5-21-0-0-0-1000", false},
    {"Users", L"S-1-5-32-545", false},
    {"LocalService", L"S-1-5-19", false},
    {"AdministratorsWithASuffixIsAnotherSid", L"S-1-5-32-5440", false},
}};

TEST(KernelObjectOwner, OnlyAdministratorsAndSystemMakeAnObjectTheProgramsOwn) {
    for (const OwnerCase& c : OwnerCases)
        EXPECT_EQ(IsTrustedOwner(c.owner), c.trusted) << c.name;
}

} // namespace
