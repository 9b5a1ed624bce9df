/*
 * Runs the check or the making of a checksum list on a worker thread and shows its rows as they
 * come. The first show calls Start; from then on a timer, and an event posted when the run ends,
 * call TakeFromRun on the GUI thread, which moves rows into the model, adds them to the counts and
 * calls Finish once the run is done and no row waits. Choosing another algorithm replaces the run
 * and starts again. A made list must be saved by SaveList before OnSign can sign it, again on a
 * worker.
 */
#include "gui/list/ListDlg.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "core/checksum/ChecksumLine.h"
#include "core/io/NativePath.h"
#include "core/io/WholeFile.h"
#include "core/paint/ColorRef.h"
#include "core/paint/DibSurface.h"
#include "core/process/Process.h"
#include "core/report/ListReport.h"
#include "core/report/ReportFile.h"
#include "core/text/VisibleText.h"
#include "core/verify/ListMaking.h"
#include "core/verify/ListRun.h"
#include "core/verify/ListSigning.h"
#include "gui/controls/ColourLabel.h"
#include "gui/controls/DibPaint.h"
#include "gui/platform/Platform.h"
#include "gui/platform/Workers.h"

namespace tamsel {

namespace {

// Rows reach the table ten times a second, all that have come (in batches
// of up to 50,000, for at most 15 ms): the table is laid out and painted
// anew at each batch, and more often would cost the run its pace, while a
// long list never holds the event loop for long.
constexpr int kDrainMilliseconds = 100;
// Looked at after each batch, so one batch may overrun it; the next tick then takes up the rest.
constexpr qint64 kDrainBudgetMilliseconds = 15;
constexpr std::size_t kRowsPerBatch = 50000;
// Posted to the dialog by the run's end callback and handled in customEvent.
const QEvent::Type kRunEnded = static_cast<QEvent::Type>(QEvent::User + 1);

// Paths and tool messages may hold bytes that are not UTF-8, so they are made valid before Qt
// decodes them.
QString FromBytes(const std::string& text) {
    return QString::fromStdString(ToValidUtf8(text));
}

// Skipped and Pending count as problems too: whatever is neither Ok nor Hashed stays visible under
// the filter.
bool IsProblem(CheckStatus status) {
    return status != CheckStatus::Ok && status != CheckStatus::Hashed;
}

// Only the rows that are not OK, when the user asks for them.
class ProblemFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetOnlyProblems(bool only) {
        m_only = only;
        // Without this the proxy would go on using the answers it worked out under the old
        // setting.
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!m_only)
            return true;
        // The status belongs to the whole row, so any column would do; column 0 is asked.
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        return IsProblem(static_cast<CheckStatus>(
            sourceModel()->data(index, CheckResultsModel::kStatusRole).toInt()));
    }

private:
    bool m_only = false;
};

} // namespace

StartedList StartListCheck(std::string list) {
    // Braced initialisers are evaluated from left to right, so the first member copies the list
    // before the second moves it away. The order of the two must stay.
    StartedList started{list, std::make_shared<ListRun>(std::move(list))};
    // The worker's lambda holds its own shared pointer to the run, so the run outlives a dialog
    // that closes early. The stop source comes back through started.stop.
    if (!platform::StartWorker([run = started.run](std::stop_token stop) { run->Run(stop); },
                               &started.stop))
        started.run->Fail("no worker thread could be started");
    return started;
}

StartedList StartListMaking(std::vector<std::string> paths) {
    ListMakingRequest request;
    request.paths = std::move(paths);
    auto run = std::make_shared<ListRun>(std::move(request));
    // The paths have been moved into the run by now, so the folder to show is asked of the run.
    StartedList started{run->Folder(), run};
    if (!platform::StartWorker([run](std::stop_token stop) { run->Run(stop); }, &started.stop))
        run->Fail("no worker thread could be started");
    return started;
}

// Makes the run without starting it, leaving that to Start.
CListDlg::CListDlg(std::string list, QWidget* parent)
    : CListDlg(StartedList{list, std::make_shared<ListRun>(list)}, parent) {}

