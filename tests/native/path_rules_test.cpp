#include "Tarn.Windows.Paths.Rules.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

using Tarn::Windows::Paths::WithoutVerbatimPrefix;

namespace {

struct PathCase {
    const char* name;
    std::wstring_view reported;
    std::wstring_view shown;
};

constexpr std::array<PathCase, 6> PathCases{{
    {"DrivePath", L"\\\\?\\C:\\Program Files\\Vantle\\Vantle.exe", L"C:\\Program Files\\Vantle\\Vantle.exe"},
    {"UncPath", L"\\\\?\\UNC\\server\\share\\Vantle.exe", L"\\\\server\\share\\Vantle.exe"},
    {"VolumeGuidKeepsItsPrefix", L"\\\\?\\Volume{0b1e}\\Vantle.exe", L"\\\\?\\Volume{0b1e}\\Vantle.exe"},
    {"AlreadyPlain", L"C:\\Vantle.exe", L"C:\\Vantle.exe"},
    {"PrefixAlone", L"\\\\?\\", L"\\\\?\\"},
    {"Empty", L"", L""},
}};

TEST(Paths, TheVerbatimPrefixGoesFromDriveAndUncPathsOnly) {
    for (const PathCase& c : PathCases)
        EXPECT_EQ(WithoutVerbatimPrefix(c.reported), c.shown) << c.name;
}

} // namespace
