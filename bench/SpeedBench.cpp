// The speed of hashing a file, side by side with its peers in one run, rounds
// interleaved; prints each round, the medians and the ratios against their
// goals:
//   file routine (cached) / SHA-256 engine over the same bytes in memory
//   tamsel --verify / openssl dgst, cached: SHA256, SHA1, MD5 (wall time)
//   tamsel --verify, cold / max(dd bs=1M iflag=direct, the engine)
//   CPU time (user + system) of tamsel --verify / openssl dgst, cached and cold
//   start-up on a 1-byte file: tamsel --verify / openssl dgst
//   every other digest the lists use (SHA-512, SHA-224, SHA-384, BLAKE2b-512,
//   SHA3): tamsel --check over a one-line list / openssl dgst, cached
//
//   build/bench/tamsel_speed_bench [FILE] [ROUNDS]
//
// FILE (default /tmp/tamsel-bench-1GiB.bin) is made once, 1 GiB of random
// bytes. "Cold" drops the file's pages from the system's cache first, as
// "dd if=FILE iflag=nocache count=0" does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/hashing/FileDigest.h"
#include "core/hashing/Sha256.h"

extern char** environ;

namespace {

using namespace tamsel;
using Clock = std::chrono::steady_clock;

struct Run {
    double wall = 0, cpu = 0;
};

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs argv with its output thrown away; its wall and CPU time.
Run Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const auto start = Clock::now();
    Run run;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        run.wall = std::chrono::duration<double>(Clock::now() - start).count();
        run.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

void MakeFile(const std::filesystem::path& path, std::uint64_t bytes) {
    std::error_code error;
    if (std::filesystem::file_size(path, error) == bytes)
        return;
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> block(1 << 17);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::uint64_t written = 0; written < bytes; written += block.size() * 8) {
        for (auto& word : block)
            word = random();
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(block.size() * 8));
    }
}

void DropFromCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void Cache(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
}

