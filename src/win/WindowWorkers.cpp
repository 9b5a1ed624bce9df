#include "win/WindowWorkers.h"

#include <system_error>
#include <utility>

namespace tamsel::win {

WindowWorkers::WindowWorkers(UINT message) : m_shared(std::make_shared<Shared>()) {
    m_shared->message = message;
}

WindowWorkers::~WindowWorkers() {
    Close();
}

void WindowWorkers::Attach(HWND window) {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->window = window;
}

bool WindowWorkers::Start(Work work, std::stop_source* stop, OnClose onClose) {
    JoinFinished();
    Worker worker;
    worker.onClose = onClose;
    worker.done = std::make_shared<std::atomic<bool>>(false);
    if (stop != nullptr)
        *stop = worker.stop;
    try {
        worker.thread = std::thread([shared = m_shared, work = std::move(work),
                                     token = worker.stop.get_token(), done = worker.done] {
            Continuation next = work(token);
            if (next && !token.stop_requested()) {
                auto* posted = new Continuation(std::move(next));
                const std::lock_guard lock(shared->mutex);
                if (shared->window != nullptr && PostMessageW(shared->window, shared->message, 0,
                                                              reinterpret_cast<LPARAM>(posted)))
                    shared->pending.insert(posted);
                else
                    delete posted;
            }
            done->store(true);
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_workers.push_back(std::move(worker));
    return true;
}

void WindowWorkers::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->window != nullptr)
        PostMessageW(m_shared->window, message, wParam, lParam);
}

void WindowWorkers::RunPosted(LPARAM posted) {
    auto* next = reinterpret_cast<Continuation*>(posted);
    {
        const std::lock_guard lock(m_shared->mutex);
        // Only what was posted and not yet thrown away by Close.
        if (m_shared->pending.erase(next) == 0)
            return;
    }
    const std::unique_ptr<Continuation> owned(next);
    (*owned)();
}

void WindowWorkers::Close() {
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->window = nullptr;
        for (Continuation* posted : m_shared->pending)
            delete posted;
        m_shared->pending.clear();
    }
    for (Worker& worker : m_workers)
        worker.stop.request_stop();
    for (Worker& worker : m_workers) {
        if (!worker.thread.joinable())
            continue;
        if (worker.onClose == OnClose::Leave && !worker.done->load())
            worker.thread.detach();
        else
            worker.thread.join();
    }
    m_workers.clear();
}

void WindowWorkers::JoinFinished() {
    std::erase_if(m_workers, [](Worker& worker) {
        if (!worker.done->load())
            return false;
        worker.thread.join();
        return true;
    });
}

} // namespace tamsel::win