// A stop source that can stop something is the sign that a worker already has this run; Start then
// does not launch a second one. The model gets a shared pointer that points at the rows but shares
// ownership of the whole run, so the rows cannot vanish under the view.
CListDlg::CListDlg(StartedList started, QWidget* parent)
    : QDialog(parent), m_list(std::move(started.list)), m_run(std::move(started.run)),
      m_model(std::shared_ptr<CheckRows>(m_run, &m_run->Rows()), this),
      m_runStop(std::move(started.stop)), m_runStarted(m_runStop.stop_possible()) {
    // Fixed for the dialog's life: MakeWith replaces the run only with another making one, so the
    // captions and connections chosen from this stay right.
    const bool making = m_run->Making();
    setWindowTitle(making ? tr("Tamsel - New checksum list")
                          : tr("Tamsel - %1").arg(QFileInfo(FromBytes(m_list)).fileName()));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(760, 520);

    m_listLabel =
        new QLabel(making ? tr("A checksum list of the files in %1").arg(FromBytes(m_list))
                          : tr("Checksum list: %1").arg(FromBytes(m_list)),
                   this);
    // A path could otherwise be taken for rich text and shown with its markup applied.
    m_listLabel->setTextFormat(Qt::PlainText);
    m_listLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_signature = new CColourLabel(this);
    // Asked at each paint, so a change of m_signatureColour shows after an update() and needs no
    // new query.
    m_signature->SetColourQuery([this] { return m_signatureColour; });
    m_signature->setTextFormat(Qt::PlainText);
    m_signature->setWordWrap(true);
    m_signature->setVisible(false);
    m_signature->setAccessibleName(tr("Signature"));

    auto* filter = new ProblemFilter(this);
    filter->setSourceModel(&m_model);
    m_problems = filter;
    m_table = new QTableView(this);
    // The filter stands between only while it filters: rows inserted through
    // it cost far more than rows inserted straight into the view.
    m_table->setModel(&m_model);
    m_table->setAccessibleName(tr("Files of the list"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setVisible(false);
    // Rows of one height: the view never measures a row it does not show.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setSectionResizeMode(CheckResultsModel::File,
                                                      QHeaderView::Stretch);
    m_table->setColumnHidden(CheckResultsModel::Expected, true);
    m_table->setColumnHidden(CheckResultsModel::Computed, true);
    // Lets eventFilter take the copy key before the table's own handling, which copies less than a
    // row.
    m_table->installEventFilter(this);

    m_onlyProblems = new QCheckBox(tr("Show only &problems"), this);
    connect(m_onlyProblems, &QCheckBox::toggled, this, [this, filter](bool only) {
        filter->SetOnlyProblems(only);
        // A change of model makes the header build its sections anew, so the hidden columns are
        // set again from the check box below.
        m_table->setModel(only ? static_cast<QAbstractItemModel*>(filter) : &m_model);
        m_table->setColumnHidden(CheckResultsModel::Expected, !m_showHashes->isChecked());
        m_table->setColumnHidden(CheckResultsModel::Computed, !m_showHashes->isChecked());
    });
    m_showHashes = new QCheckBox(tr("Show &hashes"), this);
    connect(m_showHashes, &QCheckBox::toggled, this, [this](bool show) {
        m_table->setColumnHidden(CheckResultsModel::Expected, !show);
        m_table->setColumnHidden(CheckResultsModel::Computed, !show);
    });
    m_export = new QPushButton(making ? tr("&Save list...") : tr("&Export..."), this);
    m_export->setEnabled(false);
    // The same button saves the list in making mode and exports the results in checking mode.
    connect(m_export, &QPushButton::clicked, this,
            making ? &CListDlg::OnSaveList : &CListDlg::OnExport);
    m_sign = new QPushButton(tr("S&ign..."), this);
    m_sign->setEnabled(false);
    m_sign->setVisible(making);
    m_sign->setToolTip(tr("Sign the saved list with minisign, signify, ssh-keygen or gpg"));
    connect(m_sign, &QPushButton::clicked, this, &CListDlg::OnSign);
    // The algorithm of the list made: any the table knows; another chosen
    // hashes the files again.
    QLabel* algorithmLabel = nullptr;
    if (making) {
        m_algorithm = new QComboBox(this);
        // SHA-256, what lists are most often made of, first; then the
        // table's order.
        std::vector<const AlgorithmInfo*> offered = {&InfoFor(Algorithm::SHA256)};
        for (const AlgorithmInfo& info : Algorithms()) {
            if (info.algorithm != Algorithm::SHA256)
                offered.push_back(&info);
        }
        for (const AlgorithmInfo* offer : offered) {
            const AlgorithmInfo& info = *offer;
            const QString name = QString::fromLatin1(info.name);
            m_algorithm->addItem(info.algorithm == Algorithm::CRC32 ? tr("%1 (SFV)").arg(name)
                                                                    : name,
                                 static_cast<int>(info.algorithm));
        }
        // Done before the signal is connected, so showing the run's present algorithm does not
        // call MakeWith.
        m_algorithm->setCurrentIndex(
            m_algorithm->findData(static_cast<int>(m_run->MakingAlgorithm())));
        algorithmLabel = new QLabel(tr("&Algorithm:"), this);
        algorithmLabel->setBuddy(m_algorithm);
        connect(m_algorithm, &QComboBox::currentIndexChanged, this, [this](int index) {
            MakeWith(static_cast<Algorithm>(m_algorithm->itemData(index).toInt()));
        });
    }
    m_stop = new QPushButton(tr("&Stop"), this);
    // One button with two tasks, told apart by m_running and not by its caption: it stops a run
    // that is going and closes the window afterwards.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_running)
            Stop();
        else
            close();
    });

    m_progress = new QProgressBar(this);
    // Progress is counted in thousandths, so the range does not depend on the number of lines.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(tr("Progress"));
    m_speed = new QLabel(this);
    m_summary = new QLabel(this);
    m_summary->setAccessibleName(tr("Summary"));
    QFont bold = m_summary->font();
    bold.setBold(true);
    m_summary->setFont(bold);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_onlyProblems);
    buttons->addWidget(m_showHashes);
    buttons->addStretch();
    if (m_algorithm != nullptr) {
        buttons->addWidget(algorithmLabel);
        buttons->addWidget(m_algorithm);
    }
    buttons->addWidget(m_export);
    buttons->addWidget(m_sign);
    buttons->addWidget(m_stop);
    auto* status = new QHBoxLayout;
    status->addWidget(m_summary, 1);
    status->addWidget(m_speed);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_listLabel);
    layout->addWidget(m_signature);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_progress);
    layout->addLayout(status);
    layout->addLayout(buttons);
    KeepTextsLegibleOnFace(this);

    m_drain.setInterval(kDrainMilliseconds);
    connect(&m_drain, &QTimer::timeout, this, &CListDlg::TakeFromRun);
}

