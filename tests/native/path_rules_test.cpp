#include "Tarn.Windows.Paths.Rules.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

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

namespace {

// The drives of a made-up machine: C: fixed, E: removable (as GetDriveTypeW would say);
// N: a mapped share, D: a CD, every other letter unknown.
bool LocalDrive(const std::wstring& root) {
    return root == L"C:\\" || root == L"c:\\" || root == L"E:\\";
}

struct ImageCase {
    const char* name;
    std::wstring_view image;
    bool opened;
};

constexpr std::array<ImageCase, 19> ImageCases{{
    {"FixedDrive", L"C:\\Program Files\\Vantle\\Vantle.exe", true},
    {"LowerCaseLetter", L"c:\\Program Files\\Vantle\\Vantle.exe", true},
    {"RemovableDrive", L"E:\\Vantle.exe", true},
    {"VerbatimDrivePath", L"\\\\?\\C:\\Program Files\\Vantle\\Vantle.exe", true},
    {"ForwardSlash", L"C:/Vantle/Vantle.exe", true},
    {"Share", L"\\\\server\\share\\Vantle.exe", false},
    {"ShareWithForwardSlashes", L"//server/share/Vantle.exe", false},
    {"VerbatimShare", L"\\\\?\\UNC\\server\\share\\Vantle.exe", false},
    {"DeviceShare", L"\\\\.\\UNC\\server\\share\\Vantle.exe", false},
    {"WebDavOverTls", L"\\\\server@SSL\\DavWWWRoot\\Vantle.exe", false},
    {"WebDavOnAPort", L"\\\\server@8080\\DavWWWRoot\\Vantle.exe", false},
    {"Url", L"http://server/Vantle.exe", false},
    {"MappedShare", L"N:\\Vantle.exe", false},
    {"CdRom", L"D:\\Vantle.exe", false},
    {"VerbatimMappedShare", L"\\\\?\\N:\\Vantle.exe", false},
    {"VolumeGuid", L"\\\\?\\Volume{0b1e}\\Vantle.exe", false},
    {"DriveRelative", L"C:Vantle.exe", false},
    {"BareName", L"Vantle.exe", false},
    {"Empty", L"", false},
}};

TEST(Paths, AnImageIsOpenedOnlyOnAFixedOrRemovableDriveOfThisMachine) {
    for (const ImageCase& c : ImageCases)
        EXPECT_EQ(Tarn::Windows::Paths::MayOpenImageAt(c.image, LocalDrive), c.opened) << c.name;
}

TEST(Paths, TheDriveIsAskedAboutOnlyForADriveLetterPath) {
    std::vector<std::wstring> asked;
    const auto recording = [&](const std::wstring& root) {
        asked.push_back(root);
        return true;
    };
    EXPECT_FALSE(Tarn::Windows::Paths::MayOpenImageAt(L"\\\\server\\share\\Vantle.exe", recording));
    EXPECT_FALSE(Tarn::Windows::Paths::MayOpenImageAt(L"\\\\?\\UNC\\server\\share\\Vantle.exe", recording));
    EXPECT_TRUE(asked.empty()) << "a share's path needs no question";
    EXPECT_TRUE(Tarn::Windows::Paths::MayOpenImageAt(L"\\\\?\\C:\\x\\Vantle.exe", recording));
    EXPECT_EQ(asked, std::vector<std::wstring>{L"C:\\"}) << "the root as GetDriveTypeW takes it";
    EXPECT_FALSE(Tarn::Windows::Paths::MayOpenImageAt(L"C:\\Vantle.exe", nullptr))
        << "no way to ask: not opened";
}

} // namespace

TEST(SamePath, IgnoresCaseOnly) {
    EXPECT_TRUE(Tarn::Windows::Paths::SamePath(L"C:\\Program Files\\Vantle\\Vantle.exe",
                                               L"c:\\PROGRAM FILES\\vantle\\VANTLE.EXE"));
    EXPECT_FALSE(
        Tarn::Windows::Paths::SamePath(L"C:\\Program Files\\Vantle\\Vantle.exe", L"C:\\Tools\\Vantle.exe"));
    EXPECT_FALSE(Tarn::Windows::Paths::SamePath(L"C:\\Vantle.exe", L"C:\\Vantle.exe2"));
}
