/*
 * Tests the panel's results list as the window system sees it: its styles and columns, the row
 * texts it asks the table for, the row colours, the speed gauges, and sorting by heading clicks.
 * Helpers read a cell's text or rectangle with list-view messages, read a pixel of the gauge strip
 * resource, and click a header item with synthetic mouse messages. The fixture sizes the panel to
 * 800 x 500 and keeps the list's handle. Each test fills the table through PanelFixture::AddItem,
 * which adds a folder row and a file row per call.
 */
#include "tests/windowspanel/panelfixture.h"

#include "search/panelfacts.h"
#include "windows/panel/panelresources.h"
#include "windows/panel/resultlistview.h"
#include "windows/panel/widetext.h"

#include <commctrl.h>

namespace velkan::test {

namespace {

// LVM_GETITEMTEXTW copies up to 512 wide characters into the caller's buffer; the text is turned
// into UTF-8 to compare with the tests' literals.
std::string ItemText(HWND list, int row, int column)
{
    wchar_t buffer[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 512;
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&item));
    return windows::Utf8FromWide(buffer);
}

RECT CellOf(HWND list, int row, int column)
{
    // LVM_GETSUBITEMRECT takes its inputs in the RECT itself: left carries the kind of rectangle
    // and top the column, and the message overwrites both with the cell's bounds.
    RECT cell{LVIR_BOUNDS, column, 0, 0};
    ::SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&cell));
    return cell;
}

// A pixel of the speed gauges' strip as the resources hold it.
COLORREF GaugePixel(int level, int x, int y)
{
    // Gauge levels lie side by side in one strip, 33 pixels apart, so level 5 at x = 4 reads strip
    // column 5 * 33 + 4 = 169.
    auto* strip = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                    MAKEINTRESOURCEW(search::kSpeedGaugesPicture),
                                                    IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ before = ::SelectObject(dc, strip);
    const COLORREF pixel = ::GetPixel(dc, level * 33 + x, y);
    ::SelectObject(dc, before);
    ::DeleteDC(dc);
    ::DeleteObject(strip);
    return pixel;
}

void ClickHeading(HWND header, int column)
{
    RECT heading{};
    ::SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(&heading));
    // The heading's centre in header client coordinates, so the press and the release land on the
    // same item.
    const LPARAM point =
        MAKELPARAM((heading.left + heading.right) / 2, (heading.top + heading.bottom) / 2);
    ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, point);
    ::SendMessageW(header, WM_LBUTTONUP, 0, point);
}

} // namespace

class ResultListViewTest : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // Gives every test the same 800 x 500 panel to measure cells in.
        panel->Move({0, 0, 800, 500});
        list = ::GetDlgItem(panel->Handle(), VELKAN_IDC_RESULTS);
    }

    HWND list = nullptr;
};

