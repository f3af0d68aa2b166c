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

TEST(Paths, AFileNameIsWhatFollowsTheLastSeparator) {
    using Tarn::Windows::Paths::FileNameOf;
    EXPECT_EQ(FileNameOf(L"C:\\Program Files\\Vantle\\Vantle.exe"), L"Vantle.exe");
    EXPECT_EQ(FileNameOf(L"C:/tools/mstsc.exe"), L"mstsc.exe");
    EXPECT_EQ(FileNameOf(L"mstsc.exe"), L"mstsc.exe") << "a bare name is its own";
    EXPECT_EQ(FileNameOf(L"C:\\folder\\"), L"") << "a folder's path names no file";
    EXPECT_EQ(FileNameOf(L""), L"");
}

TEST(Paths, AProcessIsLookedAtOnlyWhenItsImageMayBeTheFile) {
    constexpr std::wstring_view file = L"C:\\Program Files\\Vantle\\Vantle.exe";
    EXPECT_TRUE(Tarn::Windows::Paths::MayRunFile(L"Vantle.exe", file));
    EXPECT_TRUE(Tarn::Windows::Paths::MayRunFile(L"VANTLE.EXE", file)) << "another spelling";
    EXPECT_TRUE(Tarn::Windows::Paths::MayRunFile(L"VANTLE~1.EXE", file)) << "a short name may be any file's";
    EXPECT_TRUE(Tarn::Windows::Paths::MayRunFile(L"C:\\x\\vantle.exe", file))
        << "a name listed with a folder";
    EXPECT_FALSE(Tarn::Windows::Paths::MayRunFile(L"explorer.exe", file));
    EXPECT_FALSE(Tarn::Windows::Paths::MayRunFile(L"Vantle.exe.bak", file));
    EXPECT_FALSE(Tarn::Windows::Paths::MayRunFile(L"", file));
}

} // namespace
