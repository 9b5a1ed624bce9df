// What a folder says has changed in it, as the system tells it: on Linux
// inotify's events for files written and closed, renamed into or out of it,
// and removed. Waiting costs nothing: the thread sleeps in the system until
// the folder has news, its time is up, or another thread wakes it. Not on
// Windows yet (IsOpen says so).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tamsel {

struct FolderNews {
    std::vector<std::string> names; // changed, in the order told; a name may come more than once
    bool overflowed = false;        // the system lost some: every name must be looked at again
    bool folderGone = false;        // the folder itself was removed or moved away
    bool woken = false;             // Wake() was called
};

class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool IsOpen() const { return m_watch >= 0; }
    // Why it is not open, in the system's words.
    const std::string& Problem() const { return m_problem; }

    // Sleeps until the folder has news, timeout has passed (none: until
    // then), or Wake() is called.
    FolderNews Wait(std::optional<std::chrono::milliseconds> timeout);
    // Ends a Wait on another thread, or the next one.
    void Wake();

private:
    int m_events = -1; // the inotify descriptor
    int m_watch = -1;  // the folder's watch on it
    int m_wake = -1;   // an eventfd that Wake() writes
    std::string m_problem;
};

} // namespace tamsel
