#include "gui/verify/VerifyJob.h"

namespace tamsel {

VerifyJob::VerifyJob(VerifySession session) : m_session(std::move(session)) {}

void VerifyJob::VerifyThreadProc(std::stop_token stop) {
    // The bar moves only when its position changes, and the worker never
    // waits for the user-interface thread to draw it.
    DigestProgress progress([this](int position) { emit progressChanged(position); });
    HashSession(m_session, progress, stop);
    emit finished(m_session);
}

} // namespace tamsel
