// One verification run's worker side: hashes the file on a worker thread and
// hands the progress and the digest to the dialog through queued signals.
// The job never touches a widget, so a dialog that has closed in the
// meantime simply receives nothing.
#pragma once

#include <QObject>
#include <QString>
#include <stop_token>
#include <string>

#include "hashing/HashMethod.h"

namespace tamsel {

class VerifyJob : public QObject {
    Q_OBJECT
public:
    VerifyJob(std::string path, HashMethod method);

    // The worker thread's procedure: digest of the file, then finished().
    void VerifyThreadProc(std::stop_token stop);

signals:
    void progressChanged(int position);
    // status is a DigestStatus; generated is empty unless it is Ok.
    void finished(int status, const QString& generated);

private:
    std::string m_path;
    HashMethod m_method;
};

} // namespace tamsel
