/*
 * Builds each simulated peer's shared files for the row-memory benchmarks. ShapedFiles makes
 * FilesPerPeer(shape) paths in one of three shapes, and PeersForFullList divides the result list's
 * row limit by the rows one peer's share gives. The Korean shape draws from a generator seeded by
 * the peer number, so a peer shares the same files on every call.
 */
#include "bench/rowshapes.h"

#include "search/resulttable.h"

#include <cstdint>
#include <random>
#include <string>

namespace velkan::bench {

namespace {

// Two CP949 bytes of a common Hangul syllable.
std::string KoreanWord(std::mt19937& random, int syllables)
{
    std::string word;
    for (int i = 0; i < syllables; ++i) {
        word += static_cast<char>(0xB0 + random() % 0x19);
        word += static_cast<char>(0xA1 + random() % 0x5E);
    }
    return word;
}

const char* const kExtensions[] = {".mp3", ".avi", ".jpg", ".txt"};

} // namespace

int FilesPerPeer(RowShape shape)
{
    return shape == RowShape::KoreanPaths ? 5000 : 10000;
}

std::string Padded(int value, int digits)
{
    std::string text = std::to_string(value);
    // Zeros fill up to digits and a longer number is kept whole: Padded(7, 3) gives "007",
    // Padded(1234, 3) gives "1234".
    return std::string(text.size() < static_cast<std::size_t>(digits) ? digits - text.size() : 0, '0') + text;
}

std::vector<localnet::SharedFile> ShapedFiles(RowShape shape, int peer)
{
    std::vector<localnet::SharedFile> files;
    files.reserve(static_cast<std::size_t>(FilesPerPeer(shape)));
    // A fixed seed per peer keeps the Korean paths the same from one call to the next.
    std::mt19937 random(static_cast<std::uint32_t>(peer) * 7919 + 1);
    std::string koreanFolder;
    for (int n = 0; n < FilesPerPeer(shape); ++n) {
        std::string path;
        const std::string extension = kExtensions[n % 4];
        switch (shape) {
        case RowShape::TwoRowsPerFile:
            path = "C:\\share" + Padded(peer, 3) + "\\folder" + Padded(n, 6) + "\\file " + Padded(n, 6) + extension;
            break;
        case RowShape::TwentyPerFolder:
            path = "C:\\share" + Padded(peer, 3) + "\\folder" + Padded(n / 20, 6) + "\\file " + Padded(n, 6) +
                   extension;
            break;
        case RowShape::KoreanPaths:
            // A new folder starts at every twentieth file, n = 0 included. It grows by random
            // segments until it reaches its drawn length of 60 to 99 bytes.
            if (n % 20 == 0) {
                koreanFolder = "C:\\" + KoreanWord(random, 3);
                const std::size_t length = 60 + random() % 40;
                while (koreanFolder.size() < length) {
                    koreanFolder += "\\" + KoreanWord(random, 2 + static_cast<int>(random() % 6));
                }
            }
            path = koreanFolder + "\\" + KoreanWord(random, 4 + static_cast<int>(random() % 20)) + " " +
                   Padded(n, 5) + extension;
            break;
        }
        files.push_back({.path = std::move(path),
                         .date = "2004-01-" + Padded(10 + n % 18, 2) + " 10:" + Padded(10 + n % 50, 2),
                         .size = 1000 + static_cast<std::int64_t>(n) * 4099,
                         .flags = 0,
                         .extra = 0});
    }
    return files;
}

int PeersForFullList(RowShape shape)
{
    const int files = FilesPerPeer(shape);
    // Each file in its own folder gives a folder row and a file row, so 10000 files make 20000
    // rows. Twenty files to a folder give 10000 + 500 = 10500 rows, and the Korean shape gives
    // 5000 + 250.
    const int rowsPerPeer = shape == RowShape::TwoRowsPerFile ? 2 * files : files + files / 20;
    // The extra peer lets the rows pass the limit, so the list is cut at it.
    return search::ResultTable::kDefaultRowLimit / rowsPerPeer + 1;
}

} // namespace velkan::bench
