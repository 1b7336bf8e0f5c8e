/*
 * Keeps two image lists, of 16 and 32 pixels, that share one index per picture, and a map from key
 * to that index. The constructor first adds the folder pictures from a resource strip, doubled for
 * the large list, under the keys ORG_0 upward. After that, each unseen extension key gets the next
 * index and one shell icon in each list. The indexes stay matched only while every new entry adds
 * exactly one picture to each list.
 */
#include "windows/panel/fileicons.h"

#include "search/extensionkey.h"
#include "search/panelfacts.h"
#include "windows/panel/widetext.h"

#include <shellapi.h>

namespace velkan::windows {

namespace {

// The strip is cut into pictures of the small list's width, and doubling makes them the large
// list's width.
constexpr int kSmall = 16;
constexpr int kLarge = 32;

// The colour of the strip's first pixel of pixel data stands for "no picture here".
COLORREF MaskColourOf(HBITMAP strip)
{
    // GetObjectW fills the whole DIBSECTION only for a DIB section; anything else, or a depth
    // other than 24 bits, falls back to magenta.
    DIBSECTION section{};
    if (::GetObjectW(strip, sizeof section, &section) != sizeof section ||
        section.dsBm.bmBits == nullptr || section.dsBm.bmBitsPixel != 24) {
        return RGB(255, 0, 255);
    }
    const auto* pixel = static_cast<const BYTE*>(section.dsBm.bmBits);
    // 24-bit DIB pixels are stored blue, green, red, hence the reversed bytes.
    return RGB(pixel[2], pixel[1], pixel[0]);
}

// The strip at twice its size, for the large list.
HBITMAP Doubled(HBITMAP strip, SIZE size)
{
    HDC screen = ::GetDC(nullptr);
    HBITMAP doubled = ::CreateCompatibleBitmap(screen, size.cx * 2, size.cy * 2);
    HDC from = ::CreateCompatibleDC(screen);
    HDC to = ::CreateCompatibleDC(screen);
    // Both bitmaps are selected back out before their DCs are deleted, which leaves the doubled
    // one free for ImageList_AddMasked. For example, a 128 by 16 strip becomes 256 by 32.
    HGDIOBJ fromBefore = ::SelectObject(from, strip);
    HGDIOBJ toBefore = ::SelectObject(to, doubled);
    ::StretchBlt(to, 0, 0, size.cx * 2, size.cy * 2, from, 0, 0, size.cx, size.cy, SRCCOPY);
    ::SelectObject(from, fromBefore);
    ::SelectObject(to, toBefore);
    ::DeleteDC(from);
    ::DeleteDC(to);
    ::ReleaseDC(nullptr, screen);
    return doubled;
}

HICON ShellIcon(const std::wstring& key, UINT size)
{
    SHFILEINFOW info{};
    // The key itself, as an ordinary file that need not exist: the shell answers by extension.
    if (::SHGetFileInfoW(key.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                         SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | size) == 0) {
        return nullptr;
    }
    return info.hIcon;
}

} // namespace

FileIcons::FileIcons(HINSTANCE resources)
    : m_small(::ImageList_Create(kSmall, kSmall, ILC_COLOR32 | ILC_MASK, 1, 1)),
      m_large(::ImageList_Create(kLarge, kLarge, ILC_COLOR32 | ILC_MASK, 1, 1))
{
    AddFolderPictures(resources);
}

FileIcons::~FileIcons()
{
    ::ImageList_Destroy(m_small);
    ::ImageList_Destroy(m_large);
}

void FileIcons::AddFolderPictures(HINSTANCE resources)
{
    auto* strip = static_cast<HBITMAP>(
        ::LoadImageW(resources, MAKEINTRESOURCEW(search::kFolderPictures), IMAGE_BITMAP, 0, 0,
                     LR_CREATEDIBSECTION | LR_DEFAULTSIZE));
    BITMAP description{};
    if (strip == nullptr || ::GetObjectW(strip, sizeof description, &description) == 0) {
        if (strip != nullptr) {
            ::DeleteObject(strip);
        }
        return; // no folder pictures: the file icons start at 0
    }
    const COLORREF mask = MaskColourOf(strip);
    ::ImageList_AddMasked(m_small, strip, mask);
    HBITMAP doubled = Doubled(strip, {description.bmWidth, description.bmHeight});
    ::ImageList_AddMasked(m_large, doubled, mask);
    ::DeleteObject(doubled);
    ::DeleteObject(strip);
    // The lists keep their own copies, so both bitmaps are already gone here. The small list's
    // count decides the keys: a strip of eight pictures gives ORG_0 to ORG_7.
    const int count = ::ImageList_GetImageCount(m_small);
    for (int n = 0; n < count; ++n) {
        m_entries.emplace("ORG_" + std::to_string(n), n);
    }
}

int FileIcons::IndexOfKey(std::string_view key) const
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? -1 : found->second;
}

int FileIcons::ImageIndexFor(std::string_view path)
{
    const std::string_view key = search::ExtensionKey(path);
    if (const int known = IndexOfKey(key); known >= 0) {
        return known;
    }
    // With eight folder pictures, the first new key gets 8 and the next 9; a repeated key returns
    // its index without asking the shell again.
    const int index = EntryCount();
    m_entries.emplace(std::string(key), index);
    AddShellIcons(WideFromCp949(key));
    return index;
}

// Exactly one picture per list, whatever the shell says, so that later indexes keep pointing at
// their own pictures.
void FileIcons::AddShellIcons(const std::wstring& key)
{
    for (const auto& [list, size] :
         {std::pair{m_small, SHGFI_SMALLICON}, std::pair{m_large, SHGFI_LARGEICON}}) {
        // Each icon is appended (ReplaceIcon at -1), which copies it, so it is destroyed straight
        // after.
        HICON icon = ShellIcon(key, size);
        if (icon == nullptr) {
            icon = ShellIcon(L"", size);
        }
        if (icon == nullptr) {
            // CopyIcon gives an icon of its own, because the system's shared icon must not reach
            // the DestroyIcon below.
            icon = ::CopyIcon(::LoadIconW(nullptr, MAKEINTRESOURCEW(32512))); // IDI_APPLICATION
        }
        ::ImageList_ReplaceIcon(list, -1, icon);
        ::DestroyIcon(icon);
    }
}

} // namespace velkan::windows
