// Throughput of the digests: Tamsel's SHA-256 engine (as dispatched at run
// time and its portable path), OpenSSL's digests, the coreutils tool, and the
// whole file routine over a cached 1 GiB file.
//
//   build/bench/tamsel_bench --benchmark_filter=1048576
//   build/bench/tamsel_bench --benchmark_filter=File   (writes a 1 GiB file once)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <openssl/evp.h>
#include <string>
#include <vector>

#include "core/hashing/FileDigest.h"
#include "core/hashing/Sha256.h"

namespace {

using namespace tamsel;

// Repeatable varied bytes without a random generator: each index is multiplied, shifted right by
// 13 and cut to its low 8 bits. Indexes 0, 1 and 2 give 0, 187 and 119.
std::vector<unsigned char> Buffer(std::size_t size) {
    std::vector<unsigned char> data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
    return data;
}

// Hashes with whichever backend is active when it is called, so callers choose the backend first.
// The buffer is filled before the loop and stays out of the timing.
void RunEngine(benchmark::State& state) {
    const auto data = Buffer(static_cast<std::size_t>(state.range(0)));
    unsigned char digest[32];
    for (auto _ : state) {
        Sha256Context context;
        Sha256Init(&context);
        // Fed in file-sized chunks, as the file routine does.
        for (std::size_t offset = 0; offset < data.size(); offset += kDigestChunkBytes) {
            // The last chunk may be shorter. Only a chunk's length is narrowed to 32 bits below,
            // not the whole buffer's, so kDigestChunkBytes must fit in 32 bits.
            const std::size_t length = std::min(kDigestChunkBytes, data.size() - offset);
            Sha256Update(&context, data.data() + offset, static_cast<std::uint32_t>(length));
        }
        Sha256Final(digest, &context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Sha256Engine(benchmark::State& state) {
    state.SetLabel(Sha256BackendName(Sha256ActiveBackend()));
    RunEngine(state);
}

void BM_Sha256Portable(benchmark::State& state) {
    // The selection outlasts this function, so the previous backend is put back; otherwise
    // BM_Sha256EngineFileSize, which runs later, would measure the portable path too.
    const Sha256Backend previous = Sha256ActiveBackend();
    Sha256SelectBackend(Sha256Backend::Portable);
    RunEngine(state);
    Sha256SelectBackend(previous);
}

// Uses the same chunk size as RunEngine, so both sides are fed alike. The digest buffer has
// OpenSSL's maximum size and fits whichever algorithm is passed.
void RunOpenSsl(benchmark::State& state, const EVP_MD* algorithm) {
    const auto data = Buffer(static_cast<std::size_t>(state.range(0)));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // One context serves all iterations, which keeps its allocation out of the timing;
    // EVP_DigestInit_ex resets it for each new digest.
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    for (auto _ : state) {
        EVP_DigestInit_ex(context, algorithm, nullptr);
        for (std::size_t offset = 0; offset < data.size(); offset += kDigestChunkBytes)
            EVP_DigestUpdate(context, data.data() + offset,
                             std::min(kDigestChunkBytes, data.size() - offset));
        EVP_DigestFinal_ex(context, digest, &length);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Sha256OpenSSL(benchmark::State& state) {
    RunOpenSsl(state, EVP_sha256());
}
void BM_Md5OpenSSL(benchmark::State& state) {
    RunOpenSsl(state, EVP_md5());
}
void BM_Sha1OpenSSL(benchmark::State& state) {
    RunOpenSsl(state, EVP_sha1());
}

// A 1 GiB file of varied bytes in the temporary folder, written once and then
// read once more so that it is cached.
std::filesystem::path BigFile() {
    // The static initializer runs once per process. The benchmark library may call a benchmark
    // function several times to settle its iteration count, and those calls, like the sha256sum
    // benchmark, reuse the path without writing or warming again.
    static const std::filesystem::path path = [] {
        const auto file = std::filesystem::temp_directory_path() / "tamsel-bench-1GiB.bin";
        const std::uintmax_t size = std::uintmax_t{1} << 30;
        std::error_code error;
        // A missing file gives an error value that differs from the size, so it is written as
        // well. An existing file of the right size is kept without looking at its content.
        if (std::filesystem::file_size(file, error) != size) {
            // One 1 MiB block written 1024 times makes exactly 2^30 bytes, the size compared
            // above.
            const auto block = Buffer(1 << 20);
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            for (int i = 0; i < 1024; ++i)
                out.write(reinterpret_cast<const char*>(block.data()),
                          static_cast<std::streamsize>(block.size()));
        }
        // The stream was closed at the end of its block, so its buffered bytes are in the file
        // before this read.
        std::string warm;
        DigestProgress progress;
        HashFileSha256(file.string(), warm, progress);
        return file;
    }();
    return path;
}

void BM_HashFileSha256(benchmark::State& state) {
    const auto path = BigFile();
    std::string hash;
    for (auto _ : state) {
        // A callback is given so that the cost of reporting progress is part of the measured time.
        DigestProgress progress([](int position) { benchmark::DoNotOptimize(position); });
        HashFileSha256(path.string(), hash, progress);
    }
    // Must agree with the size BigFile writes, or the printed rate is wrong.
    state.SetBytesProcessed(state.iterations() * (std::int64_t{1} << 30));
}

void BM_Sha256EngineFileSize(benchmark::State& state) {
    // The engine alone over the same amount of data, in memory.
    RunEngine(state);
}

// coreutils' sha256sum over the same cached file, timed as a whole process.
void BM_Sha256sumToolFile(benchmark::State& state) {
    const auto path = BigFile();
    const std::string command = "sha256sum '" + path.string() + "' > /dev/null";
    for (auto _ : state) {
        // Each iteration also pays for starting a shell and the tool, which BM_HashFileSha256 does
        // not.
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sha256sum failed");
    }
    state.SetBytesProcessed(state.iterations() * (std::int64_t{1} << 30));
}

// A separate name lets the 1 GiB run be registered and filtered apart from the 1 MiB one;
// switching and restoring the backend is left to BM_Sha256Portable.
void BM_Sha256PortableFileSize(benchmark::State& state) {
    BM_Sha256Portable(state);
}

} // namespace

// The argument becomes part of the benchmark's name, as in BM_Sha256Engine/1048576, which is what
// the first filter shown at the top matches.
BENCHMARK(BM_Sha256Engine)->Arg(1 << 20);
BENCHMARK(BM_Sha256Portable)->Arg(1 << 20);
BENCHMARK(BM_Sha256OpenSSL)->Arg(1 << 20);
BENCHMARK(BM_Md5OpenSSL)->Arg(1 << 20);
BENCHMARK(BM_Sha1OpenSSL)->Arg(1 << 20);
BENCHMARK(BM_HashFileSha256)->Unit(benchmark::kMillisecond)->MinTime(3);
// Here RunEngine holds the whole 1 GiB in memory, so the run needs that much free.
BENCHMARK(BM_Sha256EngineFileSize)->Arg(1 << 30)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Sha256PortableFileSize)->Arg(1 << 30)->Unit(benchmark::kMillisecond)->MinTime(3);
// The hashing happens in a child process, whose CPU time is not counted as this one's, so the rate
// must come from wall-clock time.
BENCHMARK(BM_Sha256sumToolFile)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

BENCHMARK_MAIN();
