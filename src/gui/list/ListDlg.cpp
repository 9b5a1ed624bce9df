#include "gui/list/ListDlg.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <mutex>

#include "core/hashing/FileDigest.h"
#include "core/hashing/HashText.h"
#include "core/paint/ColorRef.h"
#include "core/paint/DibSurface.h"
#include "core/report/ListReport.h"
#include "core/report/ReportFile.h"
#include "core/signature/ListSignature.h"
#include "core/signature/TrustedKeys.h"
#include "core/text/VisibleText.h"
#include "gui/controls/ColourLabel.h"
#include "gui/controls/DibPaint.h"
#include "gui/platform/Platform.h"
#include "gui/platform/Workers.h"

namespace tamsel {

// What the run hands the window: rows not yet shown, the bytes read, and how
// the run ended. The worker fills it under its lock; the window takes from
// it on a timer, a batch at a time, so that a long list never floods the
// event loop with a signal per line.
struct ListFeed {
    std::mutex mutex;
    // Where the rows are kept, shared with the window, which keeps them; it
    // goes after them.
    std::shared_ptr<std::pmr::memory_resource> memory;
    std::deque<RowChunk> rows; // in chunks, as the run hands them over
    std::size_t lines = 0;     // the list's lines, counted before the run: how far it is
    std::string signature;     // what the list's signature said; empty without one
    bool refused = false;      // the signature was refused: nothing was checked
    std::string error;         // why the list could not be read
    bool done = false;
    // The window, told at once when the run ends rather than at its next
    // tick; cleared when the window goes.
    QObject* window = nullptr;
};

namespace {

// Rows reach the table ten times a second, all that have come (in batches
// of up to 50,000, for at most 15 ms): the table is laid out and painted
// anew at each batch, and more often would cost the run its pace, while a
// long list never holds the event loop for long. The run hands rows over in
// chunks of 256, or sooner when it waits for a file.
constexpr int kDrainMilliseconds = 100;
constexpr qint64 kDrainBudgetMilliseconds = 15;
constexpr std::size_t kRowsPerBatch = 50000;
constexpr std::size_t kRowsPerChunk = 256;
const QEvent::Type kRunEnded = static_cast<QEvent::Type>(QEvent::User + 1);

QString FromBytes(const std::string& text) {
    return QString::fromStdString(ToValidUtf8(text));
}

bool IsProblem(CheckStatus status) {
    return status != CheckStatus::Ok;
}

COLORREF StatusColour(CheckStatus status) {
    switch (status) {
    case CheckStatus::Ok:
        return kStatusGreen;
    case CheckStatus::Failed:
    case CheckStatus::Unreadable:
        return kStatusRed;
    case CheckStatus::Missing:
    case CheckStatus::Malformed:
        return MakeColorRef(176, 96, 0);
    case CheckStatus::Skipped:
    case CheckStatus::Pending:
        break;
    }
    return MakeColorRef(110, 110, 110);
}

// Only the rows that are not OK, when the user asks for them.
class ProblemFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetOnlyProblems(bool only) {
        m_only = only;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!m_only)
            return true;
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        return IsProblem(static_cast<CheckStatus>(
            sourceModel()->data(index, CheckResultsModel::kStatusRole).toInt()));
    }

private:
    bool m_only = false;
};

