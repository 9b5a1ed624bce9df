// The list window against "tamsel --check" on the same 100,000-line list,
// rounds interleaved: the window's time from its process's start until all
// rows are in the table, over --check's; the peak memory of both, and of the
// same window on a one-line list (what the window costs before any row);
// and the longest stall of the window's event loop while it fills, measured
// from the first rows on by a timer that should fire every 5 ms. Goals: at
// most 1.10x the time, at most 30 MB of rows, no stall over 50 ms.
//
// Each window round is a process of its own, as a user's window is: its
// peak memory is its own and nothing of one round is left for the next.
//
//   QT_QPA_PLATFORM=offscreen build/bench/tamsel_list_window_bench [FOLDER] [ROUNDS]
//   xvfb-run env QT_QPA_PLATFORM=xcb build/bench/tamsel_list_window_bench ...
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstring>

#include "BenchRun.h"
#include "gui/list/ListDlg.h"
#include "gui/platform/Workers.h"

namespace {

using namespace tamsel::bench;

struct WindowRound {
    double seconds = 0;   // from the process's start until the run ended in the table
    double firstRows = 0; // from the process's start until the first rows
    double stallMs = 0;
    int rows = 0;
    long peakKiB = 0;
};

// In the child: the window on the list, as the program opens it.
WindowRound ShowWindow(const std::string& list, Clock::time_point start) {
    int argc = 1;
    char name[] = "tamsel";
    char* argv[] = {name, nullptr};
    // As "tamsel --list" does: the check starts, then the toolkit.
    tamsel::StartedList started = tamsel::StartListCheck(list);
    QApplication application(argc, argv);
    WindowRound round;
    tamsel::CListDlg dialog(std::move(started));
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        round.stallMs = std::max(round.stallMs, static_cast<double>(sinceTick.restart()));
    });
    QObject::connect(&dialog.Model(), &tamsel::CheckResultsModel::batchAppended, [&](int) {
        if (round.firstRows > 0)
            return;
        round.firstRows = std::chrono::duration<double>(Clock::now() - start).count();
        sinceTick.start();
        tick.start();
    });
    QEventLoop loop;
    QObject::connect(&dialog, &tamsel::CListDlg::runEnded, &loop, &QEventLoop::quit);
    dialog.show();
    loop.exec();
    round.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    round.rows = dialog.Model().rowCount();
    tamsel::platform::StopAllWorkers(std::chrono::seconds(10));
    return round;
}

// The window in a process of its own, its numbers sent back through a pipe.
WindowRound WindowProcess(const std::string& list) {
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    std::fflush(nullptr);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const WindowRound round = ShowWindow(list, start);
        const bool sent = write(channel[1], &round, sizeof round) == sizeof round;
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    WindowRound round;
    if (read(channel[0], &round, sizeof round) != sizeof round)
        std::fprintf(stderr, "a window round gave nothing\n");
    close(channel[0]);
    rusage usage{};
    wait4(child, nullptr, 0, &usage);
    round.peakKiB = usage.ru_maxrss;
    return round;
}

double Mb(double kib) {
    return kib * 1024 / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? argv[1] : "/tmp/tamsel-list-window-bench";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    fs::create_directories(folder);
    const std::string list = (folder / "SHA256SUMS").string();
    const std::string oneLine = (folder / "ONE.SHA256SUMS").string();
    const std::string line =
        "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03  one.txt\n";
    {
        std::ofstream(folder / "one.txt") << "hello\n";
        std::ofstream(oneLine) << line;
        std::ofstream out(list);
        for (int i = 0; i < 100000; ++i)
            out << line;
    }
    std::vector<double> window, command, first, emptyPeak, windowPeak, commandPeak;
    double stall = 0;
    for (int round = 0; round < rounds; ++round) {
        const Run check = Measure(folder, {TAMSEL_BINARY, "--check", list});
        command.push_back(check.seconds);
        commandPeak.push_back(static_cast<double>(check.peakKiB));
        const WindowRound shown = WindowProcess(list);
        window.push_back(shown.seconds);
        first.push_back(shown.firstRows);
        windowPeak.push_back(static_cast<double>(shown.peakKiB));
        stall = std::max(stall, shown.stallMs);
        emptyPeak.push_back(static_cast<double>(WindowProcess(oneLine).peakKiB));
        if (shown.rows != 100000)
            std::fprintf(stderr, "the window shows %d rows\n", shown.rows);
        std::printf("round %d: window %.3f s (first rows at %.3f s, peak %.1f MB), --check %.3f s "
                    "(peak %.1f MB), longest stall %.0f ms\n",
                    round, shown.seconds, shown.firstRows, Mb(windowPeak.back()), check.seconds,
                    Mb(commandPeak.back()), shown.stallMs);
    }
    const double ratio = Median(window) / Median(command);
    const double rowsMb = Mb(Median(windowPeak) - Median(emptyPeak));
    std::printf("100,000 lines: window %.3f s, --check %.3f s: %.2fx (goal <= 1.10: %s)\n",
                Median(window), Median(command), ratio, ratio <= 1.10 ? "met" : "NOT met");
    std::printf("peak memory: window %.1f MB, the same window on one line %.1f MB, --check "
                "%.1f MB; the rows cost %.1f MB (goal <= 30: %s)\n",
                Mb(Median(windowPeak)), Mb(Median(emptyPeak)), Mb(Median(commandPeak)), rowsMb,
                rowsMb <= 30 ? "met" : "NOT met");
    std::printf("longest event-loop stall while filling: %.0f ms (goal <= 50: %s)\n", stall,
                stall <= 50 ? "met" : "NOT met");
    return 0;
}