CListDlg::~CListDlg() {
    // Asks the worker to stop and does not wait for it; the worker's own shared pointer keeps the
    // run alive until it returns.
    if (m_runStop.stop_possible())
        m_runStop.request_stop();
    // The end callback captures this, so it is taken away before the dialog is gone.
    m_run->SetEnded({});
}

void CListDlg::customEvent(QEvent* event) {
    // The timer may have seen the end first and called Finish; the event that arrives after that
    // is dropped here. If the budget leaves rows waiting, the timer carries on.
    if (event->type() == kRunEnded && m_running)
        TakeFromRun();
}

void CListDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window hidden and shown again keeps its results.
    if (!m_started)
        Start();
}

void CListDlg::Start() {
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    // Told at once when the run ends, rather than at the next tick.
    m_run->SetEnded([this] { QCoreApplication::postEvent(this, new QEvent(kRunEnded)); });
    m_summary->setText(m_run->Making() ? tr("Hashing...") : tr("Checking..."));
    m_clock.start();
    // A run that could not get a worker is marked as failed, and the timer started below reports
    // it through the same path as any other end.
    if (!m_runStarted &&
        !platform::StartWorker([run = m_run](std::stop_token stop) { run->Run(stop); }, &m_runStop))
        m_run->Fail("no worker thread could be started");
    m_drain.start();
}