// The worker: the signature first, then the run, into the feed.
void RunListInto(const std::shared_ptr<ListFeed>& feed, const std::string& list,
                 std::stop_token stop) {
    // Rows go over in chunks: when enough have gathered, and whenever the
    // run waits for a file, so that a slow file never holds back the rows
    // before it.
    std::pmr::memory_resource* memory = feed->memory.get();
    RowChunk pending(memory);
    const auto handOver = [&feed, &pending, memory] {
        if (pending.empty())
            return;
        std::lock_guard lock(feed->mutex);
        feed->rows.push_back(std::move(pending));
        pending = RowChunk(memory);
        pending.reserve(kRowsPerChunk);
    };
    pending.reserve(kRowsPerChunk);
    CheckSinks sinks;
    sinks.standardInput = nullptr;
    sinks.result = [&](CheckItem&& item) {
        pending.push_back(ListRow::From(std::move(item)));
        if (pending.size() >= kRowsPerChunk)
            handOver();
    };
    sinks.waiting = handOver;
    // No sizes are asked of the run (a look at every file before it is
    // read): how far it is comes from the lines, counted first.
    const auto countLines = [&feed](std::string_view text) {
        std::lock_guard lock(feed->mutex);
        feed->lines += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    };
    CheckRunOptions options;
    options.ignoreMissing = true; // a file that is not there is "missing", not unreadable
    CheckListResult result;
    if (MayBeSigned(list)) {
        // Of a signed list only what the signature covers is read, and a
        // list whose signature is refused not at all.
        std::string text;
        result.error = ReadWholeList(list, nullptr, SystemFileSystem(), text);
        if (result.error.empty()) {
            ListDecision decision =
                DecideList(list, std::move(text), LoadKeySet(UserTrustSources()), {});
            {
                std::lock_guard lock(feed->mutex);
                if (decision.signature.outcome != SignatureOutcome::None)
                    feed->signature = DescribeSignature(decision.signature);
                feed->refused = !decision.usable;
            }
            countLines(decision.text);
            if (decision.usable)
                result = RunCheckListText(list, decision.text, options, sinks, stop);
        }
    } else {
        // Only a regular file is counted ahead: a pipe would be drained by
        // the count before the run could read it, and a device may never
        // end. A stop ends the count as it ends the run.
        const std::optional<FileHandle> file =
            SystemFileSystem().Stat(list).kind == EntryKind::Regular
                ? SystemFileSystem().OpenRead(list)
                : std::nullopt;
        if (file) {
            std::vector<char> buffer(1 << 16);
            for (std::int64_t count = 0;
                 !stop.stop_requested() &&
                 (count = SystemFileSystem().Read(*file, buffer.data(), buffer.size())) > 0;)
                countLines(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
            SystemFileSystem().Close(*file);
        }
        result = RunCheckList(list, options, sinks, stop);
    }
    handOver();
    std::lock_guard lock(feed->mutex);
    feed->error = result.error;
    feed->done = true;
    if (feed->window != nullptr)
        QCoreApplication::postEvent(feed->window, new QEvent(kRunEnded));
}

} // namespace

ListRow ListRow::From(CheckItem&& item) {
    ListRow row;
    row.lineNumber = item.lineNumber;
    row.size = item.size;
    row.name = std::move(item.name);
    row.reason = std::move(item.reason);
    row.status = item.status;
    row.kind = item.kind;
    // The run gives the computed digest in lower-case hexadecimal, or none.
    row.computedBytes = static_cast<std::uint8_t>(
        FromHex(item.computed, row.computed.data(), row.computed.size()).value_or(0));
    if (item.expected != item.computed)
        row.expected = std::move(item.expected);
    return row;
}

std::string ListRow::Computed() const {
    return computedBytes == 0 ? std::string() : ToHex(computed.data(), computedBytes);
}

std::string ListRow::Expected() const {
    return expected.empty() ? Computed() : expected;
}

CheckItem ListRow::Item() const {
    CheckItem item;
    item.lineNumber = lineNumber;
    item.status = status;
    item.name = name;
    item.kind = kind;
    item.expected = Expected();
    item.computed = Computed();
    item.reason = reason;
    item.size = size;
    return item;
}

int CheckResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(RowTotal());
}

int CheckResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CheckResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(RowTotal()))
        return {};
    const ListRow& row = Row(static_cast<std::size_t>(index.row()));
    if (role == kStatusRole)
        return static_cast<int>(row.status);
    const bool read = row.status == CheckStatus::Ok || row.status == CheckStatus::Failed;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case File:
            return row.status == CheckStatus::Malformed
                       ? tr("line %1").arg(static_cast<qulonglong>(row.lineNumber))
                       : QString::fromStdString(VisibleText(row.name));
        case Status:
            return tr(StatusWord(row.status));
        case Size:
            return read ? QLocale().formattedDataSize(static_cast<qint64>(row.size)) : QString();
        case Expected:
            return QString::fromStdString(row.Expected());
        case Computed:
            return QString::fromStdString(row.Computed());
        default:
            return {};
        }
    case Qt::ToolTipRole:
        return index.column() == Status && !row.reason.empty() ? FromBytes(row.reason) : QVariant();
    case Qt::ForegroundRole: {
        if (index.column() != Status)
            return {};
        // The table takes the palette's base; on a dark one the statuses
        // are drawn in lighter shades of the same colours.
        QColor colour = ToQColor(StatusColour(row.status));
        if (IsDarkPalette(QApplication::palette()))
            colour = colour.lighter(row.status == CheckStatus::Ok ? 300 : 150);
        return colour;
    }
    case Qt::DecorationRole: {
        if (index.column() != Status)
            return {};
        // Made once: an icon made afresh is decoded afresh at each paint.
        if (m_icons[0].isNull()) {
            QStyle* style = QApplication::style();
            m_icons = {style->standardIcon(QStyle::SP_DialogApplyButton),
                       style->standardIcon(QStyle::SP_MessageBoxCritical),
                       style->standardIcon(QStyle::SP_MessageBoxWarning)};
        }
        switch (row.status) {
        case CheckStatus::Ok:
            return m_icons[0];
        case CheckStatus::Failed:
        case CheckStatus::Unreadable:
            return m_icons[1];
        case CheckStatus::Missing:
        case CheckStatus::Malformed:
            return m_icons[2];
        default:
            return {};
        }
    }
    case Qt::TextAlignmentRole:
        return index.column() == Size ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant CheckResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case File:
        return tr("File");
    case Status:
        return tr("Status");
    case Size:
        return tr("Size");
    case Expected:
        return tr("Expected hash");
    case Computed:
        return tr("Computed hash");
    default:
        return {};
    }
}

const ListRow& CheckResultsModel::Row(std::size_t row) const {
    const std::size_t chunk = static_cast<std::size_t>(
        std::upper_bound(m_chunkEnds.begin(), m_chunkEnds.end(), row) - m_chunkEnds.begin());
    return m_chunks[chunk][row - (chunk == 0 ? 0 : m_chunkEnds[chunk - 1])];
}

void CheckResultsModel::Append(std::vector<RowChunk> chunks) {
    std::size_t count = 0;
    for (const RowChunk& chunk : chunks)
        count += chunk.size();
    if (count == 0)
        return;
    const int first = static_cast<int>(RowTotal());
    beginInsertRows({}, first, first + static_cast<int>(count) - 1);
    for (RowChunk& chunk : chunks) {
        if (chunk.empty())
            continue;
        m_chunkEnds.push_back(RowTotal() + chunk.size());
        m_chunks.push_back(std::move(chunk));
    }
    endInsertRows();
    emit batchAppended(static_cast<int>(count));
}

