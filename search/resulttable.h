#pragma once

#include "search/resultrow.h"
#include "search/resultstore.h"
#include "search/searchresult.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace velkan::search {

// What the list drawn over a table is told. Each change comes as a pair: the first call before
// the rows move, the second once they have.
class ResultTableObserver {
public:
    // Rows first..last (inclusive) are about to be appended.
    virtual void RowsAboutToBeAppended(int first, int last) = 0;
    virtual void RowsAppended() = 0;
    // Every row is about to go.
    virtual void AboutToReset() = 0;
    virtual void Reset() = 0;
    virtual void AboutToReorder() = 0;
    // Row i is the one that was row order[i].
    virtual void Reordered(std::span<const std::uint32_t> order) = 0;

protected:
    ~ResultTableObserver() = default;
};

// The rows of the results list, with the records of the current search they point at. Rows
// arrive in batches (one reply line at a time), so a list lays out once per batch, never per
// row. Lists of any toolkit draw from it without a copy.
class ResultTable {
public:
    // A full list takes about 100 MB (README.md gives the measured figures); a network that
    // finds more cannot take the host's memory with it.
    static constexpr int kDefaultRowLimit = 1'000'000;

    ResultTable();
    ~ResultTable();
    ResultTable(const ResultTable&) = delete;
    ResultTable& operator=(const ResultTable&) = delete;

    // The one list told of every change; none when null.
    void SetObserver(ResultTableObserver* observer) { m_observer = observer; }

    // Takes a record into the current search; rows may then point at it.
    const SearchResult* AddRecord(const SearchResult::Fields& fields);
    // Appends the rows that fit under the row limit. Callers that must keep a folder row with
    // its file row ask HasRoomFor first.
    void AppendRows(const std::vector<ResultRow>& rows);
    // Drops every row and every record.
    void Clear();
    // Orders the rows by CompareResults; rows with equal keys keep their order, so a folder row
    // stays just before its file row. Any other column than the five leaves the order alone.
    void Sort(int column, bool ascending);

    // The most rows the list holds; a seam for tests.
    void SetRowLimit(int rows) { m_rowLimit = rows < 0 ? 0 : rows; }
    [[nodiscard]] int RowLimit() const { return m_rowLimit; }
    // Whether this many rows more than the list holds now still fit.
    [[nodiscard]] bool HasRoomFor(std::size_t rows) const { return rows <= RoomLeft(); }

    [[nodiscard]] int RowCount() const { return static_cast<int>(m_rows.size()); }
    [[nodiscard]] const ResultRow& Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    [[nodiscard]] std::size_t RecordCount() const { return m_records.Count(); }
    // A column's text for a row, in CP949 (the speed column has none).
    [[nodiscard]] std::string CellText(int row, int column) const;
    // Counts the orders the rows were in: every sort and every clear makes a new one, so a row
    // number is good only with the generation it was read in.
    [[nodiscard]] std::uint32_t OrderGeneration() const { return m_orderGeneration; }

private:
    [[nodiscard]] std::size_t RoomLeft() const
    {
        const auto limit = static_cast<std::size_t>(m_rowLimit);
        return m_rows.size() < limit ? limit - m_rows.size() : 0;
    }

    // The rows reserved at once; a larger row limit lets the list grow beyond by doubling.
    static constexpr std::size_t kReservedRows = kDefaultRowLimit;

    // Frees what a cleared list held, on a thread of its own when there is much of it.
    void Release(std::vector<ResultRow> rows, ResultStore records);

    ResultStore m_records;
    std::vector<ResultRow> m_rows;
    int m_rowLimit = kDefaultRowLimit;
    std::uint32_t m_orderGeneration = 0;
    ResultTableObserver* m_observer = nullptr;
    std::thread m_releasing; // the last clear's memory going back
};

} // namespace velkan::search
