#pragma once

#include "search/resulttable.h"

#include <QAbstractTableModel>

namespace velkan::searchqt {

// The results list as Qt's item views read it: a view over the engine's table that copies
// nothing and passes on its changes as the model's signals.
class ResultModel : public QAbstractTableModel, private search::ResultTableObserver {
    Q_OBJECT

public:
    enum Role { ImageRole = Qt::UserRole + 1, SpeedLevelRole };

    // Tells the table it is its list, until it goes, which must be before the table does.
    explicit ResultModel(search::ResultTable& table, QObject* parent = nullptr);
    ~ResultModel() override;

    [[nodiscard]] const search::ResultTable& Table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The table's sort, with the view's current and selected rows carried along.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // search::ResultTableObserver
    void RowsAboutToBeAppended(int first, int last) override;
    void RowsAppended() override;
    void AboutToReset() override;
    void Reset() override;
    void AboutToReorder() override;
    void Reordered(std::span<const std::uint32_t> order) override;

    search::ResultTable& m_table;
};

} // namespace velkan::searchqt
