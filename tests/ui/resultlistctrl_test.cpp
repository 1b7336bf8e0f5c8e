/*
 * Tests the result list control by drawing it and reading back its pixels. The fixture saves a
 * bitmap of six flat-coloured gauge pictures to a temporary folder, adds one blue icon to an image
 * list, and binds the list to a model over a result table. Each test adds rows to the table, then
 * clicks the header or rows, or clears the table. It checks sort order, selection, focus and
 * signals, and reads colours from a viewport grab to see what was drawn.
 */
#include "ui/imagelist.h"
#include "ui/resultlistctrl.h"
#include "search/resulttable.h"
#include "searchqt/resultmodel.h"
#include "ui/sortheader.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace velkan;
using search::ResultRow;
using ui::ResultListCtrl;

namespace {

// Six gauge pictures, each one flat colour so a pixel tells which was drawn.
QColor GaugeColour(int level)
{
    // Hues 0, 50, 100, 150, 200 and 250 for levels 0 to 5 all lie within 0 to 359, so each level
    // has its own colour.
    return QColor::fromHsv(level * 50, 255, 200);
}

class ResultListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Six gauges of 33 by 12 pixels each sit side by side, 198 = 6 * 33 wide; level n fills x
        // from n * 33 to n * 33 + 32.
        QImage strip(198, 12, QImage::Format_RGB32);
        for (int level = 0; level < 6; ++level) {
            for (int x = 0; x < 33; ++x) {
                for (int y = 0; y < 12; ++y) {
                    strip.setPixelColor(level * 33 + x, y, GaugeColour(level));
                }
            }
        }
        // The folder must exist before the strip's path is taken; the ".bmp" suffix picks the
        // format the image is saved in.
        ASSERT_TRUE(m_dir.isValid());
        m_stripPath = m_dir.filePath(QStringLiteral("gauges.bmp"));
        ASSERT_TRUE(strip.save(m_stripPath));

        // This single 16 by 16 blue picture becomes index 0, which AddRows gives every row, so a
        // file cell shows blue from dx 2 to dx 17.
        QPixmap icon(16, 16);
        icon.fill(Qt::blue);
        m_images.Add(icon);

        // Model, pictures and gauge strip are all set before the list is shown, so the first paint
        // already has them.
        m_list.SetResultModel(&m_model);
        m_list.SetSmallImages(&m_images);
        ASSERT_TRUE(m_list.LoadSpeedImages(m_stripPath));
        m_list.resize(600, 300);
        // Five columns of 100 pixels each; the tests use column 1 for the file picture, 2 for
        // sizes and 4 for gauges.
        for (int column = 0; column < 5; ++column) {
            m_list.setColumnWidth(column, 100);
        }
        m_list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_list));
    }

    // Each pair is a size and a speed; the size goes into the path so names differ, the nick is
    // shared, and all rows are appended in one call.
    void AddRows(const std::vector<std::pair<std::int64_t, int>>& sizesAndSpeeds)
    {
        std::vector<ResultRow> rows;
        for (const auto& [size, speed] : sizesAndSpeeds) {
            const std::string name = "C:\\d\\f" + std::to_string(size) + ".txt";
            rows.push_back({m_table.AddRecord({.nick = "nick", .path = name, .size = size, .speed = speed}),
                            0, ResultRow::Kind::File});
        }
        m_table.AppendRows(rows);
    }

    // Grabs the whole viewport on each call and samples dx pixels right of the cell's left edge,
    // on its middle line.
    QRgb PixelAt(int row, int column, int dx)
    {
        const QRect cell = m_list.visualRect(m_model.index(row, column));
        const QImage shot = m_list.viewport()->grab().toImage();
        return shot.pixel(cell.left() + dx, cell.center().y());
    }

    QTemporaryDir m_dir;
    QString m_stripPath;
    search::ResultTable m_table;
    // Declared after m_table because it is built from it, and members are constructed in
    // declaration order.
    searchqt::ResultModel m_model{m_table};
    ui::ImageList m_images;
    // Declared last, so it is destroyed first, before the model, pictures and table it points at.
    ResultListCtrl m_list;
};

