/*
 * A table view for search results with whole-row single selection, fixed row heights and a sort
 * header, whose cells are painted by ResultCellDelegate. Font changes recompute the row and header
 * heights and the cell font. Header clicks go through SortByColumn, which sorts the model and
 * keeps the selected row in view. Speed gauges are cut from a picture strip and its double-size
 * file. Left clicks, double clicks and Enter are turned into signals.
 */
#include "ui/resultlistctrl.h"

#include "ui/enterkey.h"
#include "ui/panelmetrics.h"
#include "ui/picturepair.h"
#include "ui/resultcelldelegate.h"
#include "searchqt/resultmodel.h"
#include "ui/sortheader.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace velkan::ui {

namespace {

// Six 33×12 gauges side by side, so a usable strip is at least 198×12 and its double at least
// 396×24.
constexpr int kGaugeWidth = 33;
constexpr int kGaugeHeight = 12;
constexpr int kGaugeCount = 6;

} // namespace

ResultListCtrl::ResultListCtrl(QWidget* parent)
    : QTableView(parent), m_header(new SortHeader(this)),
      m_delegate(new ResultCellDelegate(ResultColours::FromPalette(palette()), this))
{
    setHorizontalHeader(m_header);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next control instead of walking its cells.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Every row has the same height, so a million rows cost no layout.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_header, &QHeaderView::sectionClicked, this, &ResultListCtrl::OnColumnClicked);
    ApplyFont();
}

void ResultListCtrl::ApplyFont()
{
    // Heights by the rule the web panel is given too, not by the style's own minimums.
    verticalHeader()->setMinimumSectionSize(ListRowHeight(font()));
    verticalHeader()->setDefaultSectionSize(ListRowHeight(font()));
    m_header->setFixedHeight(ListHeaderHeight(font()));
    QFont cells = font();
    // Cells keep the widget font's other settings but always use kCellPixelSize.
    cells.setPixelSize(kCellPixelSize);
    m_delegate->SetCellFont(cells);
}

void ResultListCtrl::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        ApplyFont();
    }
}

void ResultListCtrl::SetResultModel(searchqt::ResultModel* model)
{
    // A null model is allowed; sorting then only moves the header's indicator.
    m_model = model;
    setModel(model);
}

void ResultListCtrl::SetSmallImages(const ImageList* images)
{
    m_delegate->SetSmallImages(images);
    // Visible rows are repainted so they show the new pictures.
    viewport()->update();
}

bool ResultListCtrl::LoadSpeedImages(const QString& path)
{
    const QImage strip(path);
    // The double-size file is optional; without it, each gauge's large picture is a null image.
    const QImage doubled(DoubleSizePath(path));
    const bool hasDoubled =
        doubled.width() >= 2 * kGaugeWidth * kGaugeCount && doubled.height() >= 2 * kGaugeHeight;
    std::vector<PicturePair> gauges;
    // A missing or too-small strip gives no gauges: the delegate gets an empty set, draws no
    // gauge, and this returns false.
    if (strip.width() >= kGaugeWidth * kGaugeCount && strip.height() >= kGaugeHeight) {
        for (int i = 0; i < kGaugeCount; ++i) {
            // Gauge i starts at x = 33 × i, so gauge 2 is taken from x = 66.
            const QImage gauge = strip.copy(i * kGaugeWidth, 0, kGaugeWidth, kGaugeHeight);
            const QImage gauge2x =
                hasDoubled ? doubled.copy(2 * i * kGaugeWidth, 0, 2 * kGaugeWidth, 2 * kGaugeHeight)
                           : QImage();
            gauges.emplace_back(QPixmap::fromImage(gauge), QPixmap::fromImage(gauge2x));
        }
    }
    const bool loaded = !gauges.empty();
    m_delegate->SetSpeedImages(std::move(gauges));
    viewport()->update();
    return loaded;
}

void ResultListCtrl::OnColumnClicked(int column)
{
    // A new column sorts ascending, and clicking the same column again flips the direction.
    SortByColumn(column, column == m_sortColumn ? !m_ascending : true);
}

void ResultListCtrl::SortByColumn(int column, bool ascending)
{
    m_sortColumn = column;
    m_ascending = ascending;
    m_header->SetSortIndicator(column, ascending);
    if (m_model == nullptr) {
        return;
    }
    m_model->sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The selected row keeps its selection wherever the sort put it; the list follows it there,
    // up or down only.
    const int selected = SelectedRow();
    if (selected >= 0) {
        // The horizontal position is saved because scrolling to column 0 could move the view
        // sideways.
        const int across = horizontalScrollBar()->value();
        scrollTo(m_model->index(selected, 0));
        horizontalScrollBar()->setValue(across);
    }
}

int ResultListCtrl::SelectedRow() const
{
    // Gives the smallest selected row, or -1 when nothing is selected or there is no selection
    // model.
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    int first = -1;
    for (const QModelIndex& index : rows) {
        if (first < 0 || index.row() < first) {
            first = index.row();
        }
    }
    return first;
}

void ResultListCtrl::SelectRow(int row)
{
    // Rows out of range are ignored. ClearAndSelect with Rows replaces the selection with the
    // whole row and makes it current.
    if (m_model != nullptr && row >= 0 && row < m_model->rowCount()) {
        selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void ResultListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class runs first, so the selection is already updated when resultClicked is
    // emitted.
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit resultClicked();
    }
}

void ResultListCtrl::keyPressEvent(QKeyEvent* event)
{
    // The base class would only pass Enter on to the parent; here it is the list's own command.
    if (IsEnterKey(*event)) {
        emit enterPressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ResultListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // As with single clicks, the base class handles the event before resultDoubleClicked is
    // emitted.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit resultDoubleClicked();
    }
}

} // namespace velkan::ui