// Goes back to the state before the first Start, but with a new run. Asking for the algorithm
// already in use changes nothing, so the files are not hashed again for it.
void CListDlg::MakeWith(Algorithm algorithm) {
    if (!m_run->Making() || algorithm == m_run->MakingAlgorithm())
        return;
    if (m_algorithm != nullptr && m_algorithm->currentData().toInt() != static_cast<int>(algorithm))
        m_algorithm->setCurrentIndex(m_algorithm->findData(static_cast<int>(algorithm)));
    // The run going is stopped and forgotten: it may end on its worker
    // while the new one starts, but nothing of it reaches the window.
    if (m_runStop.stop_possible())
        m_runStop.request_stop();
    // Without this the old run could still post its end to the window.
    m_run->SetEnded({});
    // Copied from the old run before m_run is replaced, so the paths and other settings carry over
    // and only the algorithm changes.
    ListMakingRequest request = *m_run->MakingRequest();
    request.algorithm = algorithm;
    m_run = std::make_shared<ListRun>(std::move(request));
    m_model.SetRows(std::shared_ptr<CheckRows>(m_run, &m_run->Rows()));
    // A source without a state makes stop_possible() false: there is no worker to stop until Start
    // makes one.
    m_runStop = std::stop_source(std::nostopstate);
    m_runStarted = false;
    m_started = false;
    // The model begins again at row 0, so counts and bytes kept from the old run would be added to
    // twice.
    m_counts = {};
    m_bytesRead = 0;
    // A list saved under the old algorithm is no longer what the window shows, so OnSign must not
    // find it.
    m_saved.clear();
    m_sign->setEnabled(false);
    m_export->setEnabled(false);
    m_progress->setValue(0);
    m_stop->setText(tr("&Stop"));
    m_stop->setEnabled(true);
    m_drain.stop();
    Start();
}

// Only a request: m_running stays true until the run reports its end, and the button stays
// disabled until Finish turns it into Close, so a second click cannot close the window in between.
void CListDlg::Stop() {
    if (m_runStop.stop_possible())
        m_runStop.request_stop();
    m_stop->setEnabled(false);
}

void CListDlg::TakeFromRun() {
    QElapsedTimer spent;
    spent.start();
    // The state is read before the rows: a run seen done has published all
    // its rows, and they are all taken below unless the budget runs out.
    const ListRunState state = m_run->State();
    // A batch at a time, for as long as the tick's budget lasts: the table
    // keeps up with the run and the event loop is never held long.
    CheckRows::Taken taken;
    // Takes at least one batch whatever the budget. With 120,000 rows published and time enough,
    // the batches are 50,000, 50,000 and 20,000.
    do {
        const std::size_t first = m_model.RowTotal();
        taken = m_model.TakeRows(kRowsPerBatch);
        // Only the rows this batch added are walked, so each row is counted once and the cost
        // follows the batch, not the length of the table.
        for (std::size_t row = first; row < m_model.RowTotal(); ++row) {
            m_counts.Add(m_model.Row(row).status);
            m_bytesRead += m_model.Row(row).size;
        }
    } while (taken.waiting > 0 && spent.elapsed() < kDrainBudgetMilliseconds);
    // The words may be known long before the run ends. They are put up once, at the first tick
    // that finds them, and not set again at each tick.
    if (m_signatureWords.empty() && !state.signature.empty()) {
        m_signatureWords = state.signature;
        m_signature->setText(SignatureText());
        m_signature->setVisible(true);
        m_signatureColour = state.refused ? kStatusRed : kBlack;
        m_signature->update();
    }
    m_summary->setText(SummaryText());
    ShowProgress(state.lines);
    // A run that is done while rows still wait is not finished yet, or the summary would be short
    // of them; a later tick takes the rest and comes here again.
    if (state.done && taken.waiting == 0)
        Finish(state);
}

