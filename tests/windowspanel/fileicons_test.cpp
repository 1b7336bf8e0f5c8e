#include "windows/panel/fileicons.h"

#include <gtest/gtest.h>

#include <string>

namespace velkan::test {

TEST(FileIconsTest, OnePictureInEachListPerExtensionAfterTheFolders)
{
    windows::FileIcons icons(::GetModuleHandleW(nullptr));
    ASSERT_EQ(icons.EntryCount(), 8);
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(icons.IndexOfKey("ORG_" + std::to_string(n)), n);
    }
    const struct {
        const char* path;
        int index;
    } lookups[] = {
        {"C:\\music\\song.mp3", 8},
        {"C:\\other\\tune.mp3", 8}, // a key met before: no new picture
        {"song.MP3", 9},            // no case folding
        {"readme", 10},             // no dot: the empty key
        {".profile", 10},           // only a leading dot: the empty key too
        {"old.files\\readme", 11},  // a dot in a folder counts when the name has none
        {"C:\\a\\b.txt", 12},
    };
    for (const auto& lookup : lookups) {
        EXPECT_EQ(icons.ImageIndexFor(lookup.path), lookup.index) << lookup.path;
    }
    EXPECT_EQ(icons.IndexOfKey(""), 10);
    EXPECT_EQ(icons.IndexOfKey(".files\\readme"), 11);
    // Both sizes hold exactly one picture per entry, so an index names the same picture in each.
    EXPECT_EQ(icons.EntryCount(), 13);
    EXPECT_EQ(::ImageList_GetImageCount(icons.Small()), 13);
    EXPECT_EQ(::ImageList_GetImageCount(icons.Large()), 13);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(::ImageList_GetIconSize(icons.Large(), &width, &height));
    EXPECT_EQ(width, 32);
    ASSERT_TRUE(::ImageList_GetIconSize(icons.Small(), &width, &height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(icons.BuiltInImageIndex(6), 6);
}

} // namespace velkan::test
