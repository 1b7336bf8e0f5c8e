#include "search/resulttable.h"

#include "channel/cp949convert.h"
#include "search/compareresults.h"
#include "search/resultorder.h"
#include "search/resulttexts.h"
#include "search/sidebyside.h"
#include "search/sortmemory.h"

#include <algorithm>
#include <system_error>

namespace velkan::search {

ResultTable::ResultTable() = default;

ResultTable::~ResultTable()
{
    if (m_releasing.joinable()) {
        m_releasing.join();
    }
}

const SearchResult* ResultTable::AddRecord(const SearchResult::Fields& fields)
{
    return m_records.Add(fields);
}

void ResultTable::AppendRows(const std::vector<ResultRow>& rows)
{
    const std::size_t count = std::min(rows.size(), RoomLeft());
    if (count == 0) {
        return;
    }
    // Room for a full list at once: a list that grows by doubling copies all its rows in one
    // handler and may hold twice their memory. The pages not yet written take none.
    const std::size_t full = std::min(static_cast<std::size_t>(m_rowLimit), kReservedRows);
    if (m_rows.capacity() < m_rows.size() + count && m_rows.size() + count <= full) {
        m_rows.reserve(full);
    }
    const int first = RowCount();
    if (m_observer) {
        m_observer->RowsAboutToBeAppended(first, first + static_cast<int>(count) - 1);
    }
    m_rows.insert(m_rows.end(), rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count));
    if (m_observer) {
        m_observer->RowsAppended();
    }
}

void ResultTable::Clear()
{
    if (m_observer) {
        m_observer->AboutToReset();
    }
    // Give the memory back: a finished search may have held a million rows. The records go
    // with their few large blocks.
    std::vector<ResultRow> rows;
    ResultStore records;
    m_rows.swap(rows);
    std::swap(m_records, records);
    ++m_orderGeneration;
    if (m_observer) {
        m_observer->Reset();
    }
    Release(std::move(rows), std::move(records));
}

void ResultTable::Release(std::vector<ResultRow> rows, ResultStore records)
{
    // The kernel takes a full list's hundred megabytes back in some ten milliseconds or more,
    // too long for the handler that starts a new search; a small list goes at once.
    constexpr std::size_t kReleasedAside = 65536;
    if (rows.size() < kReleasedAside) {
        return;
    }
    if (m_releasing.joinable()) {
        m_releasing.join(); // the clear before: long done by now
    }
    try {
        m_releasing = std::thread([rows = std::move(rows), records = std::move(records)]() mutable {
            rows = {};
            records = ResultStore();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the memory goes back here, when the arguments do.
    }
}

void ResultTable::Sort(int column, bool ascending)
{
    if (column < 0 || column >= kResultColumnCount) {
        return; // every other column compares equal: the order stays
    }
    const SortBuffer<std::uint32_t> order = ResultOrder(m_rows, column, ascending);
    if (m_observer) {
        m_observer->AboutToReorder();
    }
    // The rows are put in order where they are: a new list of them would take fresh pages.
    const SortBuffer<ResultRow> previous(m_rows.size());
    std::copy(m_rows.begin(), m_rows.end(), previous.begin());
    InTwoHalves(order.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            m_rows[i] = previous[order[i]];
        }
    });
    ++m_orderGeneration;
    if (m_observer) {
        m_observer->Reordered({order.begin(), order.size()});
    }
}

std::string ResultTable::CellText(int row, int column) const
{
    const ResultRow& line = Row(row);
    const SearchResult& record = *line.record;
    const bool folder = line.kind == ResultRow::Kind::Folder;
    switch (column) {
    case NickColumn:
        return std::string(record.nick());
    case NameColumn:
        return std::string(folder ? FolderOf(record.path()) : FileNameOf(record.path()));
    case SizeColumn: {
        static const std::string kFolderText = cp949::FromUtf8("[폴더]");
        return folder ? kFolderText : SizeText(record.size);
    }
    case DateColumn:
        return folder ? std::string() : std::string(DateColumnText(record.date()));
    default:
        return {};
    }
}

} // namespace velkan::search
