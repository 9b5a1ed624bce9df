// The list window: every file a checksum list names, checked by the core's
// list run (the same results as "tamsel --check"), a row each in a table
// that grows in batches while the run goes on. The list's signature, where
// it has one, is checked first and shown above the table; a list whose
// signature is refused is not checked at all. The run lives on a worker;
// closing the window stops it at once.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QTimer>
#include <array>
#include <deque>
#include <memory>
#include <memory_resource>
#include <stop_token>
#include <string>
#include <vector>

#include "core/checksum/CheckRun.h"
#include "core/io/BlockMemory.h"
#include "core/paint/ColorRef.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace tamsel {

class CColourLabel;

// One row of the table: a line of the list that counts, kept small, since a
// long list holds many. The computed digest is kept as bytes, and the
// listed one only where it is not that digest in lower case, as nearly
// every good line is: such a row holds no memory beyond itself.
struct ListRow {
    std::size_t lineNumber = 0;
    std::uint64_t size = 0; // of the file read
    std::string name;
    std::string reason;
    std::string expected; // as listed, unless it is Computed()
    std::array<unsigned char, 64> computed{};
    std::uint8_t computedBytes = 0;
    CheckStatus status = CheckStatus::Pending;
    Algorithm kind = Algorithm::SHA256;

    static ListRow From(CheckItem&& item);
    std::string Computed() const;
    std::string Expected() const;
    // The item again, as the run gave it (but where it was read).
    CheckItem Item() const;
};

// Rows as the run hands them over, in memory of the window's own.
using RowChunk = std::pmr::vector<ListRow>;

// The rows, as the table shows them: file, status (by word, colour and
// icon), size, expected and computed hash.
class CheckResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { File, Status, Size, Expected, Computed, ColumnCount };
    // The role that gives a row's CheckStatus, for the filter and for tests.
    static constexpr int kStatusRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Appends a batch of rows, in chunks, at once: one insertion for the
    // whole batch.
    void Append(std::vector<RowChunk> chunks);
    std::size_t RowTotal() const { return m_chunkEnds.empty() ? 0 : m_chunkEnds.back(); }
    const ListRow& Row(std::size_t row) const;
    // Where the rows to append are to be kept: it lives as long as they do.
    const std::shared_ptr<std::pmr::memory_resource>& Memory() const { return m_memory; }

signals:
    // After each batch: how many rows it brought (tests count the batches).
    void batchAppended(int rows);

private:
    // The rows in the chunks the run handed over, kept as they came: a
    // long list costs no allocation and no move per row. m_chunkEnds holds
    // the row after each chunk's last.
    std::shared_ptr<std::pmr::memory_resource> m_memory = MakeBulkMemory(); // the rows' memory
    std::vector<RowChunk> m_chunks;
    std::vector<std::size_t> m_chunkEnds;
    mutable std::array<QIcon, 3> m_icons; // OK; failed or unreadable; missing or malformed
};

struct ListFeed;

class CListDlg : public QDialog {
    Q_OBJECT
public:
    // list: the checksum list file, the system's bytes. The run starts when
    // the window is shown.
    explicit CListDlg(std::string list, QWidget* parent = nullptr);
    ~CListDlg() override;

    CheckResultsModel& Model() { return m_model; }
    const CheckCounts& Counts() const { return m_counts; }
    bool Running() const { return m_running; }
    // The line above the table: the list and what its signature said.
    QString SignatureText() const;
    QString SummaryText() const;

    // Exports the whole result; 1 when written, 0 after telling why not.
    int ExportCsv(const QString& path);
    int ExportHtml(const QString& path);

public slots:
    void Start();
    void Stop();
    void OnExport();
    void CopySelectedRows();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void TakeFromFeed();
    void Finish();
    void ShowProgress(std::size_t lines);

    std::string m_list;
    CheckResultsModel m_model;
    QSortFilterProxyModel* m_problems = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_listLabel = nullptr;
    CColourLabel* m_signature = nullptr;
    COLORREF m_signatureColour = kBlack;
    QLabel* m_summary = nullptr;
    QLabel* m_speed = nullptr;
    QProgressBar* m_progress = nullptr;
    QCheckBox* m_onlyProblems = nullptr;
    QCheckBox* m_showHashes = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_export = nullptr;
    QImage m_face; // the shaded face, upright, in the screen's format
    QSize m_faceSize;
    qint64 m_facePalette = 0;

    std::shared_ptr<ListFeed> m_feed;
    std::stop_source m_runStop{std::nostopstate};
    QTimer m_drain;
    QElapsedTimer m_clock;
    CheckCounts m_counts;
    std::uint64_t m_bytesRead = 0;
    std::string m_signatureWords;
    bool m_started = false;
    bool m_running = false;
};

} // namespace tamsel