CListDlg::CListDlg(std::string list, QWidget* parent)
    : QDialog(parent), m_list(std::move(list)), m_model(this) {
    setWindowTitle(tr("Tamsel - %1").arg(QFileInfo(FromBytes(m_list)).fileName()));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(760, 520);

    m_listLabel = new QLabel(tr("Checksum list: %1").arg(FromBytes(m_list)), this);
    m_listLabel->setTextFormat(Qt::PlainText);
    m_listLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_signature = new CColourLabel(this);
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
    m_table->installEventFilter(this);

    m_onlyProblems = new QCheckBox(tr("Show only &problems"), this);
    connect(m_onlyProblems, &QCheckBox::toggled, this, [this, filter](bool only) {
        filter->SetOnlyProblems(only);
        m_table->setModel(only ? static_cast<QAbstractItemModel*>(filter) : &m_model);
        m_table->setColumnHidden(CheckResultsModel::Expected, !m_showHashes->isChecked());
        m_table->setColumnHidden(CheckResultsModel::Computed, !m_showHashes->isChecked());
    });
    m_showHashes = new QCheckBox(tr("Show &hashes"), this);
    connect(m_showHashes, &QCheckBox::toggled, this, [this](bool show) {
        m_table->setColumnHidden(CheckResultsModel::Expected, !show);
        m_table->setColumnHidden(CheckResultsModel::Computed, !show);
    });
    m_export = new QPushButton(tr("&Export..."), this);
    m_export->setEnabled(false);
    connect(m_export, &QPushButton::clicked, this, &CListDlg::OnExport);
    m_stop = new QPushButton(tr("&Stop"), this);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        if (m_running)
            Stop();
        else
            close();
    });

    m_progress = new QProgressBar(this);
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
    buttons->addWidget(m_export);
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
    connect(&m_drain, &QTimer::timeout, this, &CListDlg::TakeFromFeed);
}

CListDlg::~CListDlg() {
    if (m_runStop.stop_possible())
        m_runStop.request_stop();
    if (m_feed) {
        std::lock_guard lock(m_feed->mutex);
        m_feed->window = nullptr;
    }
}

void CListDlg::customEvent(QEvent* event) {
    if (event->type() == kRunEnded && m_running)
        TakeFromFeed();
}

void CListDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_started)
        Start();
}

void CListDlg::Start() {
    if (m_started)
        return;
    m_started = true;
    m_running = true;
    m_feed = std::make_shared<ListFeed>();
    m_feed->window = this;
    m_feed->memory = m_model.Memory();
    m_summary->setText(tr("Checking..."));
    m_clock.start();
    auto feed = m_feed;
    auto list = m_list;
    if (!platform::StartWorker(
            [feed, list](std::stop_token stop) { RunListInto(feed, list, stop); }, &m_runStop)) {
        std::lock_guard lock(m_feed->mutex);
        m_feed->error = "no worker thread could be started";
        m_feed->done = true;
    }
    m_drain.start();
}

void CListDlg::Stop() {
    if (m_runStop.stop_possible())
        m_runStop.request_stop();
    m_stop->setEnabled(false);
}

void CListDlg::TakeFromFeed() {
    QElapsedTimer spent;
    spent.start();
    std::size_t lines = 0;
    bool done = false;
    bool more = true;
    // A thousand rows at a time, for as long as the tick's budget lasts: the
    // table keeps up with the run and the event loop is never held long.
    while (more && spent.elapsed() < kDrainBudgetMilliseconds) {
        std::vector<RowChunk> chunks;
        {
            std::lock_guard lock(m_feed->mutex);
            for (std::size_t taken = 0; taken < kRowsPerBatch && !m_feed->rows.empty();) {
                taken += m_feed->rows.front().size();
                chunks.push_back(std::move(m_feed->rows.front()));
                m_feed->rows.pop_front();
            }
            more = !m_feed->rows.empty();
            lines = m_feed->lines;
            done = m_feed->done && !more;
            if (m_signatureWords.empty() && !m_feed->signature.empty()) {
                m_signatureWords = m_feed->signature;
                m_signature->setText(SignatureText());
                m_signature->setVisible(true);
                m_signatureColour = m_feed->refused ? kStatusRed : kBlack;
                m_signature->update();
            }
        }
        for (const RowChunk& chunk : chunks) {
            for (const ListRow& row : chunk) {
                m_counts.Add(row.status);
                m_bytesRead += row.size;
            }
        }
        m_model.Append(std::move(chunks));
    }
    m_summary->setText(SummaryText());
    ShowProgress(lines);
    if (done)
        Finish();
}