std::string OpenSslDigest(const std::string& algorithm, const std::string& path) {
    const std::string command = "openssl dgst -" + algorithm + " -r '" + path + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    char line[256] = {};
    if (pipe == nullptr || std::fgets(line, sizeof line, pipe) == nullptr)
        return {};
    ::pclose(pipe);
    std::string text(line);
    return text.substr(0, text.find(' '));
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series {
    explicit Series(const char* seriesName) : name(seriesName) {}
    const char* name;
    std::vector<double> values;
};

void PrintRatio(const char* what, double ratio, double goal) {
    std::printf("%-58s %6.3f  (goal <= %.2f: %s)\n", what, ratio, goal,
                ratio <= goal ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "/tmp/tamsel-bench-1GiB.bin";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string tamsel = TAMSEL_BINARY;
    MakeFile(path, std::uint64_t{1} << 30);
    const std::string tiny = path + ".1byte";
    std::ofstream(tiny) << 'x';
    const std::string sha256 = OpenSslDigest("sha256", path);
    const std::string sha1 = OpenSslDigest("sha1", path);
    const std::string md5 = OpenSslDigest("md5", path);
    const std::string tinyMd5 = OpenSslDigest("md5", tiny);
    // A one-line list for each of the other digests, in openssl's own words
    // ("SHA3-256(file)= ..."), which --check reads.
    struct ListDigest {
        const char* openssl;
        std::string list;
        Series tamsel, reference;
    };
    std::vector<ListDigest> others;
    for (const char* name : {"sha512", "sha224", "sha384", "blake2b512", "sha3-224", "sha3-256",
                             "sha3-384", "sha3-512"})
        others.push_back({name, path + "." + name + ".list", Series{name}, Series{name}});
    for (ListDigest& other : others) {
        const std::string command = "openssl dgst -" + std::string(other.openssl) + " '" + path +
                                    "' > '" + other.list + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "openssl could not write %s\n", other.list.c_str());
    }

    // The same bytes in memory, for the engine.
    std::vector<unsigned char> bytes(std::filesystem::file_size(path));
    {
        std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    Series engine{"engine in memory"}, routine{"file routine, cached"}, verify256{"tamsel sha256"},
        openssl256{"openssl sha256"}, verify1{"tamsel sha1"}, openssl1{"openssl sha1"},
        verify5{"tamsel md5"}, openssl5{"openssl md5"}, cpuTamsel{"cpu tamsel sha256"},
        cpuOpenssl{"cpu openssl sha256"}, cold{"tamsel sha256 cold"},
        coldOpenssl{"openssl sha256 cold"}, direct{"dd direct"}, cpuCold{"cpu tamsel cold"},
        cpuColdOpenssl{"cpu openssl cold"}, start{"start tamsel"}, startOpenssl{"start openssl"};
    constexpr int kStarts = 20;
    for (int round = 1; round <= rounds; ++round) {
        auto begin = Clock::now();
        Sha256Context context;
        Sha256Init(&context);
        for (std::size_t offset = 0; offset < bytes.size(); offset += kDigestChunkBytes)
            Sha256Update(&context, bytes.data() + offset,
                         static_cast<std::uint32_t>(
                             std::min<std::size_t>(kDigestChunkBytes, bytes.size() - offset)));
        unsigned char digest[kSha256DigestBytes];
        Sha256Final(digest, &context);
        engine.values.push_back(std::chrono::duration<double>(Clock::now() - begin).count());

        Cache(path);
        begin = Clock::now();
        std::string hash;
        DigestProgress progress;
        HashFile(Algorithm::SHA256, path, hash, progress);
        routine.values.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
        if (hash != sha256)
            std::fprintf(stderr, "the file routine gave another digest\n");

        Run run = Spawn({tamsel, "--verify", path, sha256});
        verify256.values.push_back(run.wall);
        cpuTamsel.values.push_back(run.cpu);
        run = Spawn({"openssl", "dgst", "-sha256", path});
        openssl256.values.push_back(run.wall);
        cpuOpenssl.values.push_back(run.cpu);
        verify1.values.push_back(Spawn({tamsel, "--verify", path, sha1}).wall);
        openssl1.values.push_back(Spawn({"openssl", "dgst", "-sha1", path}).wall);
        verify5.values.push_back(Spawn({tamsel, "--verify", path, md5}).wall);
        openssl5.values.push_back(Spawn({"openssl", "dgst", "-md5", path}).wall);

        for (ListDigest& other : others) {
            other.tamsel.values.push_back(Spawn({tamsel, "--check", "--quiet", other.list}).wall);
            other.reference.values.push_back(
                Spawn({"openssl", "dgst", "-" + std::string(other.openssl), path}).wall);
        }

        DropFromCache(path);
        run = Spawn({tamsel, "--verify", path, sha256});
        cold.values.push_back(run.wall);
        cpuCold.values.push_back(run.cpu);
        DropFromCache(path);
        run = Spawn({"openssl", "dgst", "-sha256", path});
        coldOpenssl.values.push_back(run.wall);
        cpuColdOpenssl.values.push_back(run.cpu);
        DropFromCache(path);
        direct.values.push_back(
            Spawn({"dd", "if=" + path, "of=/dev/null", "bs=1M", "iflag=direct"}).wall);

        double ours = 0, theirs = 0;
        for (int i = 0; i < kStarts; ++i) {
            ours += Spawn({tamsel, "--verify", tiny, tinyMd5}).wall;
            theirs += Spawn({"openssl", "dgst", "-md5", tiny}).wall;
        }
        start.values.push_back(ours / kStarts);
        startOpenssl.values.push_back(theirs / kStarts);

        std::printf("round %d:", round);
        for (const Series* series :
             {&engine, &routine, &verify256, &openssl256, &cold, &direct, &start, &startOpenssl})
            std::printf(" %s %.4f s;", series->name, series->values.back());
        std::printf("\n");
    }
    const auto m = [](const Series& series) { return Median(series.values); };
    std::printf("\nmedians of %d rounds (seconds): engine %.3f, file routine %.3f, tamsel %.3f, "
                "openssl %.3f, cold %.3f, dd direct %.3f, start %.4f vs %.4f\n",
                rounds, m(engine), m(routine), m(verify256), m(openssl256), m(cold), m(direct),
                m(start), m(startOpenssl));
    PrintRatio("file routine / engine, cached SHA-256", m(routine) / m(engine), 1.10);
    PrintRatio("tamsel --verify / engine, cached SHA-256", m(verify256) / m(engine), 1.10);
    PrintRatio("tamsel --verify / openssl dgst, cached SHA-256", m(verify256) / m(openssl256),
               0.75);
    PrintRatio("tamsel --verify / openssl dgst, cached SHA-1", m(verify1) / m(openssl1), 0.95);
    PrintRatio("tamsel --verify / openssl dgst, cached MD5", m(verify5) / m(openssl5), 0.95);
    PrintRatio("tamsel --verify cold / max(dd iflag=direct, engine)",
               m(cold) / std::max(m(direct), m(engine)), 1.15);
    PrintRatio("CPU time tamsel / openssl dgst, cached SHA-256", m(cpuTamsel) / m(cpuOpenssl),
               1.10);
    PrintRatio("CPU time tamsel / openssl dgst, cold SHA-256", m(cpuCold) / m(cpuColdOpenssl),
               1.10);
    PrintRatio("start-up on 1 byte: tamsel --verify / openssl dgst", m(start) / m(startOpenssl),
               1.50);
    for (const ListDigest& other : others) {
        const std::string what = "tamsel --check / openssl dgst, cached " +
                                 std::string(other.openssl) + " (" +
                                 std::to_string(m(other.reference)).substr(0, 5) + " s)";
        PrintRatio(what.c_str(), m(other.tamsel) / m(other.reference), 1.05);
        std::filesystem::remove(other.list);
    }
    std::filesystem::remove(tiny);
    return 0;
}
