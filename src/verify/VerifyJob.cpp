#include "verify/VerifyJob.h"

#include "hashing/FileDigest.h"

namespace tamsel {

VerifyJob::VerifyJob(std::string path, HashMethod method)
    : m_path(std::move(path)), m_method(method) {}

void VerifyJob::VerifyThreadProc(std::stop_token stop) {
    // The bar moves only when its position changes, and the worker never
    // waits for the user-interface thread to draw it.
    DigestProgress progress([this](int position) { emit progressChanged(position); });
    std::string generated;
    const DigestStatus status = HashFile(m_method, m_path, generated, progress, stop);
    emit finished(static_cast<int>(status), QString::fromStdString(generated));
}

} // namespace tamsel
