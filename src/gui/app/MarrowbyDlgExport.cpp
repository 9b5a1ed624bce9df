// The Export commands of the main dialog: write the report of the last run
// that gave a verdict, and open it for the user.
#include <QFileInfo>
#include <QUrl>

#include "core/io/NativePath.h"
#include "core/report/ReportFile.h"
#include "gui/app/MarrowbyDlg.h"
#include "gui/app/Translation.h"
#include "gui/platform/Platform.h"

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
    platform::ShowError(this, CoreText(ReportFailureMessage(kind, result)));
    return 0;
}

bool CMarrowbyDlg::MayReplace(const QString& path) {
    if (!PathExists(platform::ToSystemPath(path)))
        return true;
    return platform::AskYesNo(
        this, tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()));
}

std::optional<ExportTarget> CMarrowbyDlg::ChooseExportTarget(QString initialName,
                                                             const QStringList& filters,
                                                             const TargetRule& targetFor) {
    for (;;) {
        const auto choice = platform::ChooseSaveFile(this, initialName, filters);
        if (!choice)
            return std::nullopt;
        const auto target = targetFor(*choice);
        if (!target)
            return std::nullopt;
        // The question is about the name that is really written, which the
        // chosen type may have given another extension; No chooses again.
        const QString path = platform::FromSystemPath(target->path);
        if (SameFile(target->path, m_lastRun.path)) {
            // Replaced by its own report, the download would be lost.
            platform::ShowError(this, tr("%1 is the file that was verified; the report cannot "
                                         "replace it.\nChoose another name for the report.")
                                          .arg(QFileInfo(path).fileName()));
        } else if (MayReplace(path)) {
            return target;
        }
        initialName = QFileInfo(path).fileName();
    }
}

void CMarrowbyDlg::ExportTo(const ExportTarget& target) {
    const QString path = platform::FromSystemPath(target.path);
    if (target.kind == ReportKind::Html) {
        if (WriteHtmlReport(path))
            platform::OpenAddress(QUrl::fromLocalFile(path));
    } else if (WriteTextReport(path)) {
        platform::LaunchTextEditor(path);
    }
}

void CMarrowbyDlg::OnExport() {
    const auto target = ChooseExportTarget(
        QStringLiteral("Tamsel_Result"), {tr("HTML File (*.html)"), tr("Text File (*.txt)")},
        [](const platform::SaveChoice& choice) {
            return ExportTargetFor(platform::ToSystemPath(choice.path), choice.typeIndex);
        });
    if (target)
        ExportTo(*target);
}

void CMarrowbyDlg::OnExportText() {
    // Always the text report, under the name exactly as chosen.
    const auto target = ChooseExportTarget(
        QStringLiteral("Tamsel_Result.txt"), {tr("Text Files (*.txt)"), tr("All Files (*.*)")},
        [](const platform::SaveChoice& choice) {
            return std::optional<ExportTarget>(
                ExportTarget{platform::ToSystemPath(choice.path), ReportKind::Text});
        });
    if (target)
        ExportTo(*target);
}

} // namespace tamsel
