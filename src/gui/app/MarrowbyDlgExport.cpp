// The Export commands of the main dialog: write the report of the last run
// that gave a verdict, and open it for the user.
#include <QFileInfo>
#include <QUrl>

#include "gui/app/MarrowbyDlg.h"
#include "gui/platform/Platform.h"
#include "gui/report/ReportFiles.h"

namespace tamsel {

int CMarrowbyDlg::WriteHtmlReport(const QString& path) {
    return WriteReport(path, ReportKind::Html);
}

int CMarrowbyDlg::WriteTextReport(const QString& path) {
    return WriteReport(path, ReportKind::Text);
}

int CMarrowbyDlg::WriteReport(const QString& path, ReportKind kind) {
    // The report tells of the run that was verified, whatever the boxes
    // hold now.
    const ReportWrite result =
        WriteReportWithBanner(platform::ToSystemPath(path), kind, ReportValuesFor(m_lastRun));
    if (result == ReportWrite::Written)
        return 1;
    platform::ShowError(this, QString::fromUtf8(ReportFailureMessage(kind, result)));
    return 0;
}

bool CMarrowbyDlg::MayReplace(const QString& path) {
    if (!PathExists(platform::ToSystemPath(path)))
        return true;
    return platform::AskYesNo(this, QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                        .arg(QFileInfo(path).fileName()));
}

void CMarrowbyDlg::OnExport() {
    QString initialName = QStringLiteral("Tamsel_Result");
    for (;;) {
        const auto choice = platform::ChooseSaveFile(
            this, initialName,
            {QStringLiteral("HTML File (*.html)"), QStringLiteral("Text File (*.txt)")});
        if (!choice)
            return;
        const auto target =
            ExportTargetFor(platform::ToSystemPath(choice->path), choice->typeIndex);
        if (!target)
            return;
        const QString path = platform::FromSystemPath(target->path);
        // The question is about the name that is really written, which the
        // chosen type may have given another extension; No chooses again.
        if (!MayReplace(path)) {
            initialName = QFileInfo(path).fileName();
            continue;
        }
        if (target->kind == ReportKind::Html) {
            if (WriteHtmlReport(path))
                platform::OpenAddress(QUrl::fromLocalFile(path));
        } else if (WriteTextReport(path)) {
            platform::LaunchTextEditor(path);
        }
        return;
    }
}

void CMarrowbyDlg::OnExportText() {
    QString initialName = QStringLiteral("Tamsel_Result.txt");
    for (;;) {
        const auto choice = platform::ChooseSaveFile(
            this, initialName,
            {QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*.*)")});
        if (!choice)
            return;
        if (!MayReplace(choice->path)) {
            initialName = QFileInfo(choice->path).fileName();
            continue;
        }
        if (WriteTextReport(choice->path))
            platform::LaunchTextEditor(choice->path);
        return;
    }
}

} // namespace tamsel
