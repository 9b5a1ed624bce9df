#include "cli/WatchCommand.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

#include "cli/TerminalWords.h"
#include "core/io/NativePath.h"
#include "core/text/VisibleText.h"
#include "core/watch/DownloadWatch.h"
#include "core/watch/FinishedDownloads.h"
#include "core/watch/FolderWatch.h"

#ifndef _WIN32
namespace tamsel {
namespace {

namespace fs = std::filesystem;

// The watch a signal wakes, to end it: Wake() only writes to a descriptor,
// which a signal handler may do.
std::atomic<FolderWatch*> g_watch{nullptr};
std::atomic<bool> g_ended{false};

extern "C" void EndWatch(int) {
    const int saved = errno; // the interrupted code's, which the write may change
    g_ended = true;
    if (FolderWatch* watch = g_watch.load())
        watch->Wake();
    errno = saved;
}

void Say(const Terminal& terminal, const std::string& name, const std::string& origin,
         const DownloadVerdict& verdict) {
    const std::string shown = VisibleText(name);
    // Where it came from, as the browser recorded it: outside text, shown
    // with its hidden characters made visible.
    const std::string from = origin.empty() ? std::string() : "; from " + VisibleText(origin);
    const std::string source = QuoteForMessage(Utf8Path(NativePath(verdict.source).filename()));
    const std::string signature = verdict.words.empty() ? "not signed" : verdict.words;
    switch (verdict.kind) {
    case DownloadVerdict::Kind::Nothing:
        return;
    case DownloadVerdict::Kind::Good:
        std::fprintf(terminal.out, "%s: OK, the file %s names (%s)%s\n", shown.c_str(),
                     source.c_str(), signature.c_str(), from.c_str());
        break;
    case DownloadVerdict::Kind::Failed:
        std::fprintf(terminal.out, "%s: FAILED, it does NOT match %s: do not open it%s\n",
                     shown.c_str(), source.c_str(), from.c_str());
        break;
    case DownloadVerdict::Kind::Refused:
        std::fprintf(terminal.out, "%s: NOT CHECKED, %s: %s%s\n", shown.c_str(), source.c_str(),
                     signature.c_str(), from.c_str());
        break;
    case DownloadVerdict::Kind::Unreadable:
        std::fprintf(terminal.out, "%s: UNREADABLE, it could not be read%s\n", shown.c_str(),
                     from.c_str());
        break;
    }
    std::fflush(terminal.out);
}

} // namespace

int RunWatchRequest(const CommandLineRequest& request, const Terminal& terminal) {
    const std::string folder = request.file ? *request.file : UserDownloadFolder();
    if (folder.empty()) {
        std::fprintf(terminal.err, "tamsel: there is no downloads folder to watch; name one: "
                                   "tamsel --watch FOLDER\n");
        return 2;
    }
    std::string problem;
    const WatchLock lock(problem);
    if (!lock.Held()) {
        std::fprintf(terminal.err, "tamsel: %s\n",
                     problem.empty() ? "a watch of yours runs already; it goes on, and this "
                                       "one ends"
                                     : problem.c_str());
        return 2;
    }
    FolderWatch watch(folder);
    if (!watch.IsOpen()) {
        std::fprintf(terminal.err, "tamsel: %s cannot be watched: %s\n",
                     QuoteForMessage(folder).c_str(), watch.Problem().c_str());
        return 2;
    }
    g_watch = &watch;
    g_ended = false;
    struct sigaction action = {};
    action.sa_handler = EndWatch;
    sigemptyset(&action.sa_mask);
    struct sigaction previousInterrupt;
    struct sigaction previousTerminate;
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
    std::fprintf(terminal.err, "tamsel: watching %s for downloads as they finish\n",
                 QuoteForMessage(folder).c_str());
    std::fflush(terminal.err);

    const fs::path where = NativePath(folder);
    FinishedDownloads downloads(FinishedDownloads::LookIn(folder));
    const KeySet keys = LoadKeySet(UserTrustSources(), *terminal.files);
    ReadAtLowPriority();
    int status = 0;
    while (!g_ended) {
        const auto now = FinishedDownloads::Clock::now();
        const auto next = downloads.NextDue(now);
        const FolderNews news =
            watch.Wait(next ? std::optional(std::chrono::ceil<std::chrono::milliseconds>(*next))
                            : std::nullopt);
        if (g_ended)
            break;
        const auto told = FinishedDownloads::Clock::now();
        for (const std::string& name : news.names)
            downloads.Touched(name, told);
        if (news.overflowed) {
            // Some news was lost: every name is looked at again.
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(where, error))
                downloads.Touched(Utf8Path(entry.path().filename()), told);
        }
        if (news.folderGone) {
            std::fprintf(terminal.err, "tamsel: %s is gone; the watch ends\n",
                         QuoteForMessage(folder).c_str());
            status = 1;
            break;
        }
        for (const std::string& name : downloads.Due(FinishedDownloads::Clock::now())) {
            ListPolicy policy;
            const std::string path = Utf8Path(where / NativePath(name));
            Say(terminal, name, DownloadOrigin(path),
                CheckDownload(path, keys, policy, {}, *terminal.files));
        }
    }
    g_watch = nullptr;
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    return status;
}

} // namespace tamsel
#else
namespace tamsel {

int RunWatchRequest(const CommandLineRequest&, const Terminal& terminal) {
    std::fprintf(terminal.err, "tamsel: folders are not watched here yet\n");
    return 2;
}

} // namespace tamsel
#endif
