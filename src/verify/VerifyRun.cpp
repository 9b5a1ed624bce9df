// The Verify command of the main dialog: checks the two inputs, locks them,
// hashes the file on a worker thread and shows the verdict.
#include "app/MarrowbyDlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "controls/ColourLabel.h"
#include "controls/EditBox.h"
#include "platform/Platform.h"
#include "platform/Workers.h"
#include "verify/VerifyJob.h"
#include "verify/VerifyRules.h"

namespace tamsel {

void CMarrowbyDlg::OnVerify() {
    const QString path = m_filePath->GetWindowText();
    const std::string systemPath = platform::ToSystemPath(path);
    const InputCheck check =
        CheckVerifyInputs(systemPath, m_hashText->GetWindowText().toStdString());
    if (check.problem != InputProblem::None) {
        platform::ShowError(this, QString::fromUtf8(MessageFor(check.problem)));
        return;
    }

    // Locked before the worker exists, so that no second command slips in.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_verifyButton, m_exportTextButton, m_exportButton,
                                         m_browseButton, m_filePath, m_hashText})
        control->setEnabled(false);
    m_resultFile->clear();
    m_resultGenerated->clear();
    m_resultVerdict->clear();
    RepaintBehind(m_resultVerdict, 100);

    m_runOriginalHash = check.originalHash;
    m_resultFile->setText(QString::fromStdString(FileLabel(path.toStdString())));
    m_resultMethod->setText(QString::fromUtf8(MethodInfo(check.method).methodLabel));
    m_resultOriginal->setText(QString::fromStdString(check.originalHash));
    SetProgressPosition(20);
    m_progress->repaint();

    auto job = std::make_unique<VerifyJob>(systemPath, check.method);
    connect(job.get(), &VerifyJob::progressChanged, this, &CMarrowbyDlg::SetProgressPosition,
            Qt::QueuedConnection);
    connect(job.get(), &VerifyJob::finished, this, &CMarrowbyDlg::OnVerifyFinished,
            Qt::QueuedConnection);
    if (!platform::StartJob(std::move(job), &VerifyJob::VerifyThreadProc, &m_runStop))
        UnlockAfterRun();
}

void CMarrowbyDlg::OnVerifyFinished(int status, const QString& generated) {
    const auto digestStatus = static_cast<DigestStatus>(status);
    const Verdict verdict = JudgeRun(digestStatus, generated.toStdString(), m_runOriginalHash);
    m_resultGenerated->setText(generated);
    m_resultVerdict->setText(QString::fromUtf8(verdict.text));
    m_verdictColor = verdict.color;
    m_verifySucceeded = verdict.succeeded;
    m_lastRunReadFile = verdict.fileRead;
    // The verdict label has no background: the repaint behind it draws it in
    // its new colour over a fresh background.
    RepaintBehind(m_resultVerdict, 100);
    SetProgressPosition(100);
    m_progress->repaint();
    UnlockAfterRun();
}

void CMarrowbyDlg::UnlockAfterRun() {
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_browseButton, m_filePath, m_hashText, m_exportTextButton,
                                         m_exportButton, m_verifyButton})
        control->setEnabled(true);
}

} // namespace tamsel