TEST_F(ResultListViewTest, OwnerDataReportListShowsTheTablesRows)
{
    const LONG_PTR style = ::GetWindowLongPtrW(list, GWL_STYLE);
    // LVS_TYPEMASK isolates the view kind among the style bits.
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
    // The image lists are the panel's: the list only borrows them.
    for (const LONG_PTR bit :
         {LVS_OWNERDATA, LVS_SINGLESEL, LVS_SHOWSELALWAYS, LVS_SHAREIMAGELISTS}) {
        EXPECT_NE(style & bit, 0) << bit;
    }
    // The extended style must be exactly full-row selection, with no other bit.
    EXPECT_EQ(::SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT);
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_EQ(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), search::kResultColumnCount);
    // Expected alignment per column in order: two left, one right, two centred; LVCFMT_JUSTIFYMASK
    // drops the other format bits before the compare.
    const int formats[] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER, LVCFMT_CENTER};
    for (int column = 0; column < search::kResultColumnCount; ++column) {
        wchar_t title[64] = {};
        LVCOLUMNW description{};
        description.mask = LVCF_TEXT | LVCF_FMT;
        description.pszText = title;
        description.cchTextMax = 64;
        ::SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&description));
        EXPECT_EQ(windows::Utf8FromWide(title),
                  search::kResultColumns[static_cast<std::size_t>(column)].title);
        EXPECT_EQ(description.fmt & LVCFMT_JUSTIFYMASK, formats[column]) << column;
    }

    EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    // Two calls give four rows, folder then file for each record; 862029824 bytes is 841,826 x
    // 1024, shown as 841,826KB, while 1023 bytes stays in bytes.
    AddItem("바다001", "C:\\MP3\\노래.mp3", 862029824, 120);
    AddItem("kim", "readme", 1023, 0);
    const search::ResultTable& table = panel->Table();
    ASSERT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
    // Folder rows show the record's folder and a folder marker in place of a size, with no date;
    // readme has no folder, so its folder cell is empty.
    const std::vector<std::vector<std::string>> shown = {
        {"바다001", "C:\\MP3", "[폴더]", ""},
        {"바다001", "노래.mp3", "841,826KB", "2004-01-02"},
        {"kim", "", "[폴더]", ""},
        {"kim", "readme", "1,023B", "2004-01-02"},
    };
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(ItemText(list, row, column),
                      shown[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)])
                << row << "," << column;
            // The list shows exactly what the table's CellText gives, passed through
            // cp949::ToUtf8.
            EXPECT_EQ(ItemText(list, row, column), cp949::ToUtf8(table.CellText(row, column)));
        }
        // The speed column has no text, as it is drawn as a gauge.
        EXPECT_EQ(ItemText(list, row, search::SpeedColumn), "");
    }

    // Clearing the table empties the list too, without the test telling the list anything.
    panel->Table().Clear();
    EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ResultListViewTest, RowsAreBandedAndTheSelectedRowHighlighted)
{
    AddItem("kim", "C:\\music\\song.mp3", 3072, 250); // rows 0 (folder) and 1 (file)
    AddItem("lee", "C:\\docs\\a.txt", 10, 0);         // rows 2 and 3
    // Samples one pixel just inside the left edge of the size cell, halfway down, after PixelAt
    // repaints the list.
    const auto groundOf = [this](int row) {
        const RECT cell = CellOf(list, row, search::SizeColumn);
        return PixelAt(list, cell.left + 1, (cell.top + cell.bottom) / 2);
    };
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    // Even rows keep the window colour and odd rows get the band colour, whichever record they
    // belong to.
    const COLORREF band = windows::ColourOf(search::kOddRowColour);
    EXPECT_EQ(groundOf(0), window);
    EXPECT_EQ(groundOf(1), band);
    EXPECT_EQ(groundOf(2), window);
    EXPECT_EQ(groundOf(3), band);
    // ColoursOf gives the same ground for row 1 as the pixel read on screen.
    EXPECT_EQ(panel->ResultList().Cells().ColoursOf(1, false).ground, band);

    // The list selects whole rows and shows its selection without the focus too.
    panel->ResultList().SelectRow(1);
    ::SetFocus(panel->Handle());
    EXPECT_EQ(groundOf(1), ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(groundOf(0), window);

    // The speed gauges: five green bars above 201, one at 41 and below, drawn 2 pixels into the
    // cell and centred on the row.
    for (const auto& [row, level] : {std::pair{0, 5}, std::pair{3, 1}}) {
        const RECT cell = CellOf(list, row, search::SpeedColumn);
        const int top = (cell.top + cell.bottom) / 2 - 6;
        for (const int x : {4, 30}) {
            // x = 4 and x = 30 sample near both ends of the gauge, past the 2-pixel inset from the
            // cell's left.
            EXPECT_EQ(PixelAt(list, cell.left + 2 + x, top + 6), GaugePixel(level, x, 6))
                << "row " << row << " x " << x;
        }
    }
}

TEST_F(ResultListViewTest, HeadingClicksSortTheTableAndShowTheArrow)
{
    AddItem("kim", "C:\\a\\big.bin", 5000, 100);
    AddItem("lee", "C:\\b\\small.bin", 10, 100);
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    const auto sizes = [this] {
        std::vector<std::string> texts;
        for (int row = 0; row < 4; ++row) {
            texts.push_back(ItemText(list, row, search::SizeColumn));
        }
        return texts;
    };
    // Whether the header item carries HDF_OWNERDRAW; it is checked before and after sorting.
    const auto ownerDrawn = [header](int column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&item));
        return (item.fmt & HDF_OWNERDRAW) != 0;
    };
    // A point of the arrow's light edge: on its base, (r - 2o, b - o - 1), pointing up; at its
    // right corner, (r - o - 1, o), pointing down.
    const auto arrowPixel = [header](int column, bool ascending) {
        RECT heading{};
        ::SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(&heading));
        // o is a quarter of the heading's height; for a heading 0 to 20 high, o = 5 and the upward
        // arrow's sample is (right - 10, 14).
        const int o = (heading.bottom - heading.top) / 4;
        return ascending ? PixelAt(header, heading.right - 2 * o, heading.bottom - o - 1)
                         : PixelAt(header, heading.right - o - 1, heading.top + o);
    };
    // Before any click the size heading is still drawn by the header itself.
    EXPECT_FALSE(ownerDrawn(search::SizeColumn));
    panel->ResultList().SelectRow(3); // small.bin's file row

    // The selected row keeps its selection wherever the sort puts it.
    const struct {
        int column;
        bool ascending;
        std::vector<std::string> sizes;
        int selected;
    } clicks[] = {
        {search::SizeColumn, true, {"[폴더]", "10B", "[폴더]", "4KB"}, 1},
        {search::SizeColumn, false, {"[폴더]", "4KB", "[폴더]", "10B"}, 3},
        {search::NickColumn, true, {"[폴더]", "4KB", "[폴더]", "10B"}, 3},
    };
    // A first click on a column sorts ascending, a second on the same column flips it, and a new
    // column starts ascending again; each folder row stays above its file row, and 5000 bytes
    // shows as 4KB.
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.column);
        ClickHeading(header, click.column);
        EXPECT_EQ(panel->ResultList().SortColumn(), click.column);
        EXPECT_EQ(panel->ResultList().SortAscending(), click.ascending);
        EXPECT_EQ(sizes(), click.sizes);
        EXPECT_EQ(panel->ResultList().SelectedRow(), click.selected);
        EXPECT_TRUE(ownerDrawn(click.column));
        // A light-edge pixel where only the arrow for that direction reaches shows which arrow was
        // drawn.
        EXPECT_EQ(arrowPixel(click.column, click.ascending), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    // A heading once sorted keeps its owner drawing.
    EXPECT_TRUE(ownerDrawn(search::SizeColumn));
}

} // namespace velkan::test
