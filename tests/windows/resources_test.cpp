// The built Vantle.exe carries its manifest, version resource and icon group.
#include "Tarn.Handles.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::wstring ExePath = TestSupport::BuildFolder() + L"\\Vantle.exe";

using Module = Tarn::UniqueHandle<HMODULE, FreeLibrary>;

Module LoadAsData() {
    return Module(
        LoadLibraryExW(ExePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

std::string_view Resource(HMODULE module, const wchar_t* name, const wchar_t* type) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    const void* data = LockResource(LoadResource(module, found));
    return {static_cast<const char*>(data), SizeofResource(module, found)};
}

TEST(Manifest, AsksForElevationPerMonitorDpiAndCommonControls6) {
    Module exe = LoadAsData();
    ASSERT_TRUE(exe) << "cannot open Vantle.exe";
    const std::string manifest(Resource(exe.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)));
    ASSERT_FALSE(manifest.empty());
    for (const char* expected :
         {R"(level="requireAdministrator")", R"(uiAccess="false")", ">PerMonitorV2<", ">true/pm<",
          R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
          R"(publicKeyToken="6595b64144ccf1df")", R"(language="*")", "{e2011457-1546-43c5-a5fe-008deee3d3f0}",
          "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
          "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        EXPECT_NE(manifest.find(expected), std::string::npos) << expected;
    }
}

class VersionResource : public testing::Test {
protected:
    void SetUp() override {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(ExePath.c_str(), &ignored);
        ASSERT_GT(size, 0u);
        data_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(ExePath.c_str(), 0, size, data_.data()));
    }
    template <typename T> const T* Query(const wchar_t* path) {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data_.data(), path, &value, &length) || length == 0)
            return nullptr;
        return static_cast<const T*>(value);
    }
    std::vector<char> data_;
};

TEST_F(VersionResource, FixedPart) {
    const auto* fixed = Query<VS_FIXEDFILEINFO>(L"\\");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionResource, StringTableAndTranslation) {
    const auto* translation = Query<WORD>(L"\\VarFileInfo\\Translation");
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04E4);
    struct Entry {
        const wchar_t* name;
        const wchar_t* value;
    };
    for (const Entry& e : {Entry{L"FileDescription", L"Vantle"}, Entry{L"ProductName", L"Vantle"},
                           Entry{L"FileVersion", L"1.0.0.0"}, Entry{L"ProductVersion", L"1.0.0.0"}}) {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + e.name;
        const auto* value = Query<wchar_t>(path.c_str());
        ASSERT_NE(value, nullptr) << "missing " << testing::PrintToString(std::wstring(e.name));
        EXPECT_STREQ(value, e.value);
    }
}

#pragma pack(push, 2)
struct GroupIconHeader {
    WORD reserved, type, count;
};
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(IconGroup, AnImageOf32BitsForEverySmallIconScaleWithThe256PixelOneAsPng) {
    Module exe = LoadAsData();
    ASSERT_TRUE(exe);
    const std::string_view group = Resource(exe.get(), L"MAINICON", MAKEINTRESOURCEW(14));
    ASSERT_GE(group.size(), sizeof(GroupIconHeader));
    GroupIconHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    ASSERT_EQ(header.type, 1);
    constexpr std::array<int, 8> sizes{256, 64, 48, 40, 32, 24, 20, 16};
    ASSERT_EQ(header.count, sizes.size());
    ASSERT_EQ(group.size(), sizeof header + sizes.size() * sizeof(GroupIconEntry));
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        GroupIconEntry entry;
        std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
        const int size = sizes[i];
        SCOPED_TRACE("image of " + std::to_string(size) + " pixels");
        EXPECT_EQ(entry.width, size == 256 ? 0 : size);
        EXPECT_EQ(entry.height, size == 256 ? 0 : size);
        EXPECT_EQ(entry.bitCount, 32);
        const std::string_view image = Resource(exe.get(), MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3));
        ASSERT_EQ(image.size(), entry.bytes);
        if (size == 256) {
            EXPECT_EQ(image.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
            continue;
        }
        BITMAPINFOHEADER bitmap;
        ASSERT_GE(image.size(), sizeof bitmap);
        std::memcpy(&bitmap, image.data(), sizeof bitmap);
        EXPECT_EQ(bitmap.biSize, sizeof bitmap);
        EXPECT_EQ(bitmap.biWidth, size);
        EXPECT_EQ(bitmap.biHeight, 2 * size) << "colour and mask";
        EXPECT_EQ(bitmap.biBitCount, 32);
        EXPECT_EQ(bitmap.biCompression, static_cast<DWORD>(BI_RGB));
    }
}

} // namespace
