// "tamsel --create" against the tools people make lists with: sha256sum and
// "rhash --sha256" (where installed: apt-get install rhash) on a few large
// files, many small ones and many middling ones; BLAKE3 against b3sum and
// XXH3 against "xxhsum -H3" on one large file, each also pinned to one
// processor (taskset -c 0). Every program is started as a user starts it,
// the rounds interleaved; medians are printed with each one's ratio to the
// fastest peer, and Tamsel's list is compared with the peer's, byte for byte.
//
//   build/bench/tamsel_create_bench [FOLDER] [ROUNDS] [SHAPE...]
//
// FOLDER (default /tmp/tamsel-create-bench) receives the files once; SHAPE is
// any of big, small, middling, blake3, xxh3 (all by default).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "BenchRun.h"

namespace {

using namespace tamsel::bench;

struct Shape {
    const char* name;
    const char* label;
    int files;
    std::size_t bytes;
    const char* algorithm; // what --create is given
    // The peers: the commands before the file names; the first writes what
    // Tamsel must write.
    std::vector<std::vector<std::string>> peers;
};

const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"big",
         "8 files x 256 MiB",
         8,
         std::size_t{256} << 20,
         "sha256",
         {{"sha256sum"}, {"rhash", "--sha256", "-r"}}},
        {"small",
         "20,000 files x 4 KiB",
         20000,
         4096,
         "sha256",
         {{"sha256sum"}, {"rhash", "--sha256", "-r"}}},
        {"middling",
         "2,000 files x 1 MiB",
         2000,
         std::size_t{1} << 20,
         "sha256",
         {{"sha256sum"}, {"rhash", "--sha256", "-r"}}},
        {"blake3",
         "1 file x 1 GiB, BLAKE3",
         1,
         std::size_t{1} << 30,
         "blake3",
         {{"b3sum"}, {"taskset", "-c", "0", "b3sum"}}},
        {"xxh3", "1 file x 1 GiB, XXH3", 1, std::size_t{1} << 30, "xxh3", {{"xxhsum", "-H3"}}},
    };
    return shapes;
}

std::vector<std::string> MakeFiles(const fs::path& folder, const Shape& shape) {
    fs::create_directories(folder);
    std::vector<std::string> names;
    std::mt19937_64 random(42);
    std::vector<char> bytes(shape.bytes);
    for (int i = 0; i < shape.files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file-%05d.bin", i);
        names.emplace_back(name);
        if (fs::exists(folder / name) && fs::file_size(folder / name) == shape.bytes)
            continue;
        for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
            const std::uint64_t value = random();
            std::memcpy(bytes.data() + at, &value, 8);
        }
        std::ofstream(folder / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return names;
}

} // namespace

int main(int argc, char* argv[]) {
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/tamsel-create-bench");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<std::string> wanted(argv + std::min(argc, 3), argv + argc);
    std::printf("%-24s %-26s %10s %10s %8s\n", "shape", "program", "median s", "peak MiB", "ratio");
    for (const Shape& shape : Shapes()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), shape.name) == wanted.end())
            continue;
        const fs::path folder = root / shape.name;
        const std::vector<std::string> names = MakeFiles(folder, shape);
        // Tamsel as it is, and pinned to one processor where a peer is.
        std::vector<std::vector<std::string>> programs = {
            {TAMSEL_BINARY, "--create", "--algorithm", shape.algorithm, "--"}};
        if (shape.files == 1 && Installed("taskset"))
            programs.push_back({"taskset", "-c", "0", TAMSEL_BINARY, "--create", "--algorithm",
                                shape.algorithm, "--"});
        const std::size_t tamselRuns = programs.size();
        for (const auto& peer : shape.peers) {
            if (Installed(peer[0].c_str()) && (peer[0] != "taskset" || Installed(peer[3].c_str())))
                programs.push_back(peer);
        }
        // Read once, so every program finds the files in the page cache.
        for (const std::string& name : names)
            std::ifstream(folder / name, std::ios::binary)
                .ignore(std::numeric_limits<std::streamsize>::max());
        std::vector<std::vector<double>> seconds(programs.size());
        std::vector<long> peak(programs.size(), 0);
        std::vector<std::string> outputs(programs.size());
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t p = 0; p < programs.size(); ++p) {
                std::vector<std::string> command = programs[p];
                command.insert(command.end(), names.begin(), names.end());
                const Run run = Measure(folder, command);
                seconds[p].push_back(run.seconds);
                peak[p] = std::max(peak[p], run.peakKiB);
                outputs[p] = run.out;
            }
        }
        // The fastest peer's median: the ratios are to it.
        double fastest = 0;
        for (std::size_t p = tamselRuns; p < programs.size(); ++p) {
            const double median = Median(seconds[p]);
            if (fastest == 0 || median < fastest)
                fastest = median;
        }
        for (std::size_t p = 0; p < programs.size(); ++p) {
            std::string label;
            for (const std::string& word : programs[p])
                if (word != "--")
                    label += (label.empty() ? "" : " ") +
                             (word == TAMSEL_BINARY ? std::string("tamsel") : word);
            const double median = Median(seconds[p]);
            std::printf("%-24s %-26.26s %10.3f %10.1f %8.3f\n", shape.label, label.c_str(), median,
                        static_cast<double>(peak[p]) / 1024.0,
                        fastest > 0 ? median / fastest : 0.0);
        }
        // The first peer writes what Tamsel must.
        if (tamselRuns < programs.size() && programs[tamselRuns] == shape.peers.front() &&
            outputs[tamselRuns] != outputs[0])
            std::printf("%-24s tamsel's list differs from %s's\n", shape.label,
                        programs[tamselRuns][0].c_str());
    }
    return 0;
}
