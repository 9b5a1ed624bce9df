// What the side-by-side benchmarks share: starting a program as a user
// starts it, timing it from outside with its peak memory, and the median of
// the rounds.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tamsel::bench {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

inline bool Shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

inline bool Installed(const char* program) {
    return Shell(std::string("command -v ") + program + " >/dev/null 2>&1");
}

struct Run {
    double seconds = 0;
    long peakKiB = 0; // the child's largest resident set
    std::string out;
};

// Runs argv in folder, its standard output into a file, and times it.
inline Run Measure(const fs::path& folder, const std::vector<std::string>& argv) {
    const fs::path outPath = folder / ".bench-out";
    std::fflush(nullptr); // nothing buffered is written twice
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        std::FILE* out = std::freopen(outPath.c_str(), "w", stdout);
        if (out == nullptr)
            _exit(127);
        std::vector<char*> args;
        for (const std::string& argument : argv)
            args.push_back(const_cast<char*>(argument.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    std::ifstream in(outPath, std::ios::binary);
    run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "%s exited with %d\n", argv[0].c_str(), WEXITSTATUS(status));
    return run;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace tamsel::bench
