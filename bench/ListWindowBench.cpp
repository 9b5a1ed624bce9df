// The list window against "tamsel --check" on the same 100,000-line list:
// the window's checking time (shown to all rows in the table) over
// --check's, and the longest stall of the window's event loop while it
// fills, measured from the first rows on by a timer that should fire every
// 5 ms. Goals: at most 1.10x, and no stall over 50 ms.
//
//   QT_QPA_PLATFORM=offscreen build/bench/tamsel_list_window_bench [FOLDER] [ROUNDS]
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "gui/list/ListDlg.h"
#include "gui/platform/Workers.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// tamsel --check on the list, its output thrown away; seconds.
double CheckCommand(const std::string& list) {
    std::fflush(nullptr); // nothing buffered is written twice
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
            _exit(127);
        execl(TAMSEL_BINARY, TAMSEL_BINARY, "--check", list.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    waitpid(child, nullptr, 0);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp/tamsel-list-window-bench";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::filesystem::create_directories(folder);
    const std::string list = (folder / "SHA256SUMS").string();
    {
        std::ofstream(folder / "one.txt") << "hello\n";
        std::ofstream out(list);
        for (int i = 0; i < 100000; ++i)
            out << "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03  one.txt\n";
    }
    std::vector<double> window, command, stalls;
    for (int round = 0; round < rounds; ++round) {
        command.push_back(CheckCommand(list));

        tamsel::CListDlg dialog(list);
        // The stall is timed from the first rows on: what comes before is
        // the window opening (its first layout and paint), reported apart.
        QElapsedTimer sinceTick;
        double longest = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, static_cast<double>(sinceTick.restart()));
        });
        double firstRows = -1;
        Clock::time_point start;
        QObject::connect(&dialog.Model(), &tamsel::CheckResultsModel::batchAppended, [&](int) {
            if (firstRows >= 0)
                return;
            firstRows = std::chrono::duration<double>(Clock::now() - start).count();
            sinceTick.start();
            tick.start();
        });
        start = Clock::now();
        dialog.show();
        QTest::qWaitFor([&] { return !dialog.Running(); }, 600000);
        window.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        stalls.push_back(longest);
        if (dialog.Model().rowCount() != 100000)
            std::fprintf(stderr, "the window shows %d rows\n", dialog.Model().rowCount());
        std::printf("round %d: window %.3f s (first rows at %.3f s), --check %.3f s, longest "
                    "stall %.0f ms\n",
                    round, window.back(), firstRows, command.back(), longest);
    }
    tamsel::platform::StopAllWorkers(std::chrono::seconds(10));
    const double ratio = Median(window) / Median(command);
    const double stall = *std::max_element(stalls.begin(), stalls.end());
    std::printf("100,000 lines: window %.3f s, --check %.3f s: %.2fx (goal <= 1.10: %s)\n",
                Median(window), Median(command), ratio, ratio <= 1.10 ? "met" : "NOT met");
    std::printf("longest event-loop stall while filling: %.0f ms (goal <= 50: %s)\n", stall,
                stall <= 50 ? "met" : "NOT met");
    return 0;
}
