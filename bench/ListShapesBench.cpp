// "tamsel --check" against the coreutils tool ("sha256sum -c", "sha512sum -c",
// "b2sum -c") and "rhash -c" (where installed: apt-get install rhash) on
// lists of every shape: a few large files, many small ones, many middling
// ones, a long list naming one small file over and over, many large files
// read from the disk rather than the cache, and lists of SHA-512 and
// BLAKE2b-512 digests. Each program is started as a user starts it, rounds
// are interleaved, medians are printed with the peak memory of each, and
// Tamsel's output is compared with the coreutils tool's, byte for byte.
//
//   build/bench/tamsel_list_bench [FOLDER] [ROUNDS] [SHAPE...]
//
// FOLDER (default /tmp/tamsel-list-bench) receives the files once; SHAPE is
// any of big, small, middling, repeated, cold, sha512, blake2b (all but cold
// by default: its files take 10 GB). The files are read once before the
// rounds, so every program finds them in the page cache, except for cold,
// whose files are dropped from the cache before every program.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BenchRun.h"

namespace {

using namespace tamsel::bench;

struct Shape {
    const char* name;
    const char* label;
    int files;
    std::size_t bytes;
    int lines;        // lines of the list; more than files: the same file again
    const char* tool; // the coreutils tool that writes and checks the list
    const char* list;
    bool cold = false; // read from the disk: dropped from the cache before each run
};

constexpr Shape kShapes[] = {
    {"big", "8 files x 256 MiB", 8, std::size_t{256} << 20, 8, "sha256sum", "SHA256SUMS"},
    {"small", "20,000 files x 4 KiB", 20000, 4096, 20000, "sha256sum", "SHA256SUMS"},
    {"middling", "2,000 files x 1 MiB", 2000, std::size_t{1} << 20, 2000, "sha256sum",
     "SHA256SUMS"},
    {"repeated", "100,000 lines naming one 4 KiB file", 1, 4096, 100000, "sha256sum", "SHA256SUMS"},
    {"cold", "200 files x 50 MiB, from the disk", 200, std::size_t{50} << 20, 200, "sha256sum",
     "SHA256SUMS", true},
    {"sha512", "SHA-512: 8 files x 256 MiB", 8, std::size_t{256} << 20, 8, "sha512sum",
     "SHA512SUMS"},
    {"blake2b", "BLAKE2b-512: 8 files x 256 MiB", 8, std::size_t{256} << 20, 8, "b2sum", "B2SUMS"},
};

// Drops the folder's files from the page cache (they were written back when
// made), so that the next program reads them from the disk.
void DropFromCache(const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const int file = open(entry.path().c_str(), O_RDONLY);
        if (file < 0)
            continue;
        posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
        close(file);
    }
}

// Files of random bytes and the list over them, made once.
fs::path Prepare(const fs::path& root, const Shape& shape) {
    const fs::path folder = root / shape.name;
    const fs::path list = folder / shape.list;
    if (fs::exists(list))
        return folder;
    fs::create_directories(folder);
    std::mt19937_64 random(42);
    std::vector<std::uint64_t> block(std::min<std::size_t>(shape.bytes, 1 << 20) / 8);
    for (int i = 0; i < shape.files; ++i) {
        std::ofstream out(folder / (std::string("f").append(std::to_string(i))), std::ios::binary);
        for (std::size_t written = 0; written < shape.bytes; written += block.size() * 8) {
            for (auto& word : block)
                word = random();
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size() * 8));
        }
    }
    const std::string in = "cd '" + folder.string() + "' && ";
    const std::string tool = shape.tool;
    if (shape.lines == shape.files) {
        Shell(in + "find . -name 'f*' -printf '%f\\n' | sort | xargs " + tool + " > list.tmp");
    } else {
        Shell(in + tool + " f0 > one && for i in $(seq " + std::to_string(shape.lines) +
              "); do cat one; done > list.tmp && rm one");
    }
    Shell("sync");
    fs::rename(folder / "list.tmp", list);
    return folder;
}

