#include "gui/verify/VerifyJob.h"

namespace tamsel {

VerifyJob::VerifyJob(VerifySession session, std::shared_ptr<SessionHandover> done)
    : m_session(std::move(session)), m_done(std::move(done)) {}

void VerifyJob::VerifyThreadProc(std::stop_token stop) {
    // The bar moves only when its position changes, and the worker never
    // waits for the user-interface thread to draw it.
    DigestProgress progress([this](int position) { emit progressChanged(position); });
    HashSession(m_session, progress, stop);
    m_done->Put(std::move(m_session));
    emit finished();
}

} // namespace tamsel
