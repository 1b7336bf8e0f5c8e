#include "search/compareresults.h"
#include "search/resulttable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <ostream>
#include <random>

using namespace velkan::search;

namespace {

SearchResult Record(std::string_view nick, std::string_view path, std::int64_t size,
                    std::string_view date = "2004-01-02", int speed = 0)
{
    return SearchResult({.nick = nick, .path = path, .date = date, .size = size, .speed = speed});
}

TEST(CompareResults, KeysAndDirections)
{
    const SearchResult a = Record("a", "C:\\x", 5, "2004", 40);
    const SearchResult b = Record("b", "C:\\y", 7, "2003", 40);
    const SearchResult high = Record("\xC7\xD1", "C:\\x\\longer", 5, "2004", 90);
    struct Case {
        const SearchResult* left;
        const SearchResult* right;
        int column;
        bool ascending;
        int expected;
    };
    const Case cases[] = {
        {&a, &b, NickColumn, true, -1},       {&a, &b, NickColumn, false, 1},
        {&b, &high, NickColumn, true, -1},    // bytes compare unsigned: 0xC7 after "b"
        {&a, &high, NameColumn, true, -1},    // a prefix comes first
        {&a, &a, NameColumn, true, 0},        {&a, &b, DateColumn, true, 1},
        {&a, &b, SizeColumn, true, -1},       {&a, &b, SizeColumn, false, 1},
        {&a, &high, SizeColumn, true, 1},     {&high, &a, SizeColumn, true, 1},   // equal: +1
        {&a, &high, SizeColumn, false, 1},    {&high, &a, SizeColumn, false, 1},
        {&a, &b, SpeedColumn, true, 1},       {&b, &a, SpeedColumn, false, 1},    // equal: +1
        {&a, &high, SpeedColumn, false, 1},   {&high, &a, SpeedColumn, false, -1},
        {&a, &b, 7, true, 0},
        {nullptr, &b, NickColumn, true, -1},  {&a, nullptr, NickColumn, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareResults(c.left, c.right, c.column, c.ascending), c.expected)
            << c.column << " " << c.ascending;
    }
}

class ResultTableTest : public ::testing::Test {
protected:
    // Each record gets a folder row and a file row, as replies do.
    void Fill(int records, unsigned seed)
    {
        std::mt19937 random(seed);
        std::vector<ResultRow> rows;
        for (int i = 0; i < records; ++i) {
            const std::string nick = "n" + std::to_string(random() % 7);
            const std::string path = "C:\\" + std::to_string(random() % 13) + "\\f" + std::to_string(i);
            const SearchResult* record = m_table.AddRecord(
                {.nick = nick, .path = path, .date = "2004-0" + std::to_string(random() % 9),
                 .size = static_cast<std::int64_t>(random() % 5) - 2,
                 .speed = static_cast<int>(random() % 4) * 60});
            rows.push_back({record, 1, ResultRow::Kind::Folder});
            rows.push_back({record, 8, ResultRow::Kind::File});
        }
        m_table.AppendRows(rows);
    }

    ResultTable m_table;
};

TEST_F(ResultTableTest, SortingFollowsCompareResultsAndKeepsTiesInOrder)
{
    Fill(300, 3);
    for (int column = 0; column < kResultColumnCount; ++column) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(std::to_string(column) + (ascending ? " ascending" : " descending"));
            m_table.Sort(column, ascending);
            for (int row = 1; row < m_table.RowCount(); ++row) {
                const ResultRow& before = m_table.Row(row - 1);
                const ResultRow& after = m_table.Row(row);
                // The later row must never belong strictly before the earlier one.
                ASSERT_FALSE(CompareResults(after.record, before.record, column, ascending) < 0 &&
                             CompareResults(before.record, after.record, column, ascending) > 0)
                    << "row " << row;
                // Rows that tie on the key keep the order they had; a record's folder row stays
                // just before its file row.
                if (before.record == after.record) {
                    EXPECT_EQ(before.kind, ResultRow::Kind::Folder);
                    EXPECT_EQ(after.kind, ResultRow::Kind::File);
                }
            }
        }
    }
}

struct SortCase {
    std::string start;
    int records;

    friend void PrintTo(const SortCase& sample, std::ostream* out)
    {
        *out << sample.records << " records starting \"" << sample.start << '"';
    }
};

