// The list window: every file a checksum list names, checked by the core's
// list run (the same results as "tamsel --check"), a row each in a table
// that grows in batches while the run goes on. The list's signature, where
// it has one, is checked first and shown above the table; a list whose
// signature is refused is not checked at all. The run lives on a worker;
// closing the window stops it at once.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "core/checksum/CheckRun.h"
#include "core/paint/ColorRef.h"
#include "core/report/ListReport.h"
#include "core/verify/ListSigning.h"
#include "gui/list/CheckResultsModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace tamsel {

class CColourLabel;

class ListRun;
struct ListRunState;

// A list's check started before its window is made, so that the files are
// read while the toolkit starts.
struct StartedList {
    std::string list;
    std::shared_ptr<ListRun> run;
    std::stop_source stop{std::nostopstate};
};
StartedList StartListCheck(std::string list);
// The same for a list to make of paths: the window's making mode, in which
// each file hashed is a row, then "Save list..." and "Sign...".
StartedList StartListMaking(std::vector<std::string> paths);

class CListDlg : public QDialog {
    Q_OBJECT
public:
    // list: the checksum list file, the system's bytes. The run starts when
    // the window is shown.
    explicit CListDlg(std::string list, QWidget* parent = nullptr);
    // The window of a check already started: it shows it when shown.
    explicit CListDlg(StartedList started, QWidget* parent = nullptr);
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
    // Making mode: writes the list made at path (BSD lines with tag), reads
    // it back, and says so; 1 when saved, 0 after telling why not. The list
    // saved last, the system's bytes; empty before.
    int SaveList(const QString& path, bool tag);
    // Making mode: hashes the files again with algorithm, the rows anew
    // (what the algorithm box does when another is chosen).
    void MakeWith(Algorithm algorithm);
    const std::string& SavedList() const { return m_saved; }

signals:
    // The run has ended and the table shows all it found.
    void runEnded();
    // A signing asked for with "Sign..." has ended (said to the user).
    void signingEnded(bool good);

public slots:
    void Start();
    void Stop();
    void OnExport();
    void OnSaveList();
    void OnSign();
    void CopySelectedRows();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void TakeFromRun();
    void Finish(const ListRunState& state);
    // The rows as the reports take them, one at a time.
    ForEachItem Items() const;
    void ShowProgress(std::size_t lines);
    void SigningDone(const SigningResult& result);

    std::string m_list;
    std::shared_ptr<ListRun> m_run; // shared with the worker, which may outlive the window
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
    QPushButton* m_export = nullptr;  // in making mode, "Save list..."
    QPushButton* m_sign = nullptr;    // making mode only
    QComboBox* m_algorithm = nullptr; // making mode only
    std::string m_saved;
    QImage m_face; // the shaded face, upright, in the screen's format
    QSize m_faceSize;
    qint64 m_facePalette = 0;

    std::stop_source m_runStop{std::nostopstate};
    QTimer m_drain;
    QElapsedTimer m_clock;
    CheckCounts m_counts;
    std::uint64_t m_bytesRead = 0;
    std::string m_signatureWords;
    bool m_started = false;
    bool m_running = false;
    bool m_runStarted = false; // the check was started before the window was made
};

} // namespace tamsel
