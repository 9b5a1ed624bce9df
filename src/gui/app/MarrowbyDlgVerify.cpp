// The Verify command of the main dialog: checks the two inputs, locks them,
// hashes the file on a worker thread and shows the session it hands back.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <memory>
#include <optional>

#include "gui/app/MarrowbyDlg.h"
#include "gui/app/Translation.h"
#include "gui/controls/ColourLabel.h"
#include "gui/controls/EditBox.h"
#include "gui/controls/ValueText.h"
#include "gui/platform/Platform.h"
#include "gui/platform/Workers.h"
#include "gui/verify/VerifyJob.h"

namespace tamsel {
namespace {

COLORREF ColourFor(StatusRole role) {
    switch (role) {
    case StatusRole::Good:
        return kStatusGreen;
    case StatusRole::Bad:
        return kStatusRed;
    case StatusRole::Neutral:
        break;
    }
    return kBlack;
}

} // namespace

void CMarrowbyDlg::OnVerify() {
    const std::string path = PathInBox();
    VerifySession session = BeginSession(path, m_hashText->Text().toStdString());
    // A hash a checksum list gave: the reports say which list and what its
    // signature said.
    if (m_listSource && !m_listSource->hash.empty() && session.originalHash == m_listSource->hash) {
        session.checksumList = m_listSource->list.empty() ? std::string("pasted into the hash box")
                                                          : m_listSource->list;
        session.listSignature = DescribeSignature(m_listSource->signature);
    }
    if (session.outcome == Outcome::Refused) {
        platform::ShowError(this, CoreText(MessageFor(session.problem)));
        return;
    }
    // A pasted path with blanks around it names the file without them; the
    // box shows the file that is verified.
    if (session.path != path)
        SetPathFromProgram(session.path);
    // Used by a run, the box's text is the user's, as if typed: the
    // clipboard no longer replaces it.
    m_lastAutoFill.clear();

    // Left where it is, the focus would move on from each control as it is
    // disabled, into the hash box, whose focus handler would replace the
    // text being verified with the clipboard's. It comes back after the run.
    m_runUnderWay = true;
    m_focusBeforeRun = focusWidget();
    if (m_focusBeforeRun)
        m_focusBeforeRun->clearFocus();
    // Locked before the worker exists, so that no second command slips in.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_verifyButton, m_exportTextButton, m_exportButton,
                                         m_browseButton, m_filePath, m_hashText})
        control->setEnabled(false);
    ShowSession(session);
    SetProgressPosition(20);
    m_progress->repaint();

    auto done = std::make_shared<SessionHandover>();
    auto job = std::make_unique<VerifyJob>(session, done);
    connect(job.get(), &VerifyJob::progressChanged, this, &CMarrowbyDlg::SetProgressPosition,
            Qt::QueuedConnection);
    connect(
        job.get(), &VerifyJob::finished, this,
        [this, done] {
            if (std::optional<VerifySession> finished = done->Take())
                OnVerifyFinished(*finished);
        },
        Qt::QueuedConnection);
    if (!platform::StartJob(std::move(job), &VerifyJob::VerifyThreadProc, &m_runStop)) {
        ResetResultArea();
        UnlockAfterRun();
    }
}

void CMarrowbyDlg::OnVerifyFinished(const VerifySession& session) {
    if (!session.Completed()) {
        UnlockAfterRun();
        return;
    }
    m_lastRun = session;
    if (session.outcome == Outcome::Mismatch)
        m_producedHashes.push_back(session.generatedHash);
    m_verdictColor = ColourFor(ResultTextsFor(session).role);
    m_verifySucceeded = session.outcome == Outcome::Match;
    ShowSession(session);
    SetProgressPosition(100);
    m_progress->repaint();
    UnlockAfterRun();
}

void CMarrowbyDlg::ShowSession(const VerifySession& session) {
    const ResultTexts texts = ResultTextsFor(session);
    SetValueText(m_resultFile, QString::fromStdString(texts.fileLabel));
    SetValueText(m_resultMethod, QString::fromStdString(texts.methodLabel));
    SetValueText(m_resultOriginal, QString::fromStdString(texts.originalHash));
    SetValueText(m_resultGenerated, QString::fromStdString(texts.generatedHash));
    SetValueText(m_resultVerdict, CoreText(texts.verdict.c_str()));
    // The verdict label has no background: the repaint behind it draws it in
    // its new colour over a fresh background.
    RepaintBehind(m_resultVerdict, 100);
    if (!texts.verdict.empty())
        AnnounceValue(m_resultVerdict);
}

void CMarrowbyDlg::UnlockAfterRun() {
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_browseButton, m_filePath, m_hashText, m_exportTextButton,
                                         m_exportButton, m_verifyButton})
        control->setEnabled(true);
    // Export writes the last run that gave a verdict; before the first one
    // there is nothing to write.
    if (!m_lastRun.Completed()) {
        m_exportTextButton->setEnabled(false);
        m_exportButton->setEnabled(false);
    }
    m_runUnderWay = false;
    if (m_focusBeforeRun && m_focusBeforeRun->isEnabled()) {
        // The program moves the focus back, not the user: no auto-fill.
        m_restoringFocus = true;
        m_focusBeforeRun->setFocus(Qt::OtherFocusReason);
        m_restoringFocus = false;
    }
    m_focusBeforeRun.clear();
}

} // namespace tamsel