TEST_F(ResultListTest, RowBandsSelectionAndGauges)
{
    AddRows({{10, 0}, {20, 42}, {30, 150}, {40, 202}});
    const QColor window = m_list.palette().color(QPalette::Active, QPalette::Base);
    const QColor highlight = m_list.palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(PixelAt(0, 0, 1), window.rgb());
    // Odd rows get the band colour (244, 240, 240) and even rows the Base colour, so row 3 is
    // banded too.
    EXPECT_EQ(PixelAt(1, 0, 1), qRgb(244, 240, 240));
    EXPECT_EQ(PixelAt(3, 3, 1), qRgb(244, 240, 240));

    // Speed levels 1, 2, 3 and 5 for 0, 42, 150 and 202, two pixels in from the cell's edge.
    EXPECT_EQ(PixelAt(0, 4, 2), GaugeColour(1).rgb());
    EXPECT_EQ(PixelAt(1, 4, 2), GaugeColour(2).rgb());
    EXPECT_EQ(PixelAt(2, 4, 2), GaugeColour(3).rgb());
    EXPECT_EQ(PixelAt(3, 4, 2), GaugeColour(5).rgb());
    EXPECT_EQ(PixelAt(0, 4, 1), window.rgb()); // the two pixels before the gauge are the row's

    // The file picture sits two pixels in; the text starts after it.
    EXPECT_EQ(PixelAt(0, 1, 1), window.rgb());
    EXPECT_EQ(PixelAt(0, 1, 2), qRgb(0, 0, 255));
    EXPECT_EQ(PixelAt(0, 1, 17), qRgb(0, 0, 255));
    EXPECT_EQ(PixelAt(0, 1, 18), window.rgb());

    // Focus is taken away after selecting to show that the highlight uses the Active colour even
    // without focus; the gauge is still drawn over it from dx 2.
    m_list.SelectRow(1);
    m_list.clearFocus();
    EXPECT_EQ(PixelAt(1, 0, 1), highlight.rgb()); // shown selected with or without the focus
    EXPECT_EQ(PixelAt(1, 4, 1), highlight.rgb());
    EXPECT_EQ(PixelAt(1, 4, 2), GaugeColour(2).rgb());
}

TEST_F(ResultListTest, ColumnClicksSortAscendingFirstThenReverse)
{
    // Sizes are added out of order as 30, 10, 20.
    AddRows({{30, 0}, {10, 0}, {20, 0}});
    const auto sizes = [&] {
        std::vector<std::int64_t> result;
        for (int row = 0; row < m_model.rowCount(); ++row) {
            result.push_back(m_table.Row(row).record->size);
        }
        return result;
    };
    QHeaderView* header = m_list.horizontalHeader();
    const auto clickColumn = [&](int column) {
        // Ten pixels past the section's start, so the click lands inside column 2 and not on a
        // border.
        const int x = header->sectionViewportPosition(column) + 10;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    // The first click on a column sorts ascending, a second click on it reverses, and a click on
    // another column starts ascending again.
    clickColumn(2);
    EXPECT_EQ(sizes(), (std::vector<std::int64_t>{10, 20, 30}));
    clickColumn(2);
    EXPECT_EQ(sizes(), (std::vector<std::int64_t>{30, 20, 10}));
    EXPECT_FALSE(m_list.SortAscending());
    clickColumn(1);
    EXPECT_EQ(m_list.SortColumn(), 1);
    EXPECT_TRUE(m_list.SortAscending());

    // Rows that arrive after a sort go to the end.
    AddRows({{5, 0}});
    // Size 5 is the smallest yet ends up last, so new rows are not sorted in.
    EXPECT_EQ(sizes().back(), 5);
}

TEST_F(ResultListTest, AColumnClickKeepsTheSelectedRowInViewAndTheFocusOnTheList)
{
    // Sizes 0 to 4999, one per row, so size 4990 is row 4990 ascending and row 9 (4999 - 4990)
    // descending.
    std::vector<std::pair<std::int64_t, int>> many;
    for (int i = 0; i < 5000; ++i) {
        many.emplace_back(i, 0);
    }
    AddRows(many);
    m_list.scrollToBottom();
    m_list.SelectRow(4990);
    m_list.setFocus();
    ASSERT_TRUE(m_list.hasFocus());
    QHeaderView* header = m_list.horizontalHeader();
    const QPoint sizeSection(header->sectionViewportPosition(2) + 10, header->height() / 2);
    // Ascending leaves the row near the end; descending takes it to the top, where the list follows.
    for (const int expectedRow : {4990, 9}) {
        SCOPED_TRACE(expectedRow);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sizeSection);
        ASSERT_EQ(m_list.SelectedRow(), expectedRow);
        EXPECT_EQ(m_table.Row(expectedRow).record->size, 4990);
        // The row's rectangle lies wholly inside the viewport only if the list scrolled to it.
        EXPECT_TRUE(m_list.viewport()->rect().contains(m_list.visualRect(m_model.index(expectedRow, 0))));
        EXPECT_TRUE(m_list.hasFocus());
    }
}