void CListDlg::ShowProgress(std::size_t lines) {
    // Blank lines and comments count among the lines, not among the rows:
    // the bar may stop a little short of its end before the run does.
    const std::size_t done = m_counts.Lines();
    if (lines > 0)
        m_progress->setValue(static_cast<int>(std::min(done, lines) * 1000 / lines));
    const double seconds = static_cast<double>(m_clock.elapsed()) / 1000.0;
    if (seconds < 0.5 || done == 0)
        return;
    QString text = tr("%1/s").arg(QLocale().formattedDataSize(
        static_cast<qint64>(static_cast<double>(m_bytesRead) / seconds)));
    if (lines > done)
        text +=
            tr(", about %1 s left")
                .arg(static_cast<qlonglong>(
                    seconds * static_cast<double>(lines - done) / static_cast<double>(done) + 0.5));
    m_speed->setText(text);
}

void CListDlg::Finish() {
    m_drain.stop();
    m_running = false;
    m_progress->setValue(m_progress->maximum());
    m_speed->clear();
    std::string error;
    bool refused = false;
    {
        std::lock_guard lock(m_feed->mutex);
        error = m_feed->error;
        refused = m_feed->refused;
    }
    QString summary = SummaryText();
    if (refused)
        summary = tr("The list's signature is refused: none of its files was checked");
    else if (!error.empty())
        summary +=
            QStringLiteral(" - ") + tr("the list could not be read: %1").arg(FromBytes(error));
    m_summary->setText(summary);
    m_stop->setText(tr("&Close"));
    m_stop->setEnabled(true);
    m_export->setEnabled(!refused);
    // The end is announced to a screen reader.
    m_summary->setAccessibleDescription(summary);
    QAccessibleEvent announced(m_summary, QAccessible::NameChanged);
    platform::SendAccessibleEvent(&announced);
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
        m_face = UprightImage(background).convertToFormat(QImage::Format_RGB32);
        m_faceSize = size();
        m_facePalette = palette().cacheKey();
    }
    QPainter painter(this);
    painter.drawImage(event->rect(), m_face, event->rect());
}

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
        const QModelIndex source =
            m_table->model() == m_problems ? m_problems->mapToSource(index) : index;
        const CheckItem item = m_model.Row(static_cast<std::size_t>(source.row())).Item();
        text += FromBytes(item.name) + QLatin1Char('\t') + tr(StatusWord(item.status)) +
                QLatin1Char('\t') + QString::fromStdString(item.expected) + QLatin1Char('\t') +
                QString::fromStdString(item.computed) + QLatin1Char('\n');
    }
    // Computed hashes among them: marked as the program's own output, which
    // the main dialog never takes as a published hash.
    if (!text.isEmpty())
        platform::CopyProgramOutput(text);
}

namespace {

std::vector<CheckItem> Items(const CheckResultsModel& rows) {
    std::vector<CheckItem> items;
    items.reserve(rows.RowTotal());
    for (std::size_t row = 0; row < rows.RowTotal(); ++row)
        items.push_back(rows.Row(row).Item());
    return items;
}

} // namespace

int CListDlg::ExportCsv(const QString& path) {
    const ReportWrite result =
        WriteWholeFile(platform::ToSystemPath(path), BuildListCsv(Items(m_model)));
    if (result == ReportWrite::Written)
        return 1;
    platform::ShowError(this, tr("%1 could not be written").arg(path));
    return 0;
}

int CListDlg::ExportHtml(const QString& path) {
    const ReportWrite result = WriteWholeFile(
        platform::ToSystemPath(path),
        BuildListHtml(ToValidUtf8(m_list), m_signatureWords, Items(m_model), m_counts));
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
    const bool csv = choice->typeIndex != 2;
    QString path = choice->path;
    const QString suffix = csv ? QStringLiteral(".csv") : QStringLiteral(".html");
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    if (PathExists(platform::ToSystemPath(path)) &&
        !platform::AskYesNo(
            this,
            tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName())))
        return;
    csv ? ExportCsv(path) : ExportHtml(path);
}

} // namespace tamsel
