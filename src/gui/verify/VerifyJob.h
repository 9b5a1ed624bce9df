// One verification run's worker side: hashes the session's file on a worker
// thread and hands the progress and the finished session to the dialog
// through queued signals. The job never touches a widget, so a dialog that
// has closed in the meantime simply receives nothing.
#pragma once

#include <QObject>
#include <stop_token>

#include "core/verify/VerifySession.h"

namespace tamsel {

class VerifyJob : public QObject {
    Q_OBJECT
public:
    explicit VerifyJob(VerifySession session);

    // The worker thread's procedure: the digest of the file, then finished().
    void VerifyThreadProc(std::stop_token stop);

signals:
    void progressChanged(int position);
    void finished(const tamsel::VerifySession& session);

private:
    VerifySession m_session;
};

} // namespace tamsel
