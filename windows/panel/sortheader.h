#pragma once

#include <windows.h>

namespace velkan::windows {

// The results list's column headings: the sorted column's heading carries an arrow, up for
// ascending, down for descending. A heading once sorted stays owner-drawn, with no arrow when
// another column takes the sort. The list hands the header's WM_DRAWITEM on to Draw.
class SortHeader {
public:
    void Attach(HWND header) { m_header = header; }
    [[nodiscard]] HWND Handle() const { return m_header; }

    void SetSortIndicator(int column, bool ascending);
    [[nodiscard]] int SortColumn() const { return m_sortColumn; }
    [[nodiscard]] bool Ascending() const { return m_ascending; }

    void Draw(const DRAWITEMSTRUCT& item) const;

private:
    void DrawArrow(HDC dc, const RECT& bounds) const;

    HWND m_header = nullptr;
    int m_sortColumn = -1;
    bool m_ascending = true;
};

} // namespace velkan::windows
