// Worker threads. A worker never touches a widget: it hands its values to the
// user-interface thread through queued signals of an object it owns, so a
// dialog that is gone simply receives nothing more. The user-interface thread
// never waits for a worker; only when the program ends are the workers, told
// to stop, given a moment to finish and joined.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

class QObject;

namespace tamsel::platform {

// Runs work on a new thread. Its stop token is triggered through the returned
// source, or for every worker by StopAllWorkers. False when no thread could
// be started.
bool StartWorker(std::function<void(std::stop_token)> work, std::stop_source* stop = nullptr);

// Asks every running worker to stop and waits at most timeout for all of them
// to end. True when none is left.
bool StopAllWorkers(std::chrono::milliseconds timeout);

// Deletes the jobs whose workers have ended; for the end of the program,
// after StopAllWorkers, when no event loop runs any more.
void DeletePendingJobs();

// Number of workers still running.
int RunningWorkers();

// Deletes a finished job on the user-interface thread, where its receivers
// live: its connections are then taken down in order with theirs, never at
// the same moment as a closing dialog takes down its own.
void DeleteOnUserInterfaceThread(QObject* job);

// Hands job to a new worker that runs its procedure; the job is deleted once
// the procedure has returned. The job's signals must already be connected
// (queued) to its receivers; from here on the job lives in no thread's event
// loop.
template <typename Job>
bool StartJob(std::unique_ptr<Job> job, void (Job::*procedure)(std::stop_token),
              std::stop_source* stop) {
    job->moveToThread(nullptr);
    Job* owned = job.release();
    const bool started = StartWorker(
        [owned, procedure](std::stop_token token) {
            (owned->*procedure)(token);
            DeleteOnUserInterfaceThread(owned);
        },
        stop);
    if (!started)
        delete owned;
    return started;
}

} // namespace tamsel::platform
