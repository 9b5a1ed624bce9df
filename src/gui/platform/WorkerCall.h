// A call run on a worker whose value comes back to the user-interface thread:
// for work that may take a moment (a signature checked by GnuPG, a folder
// searched), so that the window never waits for it. The value is handed over
// as VerifyJob hands its session; a receiver that is gone receives nothing.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <stop_token>

#include "gui/platform/Handover.h"
#include "gui/platform/Workers.h"

namespace tamsel::platform {

class WorkerCallJob : public QObject {
    Q_OBJECT
public:
    explicit WorkerCallJob(std::function<void(std::stop_token)> work) : m_work(std::move(work)) {}
    void Run(std::stop_token stop) {
        m_work(stop);
        emit finished();
    }

signals:
    void finished();

private:
    std::function<void(std::stop_token)> m_work;
};

// Runs work on a worker, then done(value) on receiver's thread, unless
// receiver is gone or the stop was asked for first. False when no worker
// could be started (done is never called then).
template <typename T>
bool CallInWorker(QObject* receiver, std::function<T(std::stop_token)> work,
                  std::function<void(T)> done, std::stop_source* stop = nullptr) {
    auto handover = std::make_shared<Handover<T>>();
    auto job =
        std::make_unique<WorkerCallJob>([work = std::move(work), handover](std::stop_token token) {
            T value = work(token);
            if (!token.stop_requested())
                handover->Put(std::move(value));
        });
    QObject::connect(
        job.get(), &WorkerCallJob::finished, receiver,
        [handover, done = std::move(done)] {
            if (std::optional<T> value = handover->Take())
                done(std::move(*value));
        },
        Qt::QueuedConnection);
    return StartJob(std::move(job), &WorkerCallJob::Run, stop);
}

} // namespace tamsel::platform