void CListDlg::ShowProgress(std::size_t lines) {
    // Blank lines and comments count among the lines, not among the rows:
    // the bar may stop a little short of its end before the run does.
    const std::size_t done = m_counts.Lines();
    // With 200 lines and 50 rows this gives 250 of 1000. The smaller of the two counts keeps the
    // value in range, and the outer test keeps an unknown total of 0 from being divided by.
    if (lines > 0)
        m_progress->setValue(static_cast<int>(std::min(done, lines) * 1000 / lines));
    const double seconds = static_cast<double>(m_clock.elapsed()) / 1000.0;
    // Too little has been measured in the first half second for a steady figure, and with no row
    // done the time left would divide by zero.
    if (seconds < 0.5 || done == 0)
        return;
    QString text = tr("%1/s").arg(QLocale().formattedDataSize(
        static_cast<qint64>(static_cast<double>(m_bytesRead) / seconds)));
    // Assumes the remaining lines take as long as those done: 50 of 200 lines in 10 seconds gives
    // 10 * 150 / 50 = 30 seconds. The added half rounds to the nearest second. Lines are counted,
    // not bytes, so unequal files make the guess jump.
    if (lines > done)
        text +=
            tr(", about %1 s left")
                .arg(static_cast<qlonglong>(
                    seconds * static_cast<double>(lines - done) / static_cast<double>(done) + 0.5));
    m_speed->setText(text);
}

// The timer stops first and m_running goes false, which makes later end events idle and lets the
// button close the window. The bar is set to its maximum because skipped lines may have left it
// short.
void CListDlg::Finish(const ListRunState& state) {
    m_drain.stop();
    m_running = false;
    m_progress->setValue(m_progress->maximum());
    m_speed->clear();
    const std::string& error = state.error;
    const bool refused = state.refused;
    QString summary = SummaryText();
    // A refusal replaces the counts and takes precedence over an error, whereas an error is added
    // behind the counts reached so far.
    if (refused)
        summary = tr("The list's signature is refused: none of its files was checked");
    else if (!error.empty())
        summary +=
            QStringLiteral(" - ") + tr("the list could not be read: %1").arg(FromBytes(error));
    m_summary->setText(summary);
    m_stop->setText(tr("&Close"));
    m_stop->setEnabled(true);
    // A refused list has no results worth keeping, and a made list needs at least one hashed file
    // to have a line. A check that stopped early can still be exported.
    m_export->setEnabled(!refused && (!m_run->Making() || m_counts.hashed > 0));
    // The end is announced to a screen reader.
    m_summary->setAccessibleDescription(summary);
    QAccessibleEvent announced(m_summary, QAccessible::NameChanged);
    platform::SendAccessibleEvent(&announced);
    emit runEnded();
}

QString CListDlg::SignatureText() const {
    return m_signatureWords.empty() ? QString()
                                    : tr("Signature: %1").arg(FromBytes(m_signatureWords));
}

QString CListDlg::SummaryText() const {
    return QString::fromStdString(CountsText(m_counts));
}

void CListDlg::closeEvent(QCloseEvent* event) {
    // Stopped at once; the worker ends on its own, into a feed only it holds.
    if (m_running)
        Stop();
    // No tick may work on a window that is closed.
    m_drain.stop();
    QDialog::closeEvent(event);
}

void CListDlg::paintEvent(QPaintEvent* event) {
    // One face per size and palette, kept ready to draw: the rows coming in
    // repaint the labels over it many times a second, and a fresh face (or
    // a fresh copy of it) each time would cost more than the rows. Only the
    // part being painted is drawn.
    if (m_faceSize != size() || m_facePalette != palette().cacheKey()) {
        CDibSurface background;
        FillShadedFace(background, width(), height(), FaceColorsOf(palette()));
        // UprightImage gives colours through a table; this opaque 32-bit form is drawn without
        // converting at each paint.
        m_face = UprightImage(background).convertToFormat(QImage::Format_RGB32);
        m_faceSize = size();
        m_facePalette = palette().cacheKey();
    }
    QPainter painter(this);
    // Source and target are the same rectangle because the face is exactly as large as the window.
    painter.drawImage(event->rect(), m_face, event->rect());
}

