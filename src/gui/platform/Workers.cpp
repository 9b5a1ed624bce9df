/*
 * Runs each piece of work on a thread of its own and keeps a record of it in one registry under
 * one mutex. A worker marks its record done when its work returns; the record stays until a later
 * StartWorker or StopAllWorkers joins the thread and erases it. Finished jobs are deleted through
 * calls queued to the application object.
 */
#include "gui/platform/Workers.h"

#include <QCoreApplication>
#include <QObject>
#include <condition_variable>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>

namespace tamsel::platform {
namespace {

struct Worker {
    std::stop_source stop;
    std::thread thread;
    bool done = false;
};

struct Registry {
    std::mutex mutex;
    std::condition_variable ended;
    std::list<Worker> workers;

    // Joins the workers whose procedure has returned. Their threads are only
    // tearing down by then, so this takes a moment at most; joining makes sure
    // no thread is still unwinding when the program ends.
    void ReapLocked() {
        for (auto it = workers.begin(); it != workers.end();) {
            if (it->done) {
                it->thread.join();
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
    }
};

Registry& TheRegistry() {
    // Never destroyed: a worker may still finish while the program exits.
    static auto* registry = new Registry;
    return *registry;
}

} // namespace

bool StartWorker(std::function<void(std::stop_token)> work, std::stop_source* stop) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.ReapLocked();
    // A list keeps this iterator valid while other records come and go, so the worker can use it
    // to mark its own end.
    const auto entry = registry.workers.emplace(registry.workers.end());
    if (stop != nullptr)
        *stop = entry->stop;
    try {
        // The lock is still held, so even work that returns at once cannot set done before the
        // thread member is assigned and can be joined.
        entry->thread =
            std::thread([work = std::move(work), token = entry->stop.get_token(), entry] {
                work(token);
                Registry& workers = TheRegistry();
                std::lock_guard ending(workers.mutex);
                entry->done = true;
                workers.ended.notify_all();
            });
    } catch (const std::system_error&) {
        registry.workers.erase(entry);
        return false;
    }
    return true;
}

bool StopAllWorkers(std::chrono::milliseconds timeout) {
    Registry& registry = TheRegistry();
    std::unique_lock lock(registry.mutex);
    for (Worker& worker : registry.workers)
        worker.stop.request_stop();
    // Waiting releases the mutex, which ending workers need to set done. Those still running at
    // the timeout keep their records and are not joined.
    const bool allDone = registry.ended.wait_for(lock, timeout, [&] {
        for (const Worker& worker : registry.workers) {
            if (!worker.done)
                return false;
        }
        return true;
    });
    registry.ReapLocked();
    return allDone;
}

void DeleteOnUserInterfaceThread(QObject* job) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        delete job;
        return;
    }
    QMetaObject::invokeMethod(
        application, [job] { delete job; }, Qt::QueuedConnection);
}

void DeletePendingJobs() {
    // Queued deletions are MetaCall events posted to the application, so this runs them without an
    // event loop.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

int RunningWorkers() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    int running = 0;
    // Ended workers stay listed until reaped, so the list's size could be too high.
    for (const Worker& worker : registry.workers)
        running += worker.done ? 0 : 1;
    return running;
}

} // namespace tamsel::platform
