/*
 * Presents the engine's result table to Qt views. Row counts, cell text, images and speed levels
 * are read straight from the table. As the table's observer, the model turns append, reset and
 * reorder notices into its own begin and end signals. sort passes to the table, and Reordered
 * moves the view's persistent indexes to their rows' new places.
 */
#include "searchqt/resultmodel.h"

#include "channel/cp949convert.h"
#include "search/compareresults.h"
#include "search/panelfacts.h"
#include "search/resulttexts.h"

#include <unordered_map>
#include <vector>

namespace velkan::searchqt {

namespace {

Qt::Alignment AlignmentOf(int column)
{
    // Alignment comes from the shared column table; anything other than centre or right is
    // left-aligned.
    switch (search::kResultColumns[static_cast<std::size_t>(column)].alignment) {
    case search::ColumnAlignment::Centre:
        return Qt::AlignHCenter;
    case search::ColumnAlignment::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

ResultModel::ResultModel(search::ResultTable& table, QObject* parent) : QAbstractTableModel(parent), m_table(table)
{
    // The observer is registered for the model's lifetime and cleared in the destructor, so the
    // table never calls a model that is gone.
    m_table.SetObserver(this);
}

ResultModel::~ResultModel()
{
    m_table.SetObserver(nullptr);
}

int ResultModel::rowCount(const QModelIndex& parent) const
{
    // A table has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_table.RowCount();
}

int ResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : search::kResultColumnCount;
}

QVariant ResultModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        // The speed column carries no text; its value comes through SpeedLevelRole.
        if (index.column() == search::SpeedColumn) {
            return {};
        }
        // Cell text is converted from CP949 to UTF-8 before it reaches Qt.
        return QString::fromStdString(cp949::ToUtf8(m_table.CellText(index.row(), index.column())));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(index.column()) | Qt::AlignVCenter);
    case ImageRole:
        return m_table.Row(index.row()).image;
    case SpeedLevelRole:
        return search::SpeedLevel(m_table.Row(index.row()).record->speed);
    case Qt::AccessibleTextRole:
        // The gauge is only a picture; a screen reader says its level instead.
        if (index.column() == search::SpeedColumn) {
            // For example, a level of 3 reads as "3/" followed by kTopSpeedLevel.
            return QStringLiteral("%1/%2")
                .arg(search::SpeedLevel(m_table.Row(index.row()).record->speed))
                .arg(search::kTopSpeedLevel);
        }
        return {};
    default:
        return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= search::kResultColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        return QString::fromUtf8(search::kResultColumns[static_cast<std::size_t>(section)].title);
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(AlignmentOf(section) | Qt::AlignVCenter);
    }
    return {};
}

void ResultModel::sort(int column, Qt::SortOrder order)
{
    m_table.Sort(column, order == Qt::AscendingOrder);
}

void ResultModel::RowsAboutToBeAppended(int first, int last)
{
    // first and last pass straight through as an inclusive range, as beginInsertRows expects.
    beginInsertRows({}, first, last);
}

void ResultModel::RowsAppended()
{
    endInsertRows();
}

void ResultModel::AboutToReset()
{
    beginResetModel();
}

void ResultModel::Reset()
{
    endResetModel();
}

void ResultModel::AboutToReorder()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultModel::Reordered(std::span<const std::uint32_t> order)
{
    // A view keeps a few persistent indexes (the current and selected rows) across the sort:
    // one pass over the order, a bit per row telling which to look for, finds where they went.
    const QModelIndexList before = persistentIndexList();
    // With no persistent indexes there is nothing to move, and only the layout signal is sent.
    if (!before.isEmpty()) {
        std::vector<bool> kept(order.size());
        std::unordered_map<int, int> newPosition;
        for (const QModelIndex& index : before) {
            kept[static_cast<std::size_t>(index.row())] = true;
            // Each kept row starts at its old place, to be overwritten when the scan of order
            // finds it.
            newPosition.emplace(index.row(), index.row());
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            // order[i] is the old row now at position i; for example, order {2,0,1} gives a kept
            // row 0 the position 1.
            if (kept[order[i]]) {
                newPosition[static_cast<int>(order[i])] = static_cast<int>(i);
            }
        }
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before) {
            // Only the row changes; each index keeps its column.
            after.append(this->index(newPosition.at(index.row()), index.column()));
        }
        changePersistentIndexList(before, after);
    }
    // Sent in every case, pairing the layoutAboutToBeChanged sent by AboutToReorder.
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace velkan::searchqt
