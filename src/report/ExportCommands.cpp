// The Export commands of the main dialog: write the last run's report and open
// it for the user.
#include "app/MarrowbyDlg.h"

#include <QLabel>
#include <QUrl>

#include "controls/ColourLabel.h"
#include "controls/EditBox.h"
#include "platform/Platform.h"
#include "report/ReportFiles.h"

namespace tamsel {
namespace {

std::string Value(const QString& text) {
    return ReportValue(text.toStdString());
}

} // namespace

// Takes the texts from the dialog's boxes and labels, each passed through ReportValue.
ReportValues CMarrowbyDlg::GatherReportValues() const {
    // Read at the moment of the export: edits made after the run show.
    ReportValues values;
    values.filePath = Value(m_filePath->GetWindowText());
    values.hashMethod = Value(m_resultMethod->text());
    values.originalHash = Value(m_hashText->GetWindowText());
    values.generatedHash = Value(m_resultGenerated->text());
    // These two flags date from the last run, unlike the two edit boxes: a hash text changed
    // afterwards appears in the report beside the old verdict.
    values.succeeded = m_verifySucceeded;
    values.fileRead = m_lastRunReadFile;
    values.verdictText = Value(m_resultVerdict->text());
    return values;
}

int CMarrowbyDlg::WriteHtmlReport(const QString& path) {
    return WriteReport(path, ReportKind::Html);
}

int CMarrowbyDlg::WriteTextReport(const QString& path) {
    return WriteReport(path, ReportKind::Text);
}

// Shared by both kinds. Returns 1 when the report was written, and 0 after the user has been shown
// the error, so callers need no message of their own.
int CMarrowbyDlg::WriteReport(const QString& path, ReportKind kind) {
    const ReportWrite result = WriteReportFile(path, kind, GatherReportValues());
    if (result == ReportWrite::Written)
        return 1;
    platform::ShowError(this, ReportFailureMessage(kind, result));
    return 0;
}

void CMarrowbyDlg::OnExport() {
    const auto choice = platform::ChooseSaveFile(
        this, QStringLiteral("Tamsel_Result"),
        {QStringLiteral("HTML File (*.html)"), QStringLiteral("Text File (*.txt)")});
    if (!choice)
        return;
    // The chosen name and the index of the chosen file type together decide the kind and the final
    // path. From here on target->path is used, not the name as the dialog returned it.
    const auto target = ExportTargetFor(choice->path.toStdString(), choice->typeIndex);
    if (!target)
        return;
    const QString path = QString::fromStdString(target->path);
    // The report is opened only after a successful write: HTML through its file URL, text in the
    // text editor.
    if (target->kind == ReportKind::Html) {
        if (WriteHtmlReport(path))
            platform::OpenAddress(QUrl::fromLocalFile(path));
    } else if (WriteTextReport(path)) {
        platform::LaunchTextEditor(path);
    }
}

// Writes a text report whatever the name or filter: "result.html" chosen under All Files still
// receives plain text.
void CMarrowbyDlg::OnExportText() {
    const auto choice = platform::ChooseSaveFile(
        this, QStringLiteral("Tamsel_Result.txt"),
        {QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*.*)")});
    if (!choice)
        return;
    if (WriteTextReport(choice->path))
        platform::LaunchTextEditor(choice->path);
}

} // namespace tamsel
