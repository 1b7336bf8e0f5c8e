#pragma once

class QWidget;

namespace velkan::ui {
class SearchPanel;
}

namespace velkan::bench {

struct ClickTiming {
    double wallMs = 0;
    double cpuMs = 0; // every thread of the process: a large sort takes a second core
    // Whether the window shows what a fresh rendering of the list shows once the paint is over.
    bool paintedAsRendered = false;
};

// Selects the middle row, scrolls the list to it and focuses the list: where a user's click
// starts from.
void PrepareClick(ui::SearchPanel& panel);

// Presses and releases the mouse on column's header section and times until the list's paint
// that follows has returned and the window has been updated from it.
ClickTiming TimeHeaderClick(ui::SearchPanel& panel, int column);

} // namespace velkan::bench