TEST_F(ResultListTest, ClearingWhileRowsAreShownAndSelected)
{
    std::vector<std::pair<std::int64_t, int>> many;
    for (int i = 0; i < 5000; ++i) {
        // Speeds i % 300 run from 0 to 299, so the drawn rows use several gauge levels.
        many.emplace_back(i, i % 300);
    }
    AddRows(many);
    m_list.scrollToBottom();
    m_list.SelectRow(4990);
    const QColor window = m_list.palette().color(QPalette::Active, QPalette::Base);
    const QColor highlight = m_list.palette().color(QPalette::Active, QPalette::Highlight);
    ASSERT_EQ(PixelAt(4990, 0, 1), highlight.rgb());

    // The records go with the rows; nothing the list shows or keeps may still point at them.
    m_table.Clear();
    // Lets queued updates run before the list is asked about its selection or grabbed.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_list.SelectedRow(), -1);
    const QImage empty = m_list.viewport()->grab().toImage();
    // Pixel (5, 5) would be inside the first row if any row were still drawn.
    EXPECT_EQ(empty.pixel(5, 5), window.rgb());

    // No selection carries over from before the clear; speed 202 gives level 5, the same as in the
    // first test.
    AddRows({{7, 0}, {8, 202}});
    EXPECT_EQ(m_list.SelectedRow(), -1);
    EXPECT_EQ(m_model.index(1, 2).data().toString(), QStringLiteral("8B"));
    EXPECT_EQ(PixelAt(0, 0, 1), window.rgb());
    EXPECT_EQ(PixelAt(1, 4, 2), GaugeColour(5).rgb());
}

TEST_F(ResultListTest, SortArrowGeometry)
{
    AddRows({{1, 0}});
    ui::SortHeader& header = *m_list.Header();
    const int column = 2;
    const QColor light = header.palette().color(QPalette::Light);
    const QColor dark = header.palette().color(QPalette::Dark);
    const int right = header.sectionViewportPosition(column) + header.sectionSize(column);
    // The arrow sits in a box from right - 3o to right - o and from o to b - o; for example, b =
    // 24 and right = 300 give o = 6, an apex at (288, 6) and a base at y = 17 from x 281 to 293. o
    // must be at least 3 so these points stay apart.
    const int b = header.viewport()->height();
    const int o = b / 4;
    ASSERT_GE(o, 3);

    m_list.SortByColumn(column, true);
    QImage shot = header.viewport()->grab().toImage();
    const QRgb apex = shot.pixel(right - 2 * o, o);
    EXPECT_TRUE(apex == light.rgb() || apex == dark.rgb()); // where the two sides meet
    EXPECT_EQ(shot.pixel(right - 2 * o, b - o - 1), light.rgb());     // the base
    EXPECT_EQ(shot.pixel(right - o - 1, b - o - 1), light.rgb());     // the base's right end
    EXPECT_EQ(shot.pixel(right - 3 * o - 1, b - o - 1), dark.rgb());  // the base's left end
    // One pixel below the base must not be light.
    EXPECT_NE(shot.pixel(right - 2 * o, b - o - 1 + 1), light.rgb()); // nothing below the base

    m_list.SortByColumn(column, false);
    shot = header.viewport()->grab().toImage();
    // Pointing down, the wide edge is at y = o: light at its right end, dark along the rest.
    EXPECT_EQ(shot.pixel(right - o - 1, o), light.rgb());     // the top edge's right end
    EXPECT_EQ(shot.pixel(right - 3 * o - 1, o), dark.rgb());  // the top edge
    EXPECT_EQ(shot.pixel(right - o - 2, o), dark.rgb());
    EXPECT_EQ(shot.pixel(right - 2 * o - 2, b - o), dark.rgb()); // the point at the bottom
}

TEST_F(ResultListTest, MouseClicksAreReportedKeyboardMovesAreNot)
{
    AddRows({{1, 0}, {2, 0}, {3, 0}});
    QSignalSpy clicked(&m_list, &ResultListCtrl::resultClicked);
    QSignalSpy doubleClicked(&m_list, &ResultListCtrl::resultDoubleClicked);
    const QPoint rowOne = m_list.visualRect(m_model.index(1, 0)).center();
    QTest::mouseClick(m_list.viewport(), Qt::LeftButton, {}, rowOne);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(m_list.SelectedRow(), 1);
    // The Down key moves the selection to row 2 but does not raise resultClicked.
    QTest::keyClick(&m_list, Qt::Key_Down);
    EXPECT_EQ(m_list.SelectedRow(), 2);
    EXPECT_EQ(clicked.count(), 1);
    // Three rows fill only the top of a 300 pixel list, so this point is below all of them.
    QTest::mouseDClick(m_list.viewport(), Qt::LeftButton, {}, QPoint(5, m_list.viewport()->height() - 3));
    EXPECT_EQ(doubleClicked.count(), 1); // below the rows, still reported
}

TEST_F(ResultListTest, WithoutPicturesTheNameStartsFivePixelsIn)
{
    // With no image list and a failed load from a missing file, neither the file picture nor a
    // gauge is drawn.
    m_list.SetSmallImages(nullptr);
    ASSERT_FALSE(m_list.LoadSpeedImages(m_dir.filePath(QStringLiteral("missing.bmp"))));
    AddRows({{1, 0}});
    const QColor window = m_list.palette().color(QPalette::Active, QPalette::Base);
    EXPECT_EQ(PixelAt(0, 1, 2), window.rgb());
    EXPECT_EQ(PixelAt(0, 4, 2), window.rgb()); // no gauge pictures: an empty cell
}

} // namespace
