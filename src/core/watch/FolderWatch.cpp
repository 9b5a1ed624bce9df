#include "core/watch/FolderWatch.h"

#ifdef __linux__
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace tamsel {

FolderWatch::FolderWatch(const std::string& folder) {
    m_events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_events < 0 || m_wake < 0) {
        m_problem = std::strerror(errno);
        return;
    }
    m_watch = ::inotify_add_watch(m_events, folder.c_str(),
                                  IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                      IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK);
    if (m_watch < 0)
        m_problem = std::strerror(errno);
}

FolderWatch::~FolderWatch() {
    if (m_events >= 0)
        ::close(m_events);
    if (m_wake >= 0)
        ::close(m_wake);
}

FolderNews FolderWatch::Wait(std::optional<std::chrono::milliseconds> timeout) {
    FolderNews news;
    if (!IsOpen()) {
        news.folderGone = true;
        return news;
    }
    pollfd waits[2] = {{m_events, POLLIN, 0}, {m_wake, POLLIN, 0}};
    const int milliseconds =
        timeout ? static_cast<int>(std::min<std::chrono::milliseconds::rep>(
                      std::max<std::chrono::milliseconds::rep>(timeout->count(), 0), 1 << 30))
                : -1;
    if (::poll(waits, 2, milliseconds) <= 0)
        return news; // the time is up (or a signal came)
    if ((waits[1].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        if (::read(m_wake, &count, sizeof count) == sizeof count)
            news.woken = true;
    }
    // The events waiting, every one of them, in buffers aligned for them.
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = ::read(m_events, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_Q_OVERFLOW) != 0)
                news.overflowed = true;
            if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0)
                news.folderGone = true;
            if (event->len > 0)
                news.names.emplace_back(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return news;
}

void FolderWatch::Wake() {
    const std::uint64_t one = 1;
    if (m_wake >= 0) {
        // A full counter has been woken already.
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }
}

} // namespace tamsel

#else

namespace tamsel {

FolderWatch::FolderWatch(const std::string&) : m_problem("folders are not watched here yet") {}
FolderWatch::~FolderWatch() = default;
FolderNews FolderWatch::Wait(std::optional<std::chrono::milliseconds>) {
    FolderNews news;
    news.folderGone = true;
    return news;
}
void FolderWatch::Wake() {}

} // namespace tamsel

#endif