// Only the table's copy key is taken; other events go on to the dialog and the table.
bool CListDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        CopySelectedRows();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CListDlg::CopySelectedRows() {
    QString text;
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    for (const QModelIndex& index : selected) {
        // While the filter is on, the view's row numbers are the proxy's. Row 2 on screen may be
        // row 700 of the run, and only the latter may index the model.
        const QModelIndex source =
            m_table->model() == m_problems ? m_problems->mapToSource(index) : index;
        const CheckItem item = m_model.Row(static_cast<std::size_t>(source.row())).Item();
        // One line per row with tabs between name, status, expected and computed hash, which a
        // spreadsheet splits into columns. Both hashes are copied even when their columns are
        // hidden.
        text += FromBytes(item.name) + QLatin1Char('\t') + tr(StatusWord(item.status)) +
                QLatin1Char('\t') + QString::fromStdString(item.expected) + QLatin1Char('\t') +
                QString::fromStdString(item.computed) + QLatin1Char('\n');
    }
    // Computed hashes among them: marked as the program's own output, which
    // the main dialog never takes as a published hash.
    if (!text.isEmpty())
        platform::CopyProgramOutput(text);
}

// Gives a function that walks the rows when called, instead of a copied list. It holds this, so it
// must be used while the dialog lives. It covers the rows the model has taken, whatever the filter
// hides.
ForEachItem CListDlg::Items() const {
    return [this](const std::function<void(const CheckItem&)>& each) {
        for (std::size_t row = 0; row < m_model.RowTotal(); ++row)
            each(m_model.Row(row).Item());
    };
}

// Gives 1 when the file was written and 0 after telling the user that it was not.
int CListDlg::ExportCsv(const QString& path) {
    const ReportWrite result = WriteWholeFile(platform::ToSystemPath(path), BuildListCsv(Items()));
    if (result == ReportWrite::Written)
        return 1;
    platform::ShowError(this, tr("%1 could not be written").arg(path));
    return 0;
}

int CListDlg::ExportHtml(const QString& path) {
    // The report also gets the list's name, the signature's words and the totals, so it can be
    // read without the window.
    const ReportWrite result =
        WriteWholeFile(platform::ToSystemPath(path),
                       BuildListHtml(ToValidUtf8(m_list), m_signatureWords, Items(), m_counts));
    if (result == ReportWrite::Written)
        return 1;
    platform::ShowError(this, tr("%1 could not be written").arg(path));
    return 0;
}

void CListDlg::OnExport() {
    const QStringList filters = {tr("CSV file (*.csv)"), tr("HTML report (*.html)")};
    const auto choice =
        platform::ChooseSaveFile(this, QStringLiteral("Tamsel_List_Result"), filters);
    if (!choice)
        return;
    // The types are numbered from 1 in the order of filters: 2 is HTML, and any other value falls
    // back to CSV.
    const bool csv = choice->typeIndex != 2;
    QString path = choice->path;
    const QString suffix = csv ? QStringLiteral(".csv") : QStringLiteral(".html");
    // "result" becomes "result.csv", while "result.CSV" is left alone.
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    // Asked after the suffix is added, since the file dialog may have seen another name than the
    // one to be written.
    if (PathExists(platform::ToSystemPath(path)) &&
        !platform::AskYesNo(
            this,
            tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName())))
        return;
    csv ? ExportCsv(path) : ExportHtml(path);
}

