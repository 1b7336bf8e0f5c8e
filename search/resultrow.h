#pragma once

#include <cstdint>
#include <cstring>

namespace velkan::search {

class SearchResult;

// A record's address kept in four-byte alignment, so that a row holding one takes 12 bytes
// rather than 16. It reads as a plain pointer to the record.
class RecordPointer {
public:
    constexpr RecordPointer() = default;
    RecordPointer(const SearchResult* record) { std::memcpy(m_bytes, &record, sizeof record); }

    operator const SearchResult*() const
    {
        const SearchResult* record = nullptr;
        std::memcpy(&record, m_bytes, sizeof record);
        return record;
    }
    const SearchResult* operator->() const { return *this; }
    const SearchResult& operator*() const { return *static_cast<const SearchResult*>(*this); }

private:
    alignas(4) unsigned char m_bytes[sizeof(const SearchResult*)] = {};
};

// A list row: a folder row and the file row after it point at the same record. A million of
// them are held, so a row takes a pointer and one word (12 bytes on a 64-bit system): the picture
// index shares its word with the kind.
struct ResultRow {
    // As wide as the picture index, so that Windows' bit-field layout packs the two in one word too.
    enum class Kind : std::uint32_t { Folder, File };

    constexpr ResultRow() = default;
    // picture: -1 (none) or an index of the list's pictures, one per file type met: far fewer
    // than the 2^30 that 31 bits hold.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
    ResultRow(const SearchResult* row, std::int32_t picture, Kind rowKind) : record(row), image(picture), kind(rowKind)
    {
    }
#pragma GCC diagnostic pop

    RecordPointer record;
    std::int32_t image : 31 = -1;
    Kind kind : 1 = Kind::File;
};

static_assert(sizeof(ResultRow) == sizeof(RecordPointer) + sizeof(std::int32_t));

} // namespace velkan::search
