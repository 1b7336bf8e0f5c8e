// The module's resources as the system reads them: the type names of the string table, the
// version record and the toolbox picture, against the facts and the project's version.

#include "tests/windowsmodule/moduleundertest.h"
#include "velkanfilesearch/controlfacts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace facts = velkan::facts;

// Each byte becomes one wide character, so only ASCII text comes through unchanged.
std::wstring Widen(const char* text)
{
    return std::wstring(text, text + std::strlen(text));
}

class ModuleResourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Loaded as data, so none of the module's code runs. m_path was set when the fixture was
        // made and is empty when VELKAN_MODULE is unset, in which case loading fails here.
        m_module = LoadLibraryExW(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr) << "cannot read the module's resources";
    }
    void TearDown() override
    {
        if (m_module != nullptr) {
            FreeLibrary(m_module);
        }
    }

    const std::wstring m_path = velkan::test::ModuleUnderTestPath();
    HMODULE m_module = nullptr;
};

TEST_F(ModuleResourcesTest, StringsOneAndTwoAreTheTypeNames)
{
    const std::pair<UINT, const char*> cases[] = {{1, facts::kControlTypeName}, {2, facts::kPropPageTypeName}};
    for (const auto& [id, expected] : cases) {
        const wchar_t* text = nullptr;
        // A buffer size of 0 makes LoadStringW return a read-only pointer into the resource along
        // with the string's length. That text is not null-terminated, hence the length passed to
        // the constructor.
        const int length = LoadStringW(m_module, id, reinterpret_cast<LPWSTR>(&text), 0);
        EXPECT_EQ(std::wstring(text, static_cast<std::size_t>(length)), Widen(expected)) << "string " << id;
    }
}

TEST_F(ModuleResourcesTest, VersionRecordHoldsTheProjectVersionAndTheModuleStrings)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(m_path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> record(size);
    ASSERT_TRUE(GetFileVersionInfoW(m_path.c_str(), 0, size, record.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Major in the upper 16 bits of the high word and minor in the lower; patch in the upper 16
    // bits of the low word with the fourth part 0, matching the trailing ", 0" of the text form
    // below.
    const DWORD high = VELKAN_VERSION_MAJOR << 16 | VELKAN_VERSION_MINOR;
    const DWORD low = VELKAN_VERSION_PATCH << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    // 4 bytes is exactly one language and code page pair.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], facts::kVersionLanguage);
    EXPECT_EQ(translation[1], facts::kVersionCodePage);

    const std::wstring versionText = std::to_wstring(VELKAN_VERSION_MAJOR) + L", " +
                                     std::to_wstring(VELKAN_VERSION_MINOR) + L", " +
                                     std::to_wstring(VELKAN_VERSION_PATCH) + L", 0";
    const std::pair<const wchar_t*, std::wstring> strings[] = {
        {L"FileVersion", versionText},
        {L"ProductVersion", versionText},
        {L"FileDescription", Widen(facts::kModuleDescription)},
        {L"ProductName", Widen(facts::kModuleDescription)},
        {L"InternalName", Widen(facts::kModuleInternalName)},
        {L"OriginalFilename", Widen(facts::kModuleFileName)},
    };
    // Eight hex digits and the terminator.
    wchar_t block[9];
    swprintf(block, 9, L"%04x%04x", facts::kVersionLanguage, facts::kVersionCodePage);
    // Pins the facts' pair to this block name, which every query below is built on.
    EXPECT_EQ(std::wstring(block), L"040904b0");
    for (const auto& [name, expected] : strings) {
        const std::wstring query = L"\\StringFileInfo\\" + std::wstring(block) + L"\\" + name;
        // Points into record, so it needs no freeing and is valid only while record lives.
        wchar_t* value = nullptr;
        ASSERT_TRUE(VerQueryValueW(record.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
            << "no " << std::string(query.begin(), query.end());
        EXPECT_EQ(std::wstring(value), expected) << std::string(query.begin(), query.end());
    }
}

TEST_F(ModuleResourcesTest, ToolboxPictureIsSixteenByFifteenInSixteenColours)
{
    // 2 is RT_BITMAP, written as a number.
    HRSRC found = FindResourceW(m_module, MAKEINTRESOURCEW(facts::kToolboxBitmap), MAKEINTRESOURCEW(2) /* RT_BITMAP */);
    ASSERT_NE(found, nullptr);
    // Checked first, so the header fields can be read without running past the resource.
    ASSERT_GE(SizeofResource(m_module, found), sizeof(BITMAPINFOHEADER));
    // A bitmap resource starts at its info header, with no file header before it.
    const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(m_module, found)));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, 16);
    EXPECT_EQ(header->biHeight, 15);
    EXPECT_EQ(header->biBitCount, 4);
    EXPECT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
    // A palette of 16 entries and 15 rows of 8 bytes (16 pixels of 4 bits, already a multiple of 4).
    EXPECT_EQ(SizeofResource(m_module, found), sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD) + 15 * 8);
}

} // namespace