void CListDlg::OnSaveList() {
    const ListMaking made = m_run->Made();
    const Algorithm algorithm = m_run->MakingAlgorithm();
    // Proposed beside the files: SHA256SUMS, or NAME.sha256 for one file.
    const std::string oneFile =
        made.files.size() == 1 ? Utf8Path(NativePath(made.files.front().path).filename()) : "";
    const QString initial =
        FromBytes(Utf8Path(NativePath(m_list) / NativePath(ListNameFor(algorithm, oneFile))));
    // The file types' patterns show every file: the list may have any name.
    const AlgorithmInfo& info = InfoFor(algorithm);
    const QString name = QString::fromLatin1(info.name);
    // listTool may be null for an algorithm; the empty text then leads to the plain caption, which
    // names no tool.
    const QString tool = QString::fromLatin1(info.listTool != nullptr ? info.listTool : "");
    QString plain = tr("Plain lines: hash, two blanks, name (*)");
    if (algorithm == Algorithm::CRC32)
        plain = tr("SFV lines, as %1 writes them: name, a blank, hash (*)").arg(tool);
    else if (!tool.isEmpty())
        plain = tr("Lines as %1 writes them: hash, two blanks, name (*)").arg(tool);
    const QStringList filters = {plain, tr("BSD lines: %1 (name) = hash (*)").arg(name)};
    const auto choice = platform::ChooseSaveFile(this, initial, filters);
    if (!choice)
        return;
    if (PathExists(platform::ToSystemPath(choice->path)) &&
        !platform::AskYesNo(this, tr("%1 already exists.\nDo you want to replace it?")
                                      .arg(QFileInfo(choice->path).fileName())))
        return;
    // The second type is the BSD form, passed on as tag.
    SaveList(choice->path, choice->typeIndex == 2);
}

// Makes the whole text in memory, writes it, reads it back and only then records it in m_saved. A
// failure on the way shows its message and gives 0; 1 means that the file holds exactly the text
// made.
int CListDlg::SaveList(const QString& path, bool tag) {
    const std::string target = platform::ToSystemPath(path);
    const Algorithm algorithm = m_run->MakingAlgorithm();
    const ListMaking lines = ForList(m_run->Made(), target);
    std::string text;
    std::string unreadable;
    TaggedFor tagged = TaggedFor::No;
    // This comes before the write, so a name that cannot be put in a line leaves an existing file
    // at the target untouched.
    if (!ChecksumListText(lines, algorithm, tag, target, text, unreadable, &tagged)) {
        platform::ShowError(this, tr("The line for %1 would not read back as it is written; "
                                     "nothing was saved.")
                                      .arg(FromBytes(unreadable)));
        return 0;
    }
    if (WriteWholeFile(target, text) != ReportWrite::Written) {
        platform::ShowError(this, tr("%1 could not be written.").arg(path));
        return 0;
    }
    // Read back as it was written before it is said to be saved.
    std::string written;
    if (!ReadWholeFile(target, nullptr, SystemFileSystem(), text.size() + 1, written).Read() ||
        written != text) {
        platform::ShowError(this, tr("%1 does not read back as it was written.").arg(path));
        return 0;
    }
    // The system path, which OnSign hands to the signing tool; an empty m_saved means there is
    // nothing to sign.
    m_saved = target;
    // A signature cannot vouch for a file through a checksum anyone can
    // match: such a list is not offered for signing.
    const bool signable = CatchesTampering(algorithm);
    m_sign->setEnabled(signable);
    m_sign->setToolTip(
        signable ? tr("Sign the saved list with minisign, signify, ssh-keygen or gpg")
                 : tr("A list of %1 checksums is not signed: anyone can make another file with "
                      "the same checksum")
                       .arg(InfoFor(algorithm).name));
    const QString name = QFileInfo(path).fileName();
    QString said =
        lines.files.size() == 1
            ? tr("Saved %1: 1 file, read back as written").arg(name)
            : tr("Saved %1: %2 files, read back as written")
                  .arg(name, QString::number(static_cast<qulonglong>(lines.files.size())));
    // Lines may come out tagged although the user chose the plain form, and the message then says
    // why. For FileName, unreadable holds the name concerned even though the text was made.
    if (tagged == TaggedFor::ListName)
        said += tr("; tagged lines, since its name does not say %1").arg(InfoFor(algorithm).name);
    else if (tagged == TaggedFor::FileName)
        said += tr("; tagged lines, since an SFV line cannot name %1").arg(FromBytes(unreadable));
    m_summary->setText(said);
    m_summary->setAccessibleDescription(said);
    return 1;
}

