/*
 * Tests ResultModel, the Qt model over a ResultTable: rows appended to the table show up in the
 * model, while the QAbstractItemModelTester checks the model throughout. The tests cover how
 * batches arrive, whether sorting keeps a persistent index on its row, the texts and roles of each
 * cell, and the speed column's accessible text.
 */
#include "search/compareresults.h"
#include "search/resulttable.h"
#include "searchqt/resultmodel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <random>

using namespace velkan::search;
using velkan::searchqt::ResultModel;

namespace {

class ResultModelTest : public ::testing::Test {
protected:
    // Each record gets a folder row and a file row, as replies do.
    void Fill(int records, unsigned seed)
    {
        // A fixed seed gives the same records on every run: 7 nicks, 13 folders, sizes from -2 to
        // 2, and speeds of 0, 60, 120 or 180.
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
        // All of a Fill's rows go to the table in one AppendRows call, as one batch.
        m_table.AppendRows(rows);
    }

    // Members are built in declaration order: the model is built over the table, and the tester
    // over the model, so the tester is destroyed first.
    ResultTable m_table;
    ResultModel m_model{m_table};
    // Fatal reporting stops the test at the first broken model rule.
    QAbstractItemModelTester m_tester{&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ResultModelTest, RowsArriveInOneInsertionPerBatch)
{
    QSignalSpy inserted(&m_model, &QAbstractItemModel::rowsInserted);
    Fill(50, 1);
    Fill(3, 2);
    // An empty batch adds no insertion.
    m_table.AppendRows({});
    ASSERT_EQ(inserted.count(), 2);
    // The 50 records make rows 0 to 99, so the 3 records of the second batch make rows 100 to 105;
    // arguments 1 and 2 of rowsInserted are its first and last rows.
    EXPECT_EQ(inserted[1][1].toInt(), 100);
    EXPECT_EQ(inserted[1][2].toInt(), 105);
    EXPECT_EQ(m_model.rowCount(), 106);
    m_table.Clear();
    EXPECT_EQ(m_model.rowCount(), 0);
    EXPECT_EQ(m_table.RecordCount(), 0U);
}

TEST_F(ResultModelTest, SortKeepsASelectedRowSelected)
{
    Fill(40, 4);
    const int row = 17;
    const ResultRow chosen = m_table.Row(row);
    // The persistent index must follow the chosen row to wherever the sort moves it.
    const QPersistentModelIndex selected(m_model.index(row, 1));
    m_model.sort(SizeColumn, Qt::DescendingOrder);
    ASSERT_TRUE(selected.isValid());
    EXPECT_EQ(m_table.Row(selected.row()).record, chosen.record);
    EXPECT_EQ(m_table.Row(selected.row()).kind, chosen.kind);
}

TEST_F(ResultModelTest, DisplayTextsAndRoles)
{
    const SearchResult* record = m_table.AddRecord(
        {.nick = "\xC7\xD1", .path = "C:\\a\\song.mp3", .date = "2004-01-02 10:11", .size = 3072, .speed = 150});
    m_table.AppendRows({{record, 1, ResultRow::Kind::Folder}, {record, 9, ResultRow::Kind::File}});
    const auto text = [&](int row, int column) { return m_model.index(row, column).data().toString(); };
    EXPECT_EQ(text(0, 0), QStringLiteral("한"));
    // The folder row shows the path's folder, a folder mark for the size and no date; the file row
    // shows the file name, 3072 bytes as "3KB" and the date cut to its day.
    EXPECT_EQ(text(0, 1), QStringLiteral("C:\\a"));
    EXPECT_EQ(text(0, 2), QStringLiteral("[폴더]"));
    EXPECT_EQ(text(0, 3), QString());
    EXPECT_EQ(text(1, 1), QStringLiteral("song.mp3"));
    EXPECT_EQ(text(1, 2), QStringLiteral("3KB"));
    EXPECT_EQ(text(1, 3), QStringLiteral("2004-01-02"));
    // The speed cell has no display text; ImageRole gives back the row's image number, 9, and
    // SpeedLevelRole gives 3 for a speed of 150.
    EXPECT_FALSE(m_model.index(1, SpeedColumn).data().isValid());
    EXPECT_EQ(m_model.index(1, 0).data(ResultModel::ImageRole).toInt(), 9);
    EXPECT_EQ(m_model.index(1, 4).data(ResultModel::SpeedLevelRole).toInt(), 3);
    EXPECT_EQ(m_model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("파일크기"));
}

TEST_F(ResultModelTest, TheSpeedCellReadsAsItsLevelOutOfFive)
{
    const std::pair<int, QString> cases[] = {{0, QStringLiteral("1/5")},   {42, QStringLiteral("2/5")},
                                             {102, QStringLiteral("3/5")}, {152, QStringLiteral("4/5")},
                                             {202, QStringLiteral("5/5")}};
    for (const auto& [speed, text] : cases) {
        const SearchResult* record = m_table.AddRecord({.nick = "kim", .path = "C:\\a\\b.mp3", .speed = speed});
        m_table.AppendRows({{record, 0, ResultRow::Kind::Folder}, {record, 0, ResultRow::Kind::File}});
    }
    for (int row = 0; row < m_model.rowCount(); ++row) {
        SCOPED_TRACE(row);
        // Each record gives two rows, so row / 2 is its case.
        EXPECT_EQ(m_model.index(row, SpeedColumn).data(Qt::AccessibleTextRole).toString(), cases[row / 2].second);
        // The other cells are read as they show.
        for (int column = NickColumn; column < SpeedColumn; ++column) {
            EXPECT_FALSE(m_model.index(row, column).data(Qt::AccessibleTextRole).isValid()) << column;
        }
    }
}

} // namespace