// Rows whose keys tie often: few nicknames, dates and speeds, sizes from a handful of values
// including both ends of the range; each record has a file row and often a folder row. The
// parameter gives what starts every nickname and path (every date starts with "2004-0" anyway)
// and how many records there are: enough of them and the sort runs on two threads.
class SortOrderTest : public ::testing::TestWithParam<SortCase> {
protected:
    void SetUp() override
    {
        constexpr std::int64_t kSizes[] = {std::numeric_limits<std::int64_t>::min(), -1, 0, 1, 1023,
                                           5'000'000'000, std::numeric_limits<std::int64_t>::max()};
        constexpr std::int32_t kSpeeds[] = {std::numeric_limits<std::int32_t>::min(), -5, 0, 41, 42,
                                            10000, std::numeric_limits<std::int32_t>::max()};
        // Texts around sixteen bytes that share their start, and zero bytes at the end.
        const std::string kPaths[] = {
            "0123456789abcdef", "0123456789abcdeg", "0123456789abcdef0", "0123456789abcdef\x80",
            "0123456789abcde", std::string("0123456789abcdef\0", 17), std::string("ab\0", 3),
            std::string("ab\0\0", 4), "ab", std::string("ab\0\x01", 4),
            "0123456789abcdef0123456789", "0123456789abcdef0123456788",
        };
        std::mt19937 random(17);
        std::vector<ResultRow> rows;
        const std::string& start = GetParam().start;
        for (int i = 0; i < GetParam().records; ++i) {
            const std::string nick = start + (random() % 2 ? "n" + std::to_string(random() % 5) : "\xC7\xD1");
            const std::string path = start + (random() % 2 ? kPaths[random() % std::size(kPaths)]
                                                   : "C:\\" + std::to_string(random() % 30) + (random() % 3 ? "" : "\xB0\xA1"));
            const SearchResult* record = m_table.AddRecord(
                {.nick = nick, .path = path, .date = "2004-0" + std::to_string(random() % 4),
                 .size = kSizes[random() % std::size(kSizes)], .speed = kSpeeds[random() % std::size(kSpeeds)]});
            if (random() % 2) {
                rows.push_back({record, 1, ResultRow::Kind::Folder});
            }
            rows.push_back({record, 8, ResultRow::Kind::File});
        }
        m_table.AppendRows(rows);
    }

    std::vector<ResultRow> Rows() const
    {
        std::vector<ResultRow> rows;
        for (int row = 0; row < m_table.RowCount(); ++row) {
            rows.push_back(m_table.Row(row));
        }
        return rows;
    }

    ResultTable m_table;
};

// What std::stable_sort gives with the column's key, the plain way.
std::vector<ResultRow> StableOrder(std::vector<ResultRow> rows, int column, bool ascending)
{
    const auto before = [&](const ResultRow& a, const ResultRow& b) {
        const SearchResult& x = ascending ? *a.record : *b.record;
        const SearchResult& y = ascending ? *b.record : *a.record;
        switch (column) {
        case NickColumn: return x.nick() < y.nick();
        case NameColumn: return x.path() < y.path();
        case DateColumn: return x.date() < y.date();
        case SizeColumn: return x.size < y.size;
        default: return x.speed < y.speed;
        }
    };
    std::stable_sort(rows.begin(), rows.end(), before);
    return rows;
}

TEST_P(SortOrderTest, EveryColumnSortsStablyFromWhateverOrderItFinds)
{
    // Each sort starts from the order the one before left, so ties must keep exactly that order.
    const std::pair<int, bool> clicks[] = {
        {SizeColumn, true}, {SpeedColumn, false}, {NickColumn, true},  {SizeColumn, false},
        {DateColumn, true}, {SpeedColumn, true},  {NameColumn, false}, {NickColumn, false},
        {DateColumn, false}, {NameColumn, true},
    };
    for (const auto& [column, ascending] : clicks) {
        SCOPED_TRACE(std::to_string(column) + (ascending ? " ascending" : " descending"));
        const std::vector<ResultRow> expected = StableOrder(Rows(), column, ascending);
        m_table.Sort(column, ascending);
        const std::vector<ResultRow> sorted = Rows();
        ASSERT_EQ(sorted.size(), expected.size());
        for (std::size_t row = 0; row < sorted.size(); ++row) {
            ASSERT_EQ(sorted[row].record, expected[row].record) << "row " << row;
            ASSERT_EQ(sorted[row].kind, expected[row].kind) << "row " << row;
        }
    }
    // A column that is none of the five leaves the order alone.
    const std::vector<ResultRow> before = Rows();
    m_table.Sort(5, true);
    const std::vector<ResultRow> after = Rows();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin(), after.end(),
                           [](const ResultRow& a, const ResultRow& b) { return a.record == b.record && a.kind == b.kind; }));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutACommonStart, SortOrderTest,
                         ::testing::Values(SortCase{"", 3000}, SortCase{"C:\\share\\f\\", 3000},
                                           SortCase{"", 60'000}),
                         [](const ::testing::TestParamInfo<SortCase>& sample) {
                             return (sample.param.start.empty() ? "Records" : "CommonStartRecords") +
                                    std::to_string(sample.param.records);
                         });

TEST_F(ResultTableTest, RowLimitHoldsAndClearingMakesRoomAgain)
{
    m_table.SetRowLimit(5);
    EXPECT_TRUE(m_table.HasRoomFor(5));
    EXPECT_FALSE(m_table.HasRoomFor(6));
    Fill(2, 6); // four rows
    EXPECT_TRUE(m_table.HasRoomFor(1));
    EXPECT_FALSE(m_table.HasRoomFor(2));
    Fill(2, 7); // room for one of these four rows only
    EXPECT_EQ(m_table.RowCount(), 5);
    EXPECT_FALSE(m_table.HasRoomFor(1));
    // A limit lowered below what the list holds leaves no room and removes nothing.
    m_table.SetRowLimit(3);
    EXPECT_FALSE(m_table.HasRoomFor(1));
    EXPECT_EQ(m_table.RowCount(), 5);
    m_table.Clear();
    EXPECT_TRUE(m_table.HasRoomFor(3));
    EXPECT_FALSE(m_table.HasRoomFor(4));
    EXPECT_EQ(ResultTable().RowLimit(), 1'000'000);
}

// A row number read in one order means another row after a sort or a clear; appending keeps it.
TEST_F(ResultTableTest, EachSortAndEachClearMakesANewOrderGeneration)
{
    const std::uint32_t start = m_table.OrderGeneration();
    Fill(3, 8);
    EXPECT_EQ(m_table.OrderGeneration(), start);
    m_table.Sort(SizeColumn, true);
    EXPECT_EQ(m_table.OrderGeneration(), start + 1);
    m_table.Sort(7, true); // no such column: the order stays
    EXPECT_EQ(m_table.OrderGeneration(), start + 1);
    m_table.Clear();
    EXPECT_EQ(m_table.OrderGeneration(), start + 2);
}

// A list is empty once cleared, whether its memory goes back at once (a small list) or on a
// thread of its own (a large one), and the next search's rows and records are whole beside it,
// through clears one after another and a table destroyed just after its clear.
TEST_F(ResultTableTest, AClearedListIsEmptyAndTheNextOneWholeWhateverItsSize)
{
    for (const int records : {3, 40'000}) {
        SCOPED_TRACE(records);
        for (int search = 0; search < 3; ++search) {
            Fill(records, static_cast<unsigned>(search));
            m_table.Clear();
            EXPECT_EQ(m_table.RowCount(), 0);
            EXPECT_EQ(m_table.RecordCount(), 0U);
        }
        Fill(2, 9);
        ASSERT_EQ(m_table.RowCount(), 4);
        EXPECT_EQ(m_table.RecordCount(), 2U);
        EXPECT_TRUE(m_table.CellText(0, NameColumn).starts_with("C:\\"));
        EXPECT_EQ(m_table.CellText(1, NameColumn), "f0");
        EXPECT_EQ(m_table.CellText(3, NameColumn), "f1");
        m_table.Clear();
    }
    auto table = std::make_unique<ResultTable>();
    for (int i = 0; i < 70'000; ++i) {
        const SearchResult* record = table->AddRecord({.nick = "n", .path = "C:\\a\\f"});
        table->AppendRows({{record, 1, ResultRow::Kind::Folder}});
    }
    table->Clear();
    table.reset();
}

} // namespace
