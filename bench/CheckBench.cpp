// "tamsel --check" over a list of cached files, side by side in one run: the
// same list hashed one file at a time by Tamsel, in parallel (one worker per
// core) by Tamsel, and by "sha256sum -c". Rounds are interleaved; the medians
// and their ratios are printed.
//
//   build/bench/tamsel_check_bench [FOLDER] [ROUNDS]
//
// FOLDER (default /tmp/tamsel-check-bench) receives 8 files of 256 MiB once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/checksum/CheckRun.h"

namespace {

using namespace tamsel;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 8;
// Must be a multiple of the 1 MiB block MakeFiles writes: its loop puts out whole blocks, so
// another size would overshoot, never match and be written again at each start.
constexpr std::size_t kFileBytes = std::size_t{256} << 20;

void MakeFiles(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // The seed is fixed, but skipped files draw nothing from the generator: if file-3 alone is
    // missing, it gets the bytes a full run gives file-0.
    std::mt19937_64 random(42);
    std::vector<std::uint64_t> block(1 << 17);
    for (int i = 0; i < kFiles; ++i) {
        const auto path = folder / ("file-" + std::to_string(i) + ".bin");
        std::error_code error;
        // For a missing file this overload returns the largest uintmax_t instead of throwing, so
        // missing and cut-short files are both written. Only the size is compared, not the
        // content.
        if (std::filesystem::file_size(path, error) == kFileBytes)
            continue;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (std::size_t written = 0; written < kFileBytes;
             written += block.size() * sizeof(block[0])) {
            for (auto& word : block)
                word = random();
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size() * sizeof(block[0])));
        }
    }
    // Runs at each start, even if no file was made, so the list matches the bytes now on disk. The
    // cd keeps bare names in it, so ToolSeconds must check from the same folder.
    const std::string command = "cd '" + folder.string() + "' && sha256sum file-*.bin > SHA256SUMS";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not write the list\n");
}

// Times only the call inside this process, with no program start. main passes 1 for one at a time
// and 0 for parallel.
double TamselSeconds(const std::string& list, unsigned jobs) {
    CheckRunOptions options;
    options.jobs = jobs;
    const auto start = Clock::now();
    const CheckListResult result = RunCheckList(list, options, {});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A failed run is only reported; its time still counts in the median.
    if (!result.error.empty() || result.counts.ok != static_cast<std::size_t>(kFiles))
        std::fprintf(stderr, "the list run failed\n");
    return seconds;
}

// The time includes starting the shell and sha256sum. With --status the tool prints no results, so
// its exit code alone tells of a mismatch.
double ToolSeconds(const std::filesystem::path& folder) {
    const std::string command = "cd '" + folder.string() + "' && sha256sum -c --status SHA256SUMS";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "sha256sum -c failed\n");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Needs at least one value, since middle - 1 would wrap on an empty vector. Sorted 1, 2, 3, 4
// gives middle 2 and (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp/tamsel-check-bench";
    // atoi gives 0 for text that is not a number; max lifts that to 1, so Median gets a value.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    MakeFiles(folder);
    const std::string list = (folder / "SHA256SUMS").string();
    TamselSeconds(list, 0); // brings the files into the page cache

    std::vector<double> serial, parallel, tool;
    std::printf("%d files of %zu MiB, %u cores\n", kFiles, kFileBytes >> 20,
                std::thread::hardware_concurrency());
    std::printf("round  one-at-a-time  parallel  sha256sum -c   (seconds)\n");
    for (int round = 1; round <= rounds; ++round) {
        serial.push_back(TamselSeconds(list, 1));
        parallel.push_back(TamselSeconds(list, 0));
        tool.push_back(ToolSeconds(folder));
        std::printf("%5d  %13.3f  %8.3f  %12.3f\n", round, serial.back(), parallel.back(),
                    tool.back());
    }
    const double one = Median(serial), all = Median(parallel), peer = Median(tool);
    // Decimal gigabytes: 8 x 268,435,456 / 1e9 is about 2.147, so a median of 0.5 s prints as 4.29
    // GB/s.
    const double gigabytes = static_cast<double>(kFiles) * static_cast<double>(kFileBytes) / 1e9;
    std::printf("median %13.3f  %8.3f  %12.3f\n", one, all, peer);
    std::printf("rate   %10.2f GB/s %5.2f GB/s %9.2f GB/s\n", gigabytes / one, gigabytes / all,
                gigabytes / peer);
    std::printf("parallel speed-up over one at a time: %.2fx\n", one / all);
    std::printf("parallel speed-up over sha256sum -c:  %.2fx\n", peer / all);
    return 0;
}
