/*
 * Runs work on detached threads while keeping count of them, so that the program can ask them all
 * to stop and wait for the end. Each worker owns one stop_source in a shared list: StartWorker
 * adds it before the thread starts, and the thread removes it after its work returns. An empty
 * list therefore means that no work is still running.
 */
#include "platform/Workers.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>

namespace tamsel::platform {
namespace {

struct Registry {
    std::mutex mutex;
    std::condition_variable ended;
    std::list<std::stop_source> running;
};

Registry& TheRegistry() {
    // Never destroyed: a worker may still finish while the program exits.
    static auto* registry = new Registry;
    return *registry;
}

} // namespace

bool StartWorker(std::function<void(std::stop_token)> work, std::stop_source* stop) {
    Registry& registry = TheRegistry();
    std::list<std::stop_source>::iterator entry;
    {
        std::lock_guard lock(registry.mutex);
        entry = registry.running.emplace(registry.running.end());
    }
    // Copies of a stop_source share one stop state, so the caller can stop this worker alone. The
    // entry is read without the lock because list iterators survive other insertions and erasures,
    // and only this worker removes it.
    if (stop != nullptr)
        *stop = *entry;
    const std::stop_token token = entry->get_token();
    try {
        std::thread([work = std::move(work), token, entry] {
            work(token);
            Registry& registry = TheRegistry();
            std::lock_guard lock(registry.mutex);
            registry.running.erase(entry);
            registry.ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // The thread never started, so nothing else would remove the entry and StopAllWorkers
        // would wait for it in vain.
        std::lock_guard lock(registry.mutex);
        registry.running.erase(entry);
        return false;
    }
    return true;
}

bool StopAllWorkers(std::chrono::milliseconds timeout) {
    Registry& registry = TheRegistry();
    std::unique_lock lock(registry.mutex);
    for (std::stop_source& source : registry.running)
        source.request_stop();
    // The wait releases the mutex, which the workers need to remove their entries. The result is
    // false if some still run at the time-out.
    return registry.ended.wait_for(lock, timeout, [&] { return registry.running.empty(); });
}

int RunningWorkers() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return static_cast<int>(registry.running.size());
}

} // namespace tamsel::platform
