/*
 * Paints each cell of the results list. The background comes from the selection state and row
 * parity. Name cells draw the row's small picture before the text, speed cells draw the gauge
 * chosen by the model's level, and other cells draw text. TextRect and ImageWidth apply the same
 * offsets as painting, which lets helpEvent tell whether a text was clipped and show a tooltip
 * only then.
 */
#include "ui/resultcelldelegate.h"

#include "search/compareresults.h"
#include "ui/imagelist.h"
#include "searchqt/resultmodel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace velkan::ui {

using searchqt::ResultModel;

namespace {

constexpr int kImageOffset = 2; // before a picture
constexpr int kTextGap = 2;     // between the file-name picture and its text
constexpr int kTextOffset = 3;  // before a text

} // namespace

ResultCellDelegate::ResultCellDelegate(const ResultColours& colours, QObject* parent)
    : QStyledItemDelegate(parent), m_colours(colours)
{
}

ResultCellDelegate::CellColours ResultCellDelegate::ColoursFor(const QStyleOptionViewItem& option,
                                                               int row) const
{
    // The list selects whole rows and always shows its selection, focused or not.
    if (option.state.testFlag(QStyle::State_Selected)) {
        return {m_colours.highlightText, m_colours.highlight};
    }
    // Row 0 uses the window colour and row 1 the odd-row band.
    return {m_colours.windowText, row % 2 == 0 ? m_colours.window : kOddRowColour};
}

const PicturePair* ResultCellDelegate::SmallImage(const QModelIndex& index) const
{
    const int image = index.data(ResultModel::ImageRole).toInt();
    // Without an image list no picture is drawn, and name text starts right after the gap.
    return m_smallImages != nullptr ? m_smallImages->Picture(image) : nullptr;
}

// Gives 0 when there is no drawable picture or when the cell is no wider than the picture offset.
// Otherwise it gives the picture's full width, even where the cell is narrower and drawing will
// crop it.
int ResultCellDelegate::ImageWidth(QRect cell, const PicturePair* image)
{
    cell.setLeft(cell.left() + kImageOffset);
    if (image == nullptr || image->IsNull() || cell.width() <= 0) {
        return 0;
    }
    return image->Size().width();
}

QRect ResultCellDelegate::TextRect(QRect cell, const QModelIndex& index) const
{
    if (index.column() == search::NameColumn) {
        // This mirrors paint: with a 16-pixel picture the text starts at left + 16 + 2 + 3, that
        // is 21 pixels in, while the picture itself sits at left + 2.
        cell.setLeft(cell.left() + ImageWidth(cell, SmallImage(index)) + kTextGap);
    }
    cell.setLeft(cell.left() + kTextOffset);
    return cell;
}

void ResultCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const CellColours colours = ColoursFor(option, index.row());
    QRect cell = option.rect;
    painter->save();
    // Clipping to the cell keeps pictures and text from spilling into neighbouring cells.
    painter->setClipRect(cell);
    switch (index.column()) {
    case search::NameColumn: {
        const int width = DrawImageCell(*painter, cell, colours.background, SmallImage(index));
        cell.setLeft(cell.left() + width + kTextGap);
        DrawTextCell(*painter, cell, colours, index);
        break;
    }
    case search::SpeedColumn: {
        const int level = index.data(ResultModel::SpeedLevelRole).toInt();
        // A level outside the loaded gauges draws background only; with no strip loaded, every
        // speed cell is blank.
        const PicturePair* gauge = level >= 0 && level < static_cast<int>(m_speedImages.size())
                                   ? &m_speedImages[static_cast<std::size_t>(level)]
                                   : nullptr;
        DrawImageCell(*painter, cell, colours.background, gauge);
        break;
    }
    default:
        DrawTextCell(*painter, cell, colours, index);
        break;
    }
    painter->restore();
}

int ResultCellDelegate::DrawImageCell(QPainter& painter, QRect cell, const QColor& background,
                                      const PicturePair* image) const
{
    // The background is filled even when no picture follows.
    painter.fillRect(cell, background);
    const int width = ImageWidth(cell, image);
    if (width == 0) {
        return 0;
    }
    cell.setLeft(cell.left() + kImageOffset);
    const int height = image->Size().height();
    // Bottom is exclusive here, as the cell's geometry is reckoned.
    const int bottom = cell.top() + cell.height();
    // With top 10 and height 20 the bottom is 30 and the middle 20, so a 12-pixel picture is drawn
    // at y = 14.
    const int y = (cell.top() + bottom) / 2 - height / 2;
    image->Draw(painter, QPoint(cell.left(), y),
                QRect(0, 0, std::min(cell.width(), width), std::min(cell.height(), height)));
    return width;
}

void ResultCellDelegate::DrawTextCell(QPainter& painter, QRect cell, const CellColours& colours,
                                      const QModelIndex& index) const
{
    painter.fillRect(cell, colours.background);
    cell.setLeft(cell.left() + kTextOffset);
    const QString text = index.data(Qt::DisplayRole).toString();
    // An empty text or a cell with no room left gets background only.
    if (text.isEmpty() || cell.width() <= 0) {
        return;
    }
    // Only the model's horizontal alignment is kept; the text is always centred vertically.
    const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                           Qt::AlignHorizontal_Mask;
    // This narrows the cell's clip to the text area.
    painter.setClipRect(cell, Qt::IntersectClip);
    painter.setFont(m_cellFont);
    painter.setPen(colours.text);
    painter.drawText(cell, static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextSingleLine), text);
}

bool ResultCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Anything other than a tooltip request goes to the base class.
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const int room = std::max(0, TextRect(option.rect, index).width());
    // Returning true after hiding stops the default tooltip from showing a text that already fits.
    if (text.isEmpty() || QFontMetrics(m_cellFont).horizontalAdvance(text) <= room) {
        QToolTip::hideText();
        return true;
    }
    // The names come from other users: shown as they are, never read as markup, on one line.
    QToolTip::showText(event->globalPos(),
                       QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped()),
                       view->viewport(), option.rect);
    return true;
}

} // namespace velkan::ui
