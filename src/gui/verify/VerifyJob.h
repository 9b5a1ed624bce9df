// One verification run's worker side: hashes the session's file on a worker
// thread, reports the progress through a queued signal and puts the finished
// session into the hand-over it shares with the dialog before it signals
// finished(). The job never touches a widget, so a dialog that has closed in
// the meantime simply receives nothing.
#pragma once

#include <QObject>
#include <memory>
#include <stop_token>

#include "core/verify/VerifySession.h"
#include "gui/platform/Handover.h"

namespace tamsel {

using SessionHandover = platform::Handover<VerifySession>;

class VerifyJob : public QObject {
    Q_OBJECT
public:
    VerifyJob(VerifySession session, std::shared_ptr<SessionHandover> done);

    // The worker thread's procedure: the digest of the file, then finished().
    void VerifyThreadProc(std::stop_token stop);

signals:
    void progressChanged(int position);
    void finished();

private:
    VerifySession m_session;
    std::shared_ptr<SessionHandover> m_done;
};

} // namespace tamsel
