#pragma once

#include <windows.h>
#include <commctrl.h>

namespace velkan::search {
class ResultTable;
}

namespace velkan::windows {

// Draws every cell of the results list itself, through the list view's custom draw: rows in
// alternating bands, the selected row in the highlight colours, the file-type picture before the
// file name and a five-step gauge in the speed column.
class ResultCellDraw {
public:
    struct Colours {
        COLORREF text;
        COLORREF ground;
    };

    // The gauges from the module's resources; the system's colours as they are now.
    explicit ResultCellDraw(HINSTANCE resources);
    ~ResultCellDraw();
    ResultCellDraw(const ResultCellDraw&) = delete;
    ResultCellDraw& operator=(const ResultCellDraw&) = delete;

    // The answer to NM_CUSTOMDRAW.
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw, const search::ResultTable& table) const;
    // A row's colours; the list selects whole rows and always shows its selection.
    [[nodiscard]] Colours ColoursOf(int row, bool selected) const;
    [[nodiscard]] bool HasGauges() const { return m_gauges != nullptr; }

private:
    void DrawCell(HWND list, HDC dc, int row, int column, const search::ResultTable& table) const;
    // Fills the cell and draws the picture at its left; the picture's width, or 0 when none.
    int DrawImageCell(HDC dc, RECT cell, COLORREF ground, HIMAGELIST images, int image) const;
    void DrawTextCell(HDC dc, RECT cell, const Colours& colours, int column,
                      const search::ResultTable& table, int row) const;

    HIMAGELIST m_gauges = nullptr;
    COLORREF m_windowText;
    COLORREF m_window;
    COLORREF m_highlight;
    COLORREF m_highlightText;
};

} // namespace velkan::windows
