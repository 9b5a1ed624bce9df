// Digests of whole files, fed to the digest in 50000-byte chunks, with progress
// reported as positions of a bar. Runs on whichever thread calls it (the
// verification worker); a large file is read ahead by a helper thread of its own; the
// progress sink is called on the calling thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/hashing/HashText.h"
#include "core/hashing/Sha256.h"
#include "core/io/FileSystem.h"

namespace tamsel {

inline constexpr std::size_t kDigestChunkBytes = 50000;
// The file is read in blocks of this size (a multiple of 4096 bytes, as
// direct reads want); the digest still gets it chunk by chunk.
inline constexpr std::size_t kReadBlockBytes = std::size_t{1} << 20;

enum class DigestStatus {
    Ok,
    OpenFailed,     // missing, a folder, not readable, or not a file at all
    ReadFailed,     // a read failed part way: no digest of a partial file
    ProviderFailed, // the cryptographic library could not compute the digest
    Cancelled,      // the stop token was triggered
};

// The positions of the progress bar during the digest steps of one run. Every
// step owns 50 positions: step n covers n * 50 to n * 50 + 50.
class DigestProgress {
public:
    using Sink = std::function<void(int position)>;

    explicit DigestProgress(Sink sink = {}) : m_sink(std::move(sink)) {}

    // Also adds every chunk's bytes to counter, which another thread may read.
    void CountBytesInto(std::atomic<std::uint64_t>* counter) { m_byteCounter = counter; }
    // The file is one of several hashed at once, each on a core of its own:
    // one in the system's cache is then read on the hashing thread itself,
    // where a helper thread reading ahead would only take another file's
    // core (and hand its blocks over from one core's cache to another's).
    void HashAmongOthers() { m_amongOthers = true; }
    bool AmongOthers() const { return m_amongOthers; }

    // Count of steps ended in this run.
    int m_progressStep = 0;

    void BeginStep(std::uint64_t fileSize);
    // Reports base + read * 50 / size, only when that position changes.
    void AddBytes(std::uint64_t count);
    void EndStep();
    // The size of the file of the last step begun.
    std::uint64_t FileSize() const { return m_fileSize; }

private:
    void Report(int position);

    Sink m_sink;
    std::atomic<std::uint64_t>* m_byteCounter = nullptr;
    bool m_amongOthers = false;
    std::uint64_t m_fileSize = 0;
    std::uint64_t m_bytesRead = 0;
    int m_base = 0;
    int m_lastPosition = -1;
};

// Lower-case hexadecimal text of a digest, high four bits of each byte first.
std::string ToHex(const unsigned char* bytes, std::size_t count);

// The other way: the bytes of text as ToHex writes it, into out; how many,
// or nothing for other text or more bytes than capacity.
std::optional<std::size_t> FromHex(std::string_view hex, unsigned char* out, std::size_t capacity);

// SHA256 with Tamsel's own engine, on its active backend. On success
// hashText receives 64 characters.
DigestStatus HashFileSha256(const std::string& utf8Path, std::string& hashText,
                            DigestProgress& progress, std::stop_token stop = {},
                            FileSystem& files = SystemFileSystem());

// Any algorithm of the table from the platform's cryptographic library.
DigestStatus HashFileWithProvider(Algorithm algorithm, const std::string& utf8Path,
                                  std::string& hashText, DigestProgress& progress,
                                  std::stop_token stop = {},
                                  FileSystem& files = SystemFileSystem());

// The routine that the table names for the algorithm: Tamsel's own SHA-256
// engine, or the platform's library.
// Two digests of the platform's library over one read of the file: for a
// listed hash that may be of either (128 digits without the algorithm's
// name are SHA-512 or BLAKE2b-512).
DigestStatus HashFileBoth(Algorithm first, Algorithm second, const std::string& utf8Path,
                          std::string& firstText, std::string& secondText, DigestProgress& progress,
                          std::stop_token stop = {}, FileSystem& files = SystemFileSystem());

DigestStatus HashFile(Algorithm algorithm, const std::string& utf8Path, std::string& hashText,
                      DigestProgress& progress, std::stop_token stop = {},
                      FileSystem& files = SystemFileSystem());

} // namespace tamsel
