// The list window's table: a row per line of the list that counts, read
// straight from the run's own rows (nothing is copied into the model, and a
// cell's text is made only when the view asks for it): file, status (by
// word, colour and icon), size, expected and computed hash.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <array>
#include <memory>

#include "core/checksum/CheckRows.h"

namespace tamsel {

class CheckResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { File, Status, Size, Expected, Computed, ColumnCount };
    // The role that gives a row's CheckStatus, for the filter and for tests.
    static constexpr int kStatusRole = Qt::UserRole + 1;

    // rows: the run's, read on this model's thread.
    explicit CheckResultsModel(std::shared_ptr<CheckRows> rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Takes up to most of the rows the run has published, in one insertion;
    // gives how many it took and how many more wait.
    CheckRows::Taken TakeRows(std::size_t most);
    std::size_t RowTotal() const { return m_rowTotal; }
    // Reads another run's rows from now on, from their first.
    void SetRows(std::shared_ptr<CheckRows> rows);
    const CheckRow& Row(std::size_t row) const { return (*m_rows)[row]; }

signals:
    // After each batch: how many rows it brought (tests count the batches).
    void batchAppended(int rows);

private:
    std::shared_ptr<CheckRows> m_rows;
    std::size_t m_rowTotal = 0;           // the rows the view knows of
    mutable std::array<QIcon, 3> m_icons; // OK; failed or unreadable; missing or malformed
};

} // namespace tamsel
