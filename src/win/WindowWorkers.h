// The workers of a Win32 window: each runs on a thread of its own, never
// touches the window, and hands what it found back as a continuation posted
// to the window's thread. A window that is gone receives nothing; when it
// goes, every worker is asked to stop and is waited for, but for one that
// may wait on the network, which is left to end on its own.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/dialog/DialogView.h"

namespace tamsel::win {

class WindowWorkers {
public:
    using Continuation = DialogView::Continuation;
    using Work = DialogView::BackgroundWork;

    // message: the private message the continuations are posted with.
    explicit WindowWorkers(UINT message);
    ~WindowWorkers();
    WindowWorkers(const WindowWorkers&) = delete;
    WindowWorkers& operator=(const WindowWorkers&) = delete;

    void Attach(HWND window);
    // Whether the window's closing waits for a worker.
    enum class OnClose { Wait, Leave };
    // Runs work on a thread of its own; stop (when not null) is set to its
    // stop source. False when no thread could be started. A worker left on
    // close must touch nothing the window owns.
    bool Start(Work work, std::stop_source* stop, OnClose onClose = OnClose::Wait);
    // From any thread, while the window exists: posts message to it.
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const;
    // On the window's thread, for the continuation message: runs it.
    void RunPosted(LPARAM posted);
    // The window is going: nothing more is posted or run; every worker is
    // asked to stop, and waited for.
    void Close();

private:
    struct Shared {
        std::mutex mutex;
        HWND window = nullptr;
        UINT message = 0;
        std::set<Continuation*> pending; // posted, not yet run
    };
    struct Worker {
        std::thread thread;
        std::stop_source stop;
        std::shared_ptr<std::atomic<bool>> done;
        OnClose onClose = OnClose::Wait;
    };
    void JoinFinished();

    std::shared_ptr<Shared> m_shared;
    std::vector<Worker> m_workers;
};

} // namespace tamsel::win
