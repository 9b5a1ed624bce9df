#include "core/watch/DownloadWatch.h"

#include <cstdlib>
#include <fstream>

#include "core/hashing/FileDigest.h"
#include "core/hashing/HashText.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/syscall.h>
#include <sys/xattr.h>
#endif

namespace tamsel {
namespace {

std::string Home() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::string(home) : std::string();
}

// "$HOME/Downloads" or "/abs/path", as user-dirs.dirs writes a folder; what
// else it may hold (another variable, a relative path) is not taken.
std::string UserDirsValue(std::string value, const std::string& home) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value.starts_with("$HOME/") || value == "$HOME")
        return home.empty() ? std::string() : home + value.substr(5);
    return value.starts_with('/') ? value : std::string();
}

} // namespace

std::string UserDownloadFolder() {
    const std::string home = Home();
    if (const char* given = std::getenv("XDG_DOWNLOAD_DIR"); given != nullptr && *given)
        return UserDirsValue(given, home);
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/')
        config = xdg;
    else if (!home.empty())
        config = home + "/.config";
    std::ifstream dirs(config + "/user-dirs.dirs");
    for (std::string line; std::getline(dirs, line);) {
        if (line.starts_with("XDG_DOWNLOAD_DIR=")) {
            if (std::string folder = UserDirsValue(line.substr(17), home); !folder.empty())
                return folder;
        }
    }
    return home.empty() ? std::string() : home + "/Downloads";
}

std::string DownloadOrigin(const std::string& file) {
#ifdef __linux__
    char buffer[4096];
    const ssize_t size = ::getxattr(file.c_str(), "user.xdg.origin.url", buffer, sizeof buffer);
    if (size > 0)
        return std::string(buffer, static_cast<std::size_t>(size));
#else
    (void)file;
#endif
    return {};
}

void ReadAtLowPriority() {
#ifdef __linux__
    // ioprio_set(IOPRIO_WHO_PROCESS, this process, best effort at level 7).
    constexpr int kWhoProcess = 1;
    constexpr int kBestEffort = 2;
    constexpr int kClassShift = 13;
    ::syscall(SYS_ioprio_set, kWhoProcess, 0, (kBestEffort << kClassShift) | 7);
#endif
}

#ifndef _WIN32
WatchLock::WatchLock(std::string& problem) {
    const std::string cache = ProgramCacheFolder();
    if (cache.empty()) {
        problem = "Tamsel has no cache folder for its watch's lock";
        return;
    }
    const int fd =
        ::open((cache + "/watch.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem = "the watch's lock cannot be made in " + cache;
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

WatchLock::~WatchLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}
#else
WatchLock::WatchLock(std::string& problem) {
    problem = "folders are not watched here yet";
}
WatchLock::~WatchLock() = default;
#endif

DownloadVerdict CheckDownload(const std::string& file, const KeySet& keys, const ListPolicy& policy,
                              std::stop_token stop, FileSystem& files) {
    DownloadVerdict verdict;
    DigestProgress progress;
    const DiscoveredHash found =
        DecideDownload(file, keys, policy, std::nullopt, progress, stop, files);
    verdict.source = found.list;
    if (found.signature.outcome != SignatureOutcome::None)
        verdict.words = DescribeSignature(found.signature);
    if (found.signedItself) {
        verdict.kind = found.fileUnreadable ? DownloadVerdict::Kind::Unreadable
                       : found.kind == DiscoveredHash::Kind::Found ? DownloadVerdict::Kind::Good
                                                                   : DownloadVerdict::Kind::Refused;
        return verdict;
    }
    switch (found.kind) {
    case DiscoveredHash::Kind::NoList:
        verdict.kind = DownloadVerdict::Kind::Nothing;
        return verdict;
    case DiscoveredHash::Kind::BadSignature:
    case DiscoveredHash::Kind::NotSigned:
        verdict.kind = DownloadVerdict::Kind::Refused;
        return verdict;
    case DiscoveredHash::Kind::Found:
        break;
    }
    std::string computed;
    DigestProgress hashing;
    const DigestStatus status = HashFile(found.algorithm, file, computed, hashing, stop, files);
    if (status != DigestStatus::Ok) {
        verdict.kind = DownloadVerdict::Kind::Unreadable;
        return verdict;
    }
    verdict.kind = EqualIgnoringAsciiCase(computed, found.hash) ? DownloadVerdict::Kind::Good
                                                                : DownloadVerdict::Kind::Failed;
    return verdict;
}

} // namespace tamsel