// The seconds until tamsel --check prints its first result for a list that
// comes through a pipe slowly: the first line at once, the rest after
// holdBack seconds. Below holdBack, the first result came before the list's
// last line was even written.
double FirstResultThroughSlowPipe(const fs::path& folder, double holdBack) {
    int listPipe[2], outPipe[2];
    if (pipe(listPipe) != 0 || pipe(outPipe) != 0)
        return -1;
    std::fflush(nullptr);
    const auto start = Clock::now();
    const pid_t writer = fork();
    if (writer == 0) {
        close(listPipe[0]);
        close(outPipe[0]);
        close(outPipe[1]);
        std::ifstream in(folder / "SHA256SUMS", std::ios::binary);
        std::string line;
        std::getline(in, line);
        line += '\n';
        if (write(listPipe[1], line.data(), line.size()) < 0)
            _exit(1);
        usleep(static_cast<useconds_t>(holdBack * 1e6));
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t at = 0; at < rest.size();) {
            const ssize_t count = write(listPipe[1], rest.data() + at, rest.size() - at);
            if (count <= 0)
                _exit(1);
            at += static_cast<std::size_t>(count);
        }
        _exit(0);
    }
    const pid_t checker = fork();
    if (checker == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(listPipe[0], 0);
        dup2(outPipe[1], 1);
        close(listPipe[0]);
        close(listPipe[1]);
        close(outPipe[0]);
        close(outPipe[1]);
        execl(TAMSEL_BINARY, TAMSEL_BINARY, "--check", "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(listPipe[0]);
    close(listPipe[1]);
    close(outPipe[1]);
    double first = -1;
    char buffer[1 << 16];
    for (ssize_t count = 0; (count = read(outPipe[0], buffer, sizeof buffer)) > 0;) {
        if (first < 0)
            first = std::chrono::duration<double>(Clock::now() - start).count();
    }
    close(outPipe[0]);
    waitpid(writer, nullptr, 0);
    waitpid(checker, nullptr, 0);
    return first;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path root = argc > 1 ? argv[1] : "/tmp/tamsel-list-bench";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<std::string> wanted(argv + std::min(argc, 3), argv + argc);
    const bool rhash = Installed("rhash");

    double load[3] = {};
    if (getloadavg(load, 3) < 0)
        load[0] = -1;
    std::printf("%u cores, load average %.2f; %d rounds, medians in seconds\n",
                std::thread::hardware_concurrency(), load[0], rounds);
    std::printf("%-38s %9s %13s %9s %8s  %s\n", "list", "tamsel", "coreutils -c", "rhash -c",
                "ratio", "peak RSS (tamsel / coreutils)");
    double bigSeconds = 0, middlingSeconds = 0;
    for (const Shape& shape : kShapes) {
        const bool named = std::find(wanted.begin(), wanted.end(), shape.name) != wanted.end();
        if (wanted.empty() ? shape.cold : !named)
            continue;
        const fs::path folder = Prepare(root, shape);
        const std::vector<std::string> tamsel = {TAMSEL_BINARY, "--check", shape.list};
        const std::vector<std::string> coreutils = {shape.tool, "-c", shape.list};
        // rhash tries every digest of a line's length unless told which.
        std::vector<std::string> peer = {"rhash", "-c", shape.list};
        if (shape.tool == std::string("b2sum"))
            peer.insert(peer.begin() + 1, "--blake2b");
        // Cold or cached alike for every program.
        const auto measure = [&](const std::vector<std::string>& command) {
            if (shape.cold)
                DropFromCache(folder);
            return Measure(folder, command);
        };
        if (!shape.cold)
            Measure(folder, tamsel); // into the page cache
        std::vector<double> ours, theirs, other;
        long ourPeak = 0, theirPeak = 0;
        bool same = true;
        for (int round = 0; round < rounds; ++round) {
            const Run a = measure(tamsel);
            const Run b = measure(coreutils);
            ours.push_back(a.seconds);
            theirs.push_back(b.seconds);
            ourPeak = std::max(ourPeak, a.peakKiB);
            theirPeak = std::max(theirPeak, b.peakKiB);
            same = same && a.out == b.out;
            if (rhash)
                other.push_back(measure(peer).seconds);
        }
        const double fastestPeer = rhash ? std::min(Median(theirs), Median(other)) : Median(theirs);
        char peerText[32] = "-";
        if (rhash)
            std::snprintf(peerText, sizeof(peerText), "%.3f", Median(other));
        std::printf("%-38s %9.3f %13.3f %9s %7.2fx  %ld / %ld KiB%s\n", shape.label, Median(ours),
                    Median(theirs), peerText, Median(ours) / fastestPeer, ourPeak, theirPeak,
                    same ? "" : "  OUTPUT DIFFERS");
        // The rate of the whole check, for the digests that are not SHA-256.
        if (shape.tool != std::string("sha256sum"))
            std::printf("  %.0f MB/s\n",
                        static_cast<double>(shape.bytes) * shape.files / Median(ours) / 1e6);
        if (std::string(shape.name) == "big")
            bigSeconds = Median(ours);
        if (std::string(shape.name) == "middling")
            middlingSeconds = Median(ours);
        if (std::string(shape.name) == "repeated") {
            constexpr double kHoldBack = 1.0;
            std::printf("  through a slow pipe: first result after %.3f s; the list's last line "
                        "is written after %.1f s\n",
                        FirstResultThroughSlowPipe(folder, kHoldBack), kHoldBack);
        }
    }
    std::printf("ratio: tamsel's median over the faster peer's\n");
    if (bigSeconds > 0 && middlingSeconds > 0)
        std::printf("2,000 x 1 MiB over 8 x 256 MiB (the same bytes): %.2fx\n",
                    middlingSeconds / bigSeconds);
    return 0;
}