void CListDlg::OnSign() {
    if (m_saved.empty())
        return;
    // The order must match tools[] below, because the chosen index picks from both.
    const QStringList kinds = {tr("minisign (LIST.minisig)"), tr("signify (LIST.sig)"),
                               tr("SSH, with ssh-keygen (LIST.sig)"),
                               tr("OpenPGP, with gpg (LIST.asc)")};
    const std::optional<int> kind = platform::ChooseOne(
        this, tr("Sign %1 with:").arg(QFileInfo(FromBytes(m_saved)).fileName()), kinds);
    if (!kind)
        return;
    SigningRequest request;
    request.list = m_saved;
    const SigningTool tools[] = {SigningTool::Minisign, SigningTool::Signify, SigningTool::Ssh,
                                 SigningTool::OpenPgp};
    request.tool = tools[*kind];
    if (request.tool == SigningTool::OpenPgp) {
        // One of the user's secret keys, as gpg lists them.
        const std::vector<GpgSecretKey> keys =
            GpgSecretKeys(RunProgram("gpg", {"--list-secret-keys", "--with-colons"}).output);
        if (keys.empty()) {
            platform::ShowError(this, tr("gpg has no secret key to sign with."));
            return;
        }
        QStringList names;
        // The list shows the last 16 characters of a fingerprint to stay readable. names and keys
        // run in the same order, so the chosen index finds the full fingerprint that goes into the
        // request.
        for (const GpgSecretKey& secret : keys)
            names.append(QString::fromStdString(VisibleText(secret.userId)) + QStringLiteral("  ") +
                         QString::fromStdString(secret.fingerprint).right(16));
        const std::optional<int> key =
            platform::ChooseOne(this, tr("Sign with the key of:"), names);
        if (!key)
            return;
        request.key = keys[static_cast<std::size_t>(*key)].fingerprint;
    } else {
        const QString key = platform::ChooseOpenFile(this);
        if (key.isEmpty())
            return;
        // For the three other tools the key is the path of a file the user picks, not a
        // fingerprint.
        request.key = platform::ToSystemPath(key);
    }
    // While the tool works, the list must not be saved over, signed twice or made anew with
    // another algorithm. m_algorithm exists here because the Sign button is shown only when
    // making.
    m_sign->setEnabled(false);
    m_export->setEnabled(false);
    m_algorithm->setEnabled(false);
    m_summary->setText(
        tr("Signing with %1...").arg(QString::fromStdString(SigningProgram(request.tool))));
    // The tool may wait for its passphrase (gpg's pinentry): on a worker,
    // while the window answers.
    QPointer<CListDlg> window(this);
    // The worker gets its own copy of the request and a guarded pointer, never the bare dialog.
    // The result is queued to the GUI thread, and the pointer is tested there, on the thread that
    // destroys the dialog, so a window closed meanwhile is simply skipped.
    const bool started = platform::StartWorker([window, request](std::stop_token) {
        const SigningResult result = SignList(request);
        QMetaObject::invokeMethod(
            qApp,
            [window, result] {
                if (window)
                    window->SigningDone(result);
            },
            Qt::QueuedConnection);
    });
    // SigningDone will not be called in this case, so the controls are given back here.
    if (!started) {
        m_sign->setEnabled(true);
        m_export->setEnabled(true);
        m_algorithm->setEnabled(true);
        platform::ShowError(this, tr("No worker thread could be started to sign the list."));
    }
}

void CListDlg::SigningDone(const SigningResult& result) {
    // Follows the same rule as SaveList instead of enabling the button outright.
    m_sign->setEnabled(CatchesTampering(m_run->MakingAlgorithm()));
    m_export->setEnabled(true);
    m_algorithm->setEnabled(true);
    // Both outcomes end with signingEnded, so a listener hears of a failure as well as of a
    // signature.
    if (!result.good) {
        m_summary->setText(tr("The list is not signed"));
        platform::ShowError(this, tr("The list is not signed: %1").arg(FromBytes(result.problem)));
        emit signingEnded(false);
        return;
    }
    const QString said =
        tr("Signed: %1").arg(QFileInfo(FromBytes(result.signatureFile)).fileName());
    m_summary->setText(said);
    m_summary->setAccessibleDescription(said);
    platform::ShowInformation(this, tr("%1 is signed:\n\n%2")
                                        .arg(QFileInfo(FromBytes(m_saved)).fileName(),
                                             FromBytes(DescribeSignature(result.checked))));
    emit signingEnded(true);
}

} // namespace tamsel
