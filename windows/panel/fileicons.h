#pragma once

#include "search/imageindexprovider.h"

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <string_view>

namespace velkan::windows {

// The results list's pictures in two sizes, one index for both: the eight folder pictures first
// ("ORG_0" to "ORG_7"), then the shell's icon of each file extension met, asked for once. Keys
// are told apart byte by byte: ".MP3" and ".mp3" are two entries. The lists are this object's;
// the list view only borrows them (LVS_SHAREIMAGELISTS).
class FileIcons final : public search::ImageIndexProvider {
public:
    // The folder pictures come from the module's resources; without them the lists start empty.
    explicit FileIcons(HINSTANCE resources);
    ~FileIcons() override;
    FileIcons(const FileIcons&) = delete;
    FileIcons& operator=(const FileIcons&) = delete;

    int ImageIndexFor(std::string_view path) override;
    int BuiltInImageIndex(int picture) override { return picture; }

    [[nodiscard]] HIMAGELIST Small() const { return m_small; }
    [[nodiscard]] HIMAGELIST Large() const { return m_large; }
    [[nodiscard]] int EntryCount() const { return static_cast<int>(m_entries.size()); }
    // The index entered under the key, or -1.
    [[nodiscard]] int IndexOfKey(std::string_view key) const;

private:
    void AddFolderPictures(HINSTANCE resources);
    void AddShellIcons(const std::wstring& key);

    HIMAGELIST m_small = nullptr;
    HIMAGELIST m_large = nullptr;
    std::map<std::string, int, std::less<>> m_entries;
};

} // namespace velkan::windows
