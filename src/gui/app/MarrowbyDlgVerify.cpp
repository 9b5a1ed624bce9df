// The Verify command of the main dialog: the window's rules check the two
// inputs and lock them, a worker thread hashes the file, and the session it
// hands back is shown.
#include <memory>
#include <optional>

#include "gui/app/MarrowbyDlg.h"
#include "gui/platform/Workers.h"
#include "gui/verify/VerifyJob.h"

namespace tamsel {

void CMarrowbyDlg::OnVerify() {
    const std::optional<VerifySession> session = m_model->PrepareRun();
    if (!session)
        return;
    // Left where it is, the focus would move on from each control as it is
    // disabled, into the hash box, whose focus handler would replace the
    // text being verified with the clipboard's. It comes back after the run.
    m_focusBeforeRun = focusWidget();
    if (m_focusBeforeRun)
        m_focusBeforeRun->clearFocus();
    m_model->RunStarted(*session);

    auto done = std::make_shared<SessionHandover>();
    auto job = std::make_unique<VerifyJob>(*session, done);
    connect(job.get(), &VerifyJob::progressChanged, this, &CMarrowbyDlg::SetProgressPosition,
            Qt::QueuedConnection);
    connect(
        job.get(), &VerifyJob::finished, this,
        [this, done] {
            if (std::optional<VerifySession> finished = done->Take())
                OnVerifyFinished(*finished);
        },
        Qt::QueuedConnection);
    if (!platform::StartJob(std::move(job), &VerifyJob::VerifyThreadProc, &m_runStop))
        UnlockAfterRun(std::nullopt);
}

void CMarrowbyDlg::OnVerifyFinished(const VerifySession& session) {
    UnlockAfterRun(session);
}

void CMarrowbyDlg::UnlockAfterRun(const std::optional<VerifySession>& session) {
    m_model->RunEnded(session);
    if (m_focusBeforeRun && m_focusBeforeRun->isEnabled()) {
        // The program moves the focus back, not the user: no auto-fill.
        m_restoringFocus = true;
        m_focusBeforeRun->setFocus(Qt::OtherFocusReason);
        m_restoringFocus = false;
    }
    m_focusBeforeRun.clear();
}

} // namespace tamsel
