#include "core/hashing/FileDigest.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/hashing/Blake3Tree.h"
#include "core/hashing/BlockReader.h"
#include "core/hashing/InputFile.h"
#include "core/hashing/MappedFile.h"
#include "core/hashing/ProviderDigest.h"
#include "core/hashing/Sha256.h"
#include "core/process/Processors.h"

namespace tamsel {

void DigestProgress::BeginStep(std::uint64_t fileSize) {
    m_fileSize = fileSize;
    m_bytesRead = 0;
    m_base = m_progressStep * 50;
}

void DigestProgress::AddBytes(std::uint64_t count) {
    m_bytesRead += count;
    if (m_byteCounter != nullptr)
        m_byteCounter->fetch_add(count, std::memory_order_relaxed);
    // A file that was empty (or shorter) when its size was taken and grew
    // since would divide by zero or run past its step: hold it at the end.
    std::uint64_t share = 50;
    if (m_fileSize != 0 && m_bytesRead < m_fileSize)
        share = m_bytesRead * 50 / m_fileSize;
    const int position = m_base + static_cast<int>(share);
    if (position != m_lastPosition)
        Report(position);
}

void DigestProgress::EndStep() {
    ++m_progressStep;
    Report(m_progressStep * 50);
}

void DigestProgress::Report(int position) {
    m_lastPosition = position;
    if (m_sink)
        m_sink(position);
}

std::string ToHex(const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(count * 2, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::optional<std::size_t> FromHex(std::string_view hex, unsigned char* out, std::size_t capacity) {
    const auto value = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    if (hex.size() % 2 != 0 || hex.size() / 2 > capacity)
        return std::nullopt;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = value(hex[i]);
        const int low = value(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out[i / 2] = static_cast<unsigned char>(high * 16 + low);
    }
    return hex.size() / 2;
}

namespace {

// Files smaller than this are read on the calling thread, into a buffer that
// the thread keeps for its whole life: below it, a helper thread and fresh
// memory for each file cost more than the overlap of reading and hashing
// saves (a list of many small files spends its time there, not hashing).
constexpr std::uint64_t kReadAheadMinimum = std::uint64_t{8} << 20;

// From this size a file that a memory-speed digest hashes is mapped: below
// it, the mapping costs more than the copy it saves.
constexpr std::uint64_t kMappedMinimum = std::uint64_t{1} << 20;

// A file read on the hashing thread is read in blocks of this size: a block
// is still in the core's own cache when the digest reads it.
constexpr std::size_t kInlineBlockBytes = std::size_t{256} << 10;

// Reads block after block in step with its caller, into the thread's buffer.
class InlineReader {
public:
    explicit InlineReader(InputFile& file) : m_file(file), m_buffer(ThreadBuffer()) {}

    BlockReader::Block Next() {
        // A short read met the end of the file (or failed): that is said
        // again without another read.
        if (m_atEnd) {
            m_count = std::min<std::int64_t>(m_count, 0);
            return {m_buffer, m_count};
        }
        m_count = m_file.Read(m_buffer, kInlineBlockBytes);
        m_atEnd = m_count < static_cast<std::int64_t>(kInlineBlockBytes);
        return {m_buffer, m_count};
    }
    void Release() {}

private:
    static unsigned char* ThreadBuffer() {
        // On a page's start: the system copies a cached file several
        // times slower into a buffer that is not.
        thread_local const std::unique_ptr<unsigned char[]> buffer(
            new unsigned char[kInlineBlockBytes + BlockReader::kAlignment]);
        const auto address = reinterpret_cast<std::uintptr_t>(buffer.get());
        const std::uintptr_t aligned = (address + BlockReader::kAlignment - 1) /
                                       BlockReader::kAlignment * BlockReader::kAlignment;
        return buffer.get() + (aligned - address);
    }

    InputFile& m_file;
    unsigned char* m_buffer;
    std::int64_t m_count = 0;
    bool m_atEnd = false;
};

// The blocks are handed on chunk by chunk, and the bar moves once per whole
// chunk, so the digest and the bar see the same chunks wherever the blocks
// end. A chunk that spans two blocks reaches the digest in two parts, which
// gives the same digest. Feeds every chunk of the file to
// consume(data, count) until the end. The step ends at the end of the file
// and after a failed read too, so the bar does not stop half way; a
// cancelled run or a failing digest leaves it.
template <typename Reader, typename Consume>
DigestStatus FeedChunks(Reader& reader, DigestProgress& progress, std::stop_token& stop,
                        Consume&& consume) {
    std::size_t chunkFed = 0; // bytes of the current chunk given to the digest
    for (;;) {
        const BlockReader::Block block = reader.Next();
        if (block.count <= 0) {
            if (chunkFed != 0 && block.count == 0)
                progress.AddBytes(chunkFed);
            progress.EndStep();
            return block.count == 0 ? DigestStatus::Ok : DigestStatus::ReadFailed;
        }
        const auto count = static_cast<std::size_t>(block.count);
        for (std::size_t offset = 0; offset < count;) {
            if (stop.stop_requested())
                return DigestStatus::Cancelled;
            const std::size_t length = std::min(kDigestChunkBytes - chunkFed, count - offset);
            if (!consume(block.data + offset, length))
                return DigestStatus::ProviderFailed;
            offset += length;
            chunkFed += length;
            if (chunkFed == kDigestChunkBytes) {
                progress.AddBytes(chunkFed);
                chunkFed = 0;
            }
        }
        reader.Release();
    }
}

// A large file is read in large blocks, ahead of the digest on a helper
// thread (aligned, so that a file that is not in memory can be read past the
// system's cache). A digest as fast as memory (xxHash's) reads a file in the
// system's cache on its own thread: blocks handed over from another core
// would cost it more than the reading.
template <typename Consume>
DigestStatus ReadWholeFile(InputFile& file, DigestProgress& progress, std::stop_token& stop,
                           Consume&& consume, bool memorySpeed = false) {
    progress.BeginStep(file.Size());
    if (file.Size() < kReadAheadMinimum && CurrentReadMode() != ReadMode::Direct) {
        InlineReader reader(file);
        return FeedChunks(reader, progress, stop, consume);
    }
    file.PrepareForOneRead();
    if ((progress.AmongOthers() || memorySpeed) && !file.ReadsDirectly()) {
        InlineReader reader(file);
        return FeedChunks(reader, progress, stop, consume);
    }
    BlockReader reader(file, kReadBlockBytes);
    return FeedChunks(reader, progress, stop, consume);
}

// The same from a file's mapped pages, a block at a time, each under the
// guard that turns a page lost meanwhile into a failed read.
template <typename Consume>
DigestStatus ReadMappedFile(const MappedFile& mapped, DigestProgress& progress,
                            std::stop_token& stop, Consume&& consume) {
    progress.BeginStep(mapped.Size());
    for (std::uint64_t at = 0; at < mapped.Size();) {
        if (stop.stop_requested())
            return DigestStatus::Cancelled;
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadBlockBytes, mapped.Size() - at));
        bool consumed = false;
        if (!Guarded([&] { consumed = consume(mapped.Data() + at, count); }))
            return DigestStatus::ReadFailed;
        if (!consumed)
            return DigestStatus::ProviderFailed;
        at += count;
        progress.AddBytes(count);
    }
    if (!mapped.StillWhole())
        return DigestStatus::ReadFailed;
    progress.EndStep();
    return DigestStatus::Ok;
}

} // namespace

DigestStatus HashFileSha256(const std::string& utf8Path, std::string& hashText,
                            DigestProgress& progress, std::stop_token stop, FileSystem& files) {
    InputFile file(files);
    if (!file.Open(utf8Path))
        return DigestStatus::OpenFailed;
    Sha256Context context;
    Sha256Init(&context);
    const DigestStatus status =
        ReadWholeFile(file, progress, stop, [&](const unsigned char* data, std::size_t count) {
            return Sha256Update(&context, data, static_cast<std::uint32_t>(count)) != 0;
        });
    if (status != DigestStatus::Ok)
        return status;
    unsigned char digest[kSha256DigestBytes];
    Sha256Final(digest, &context);
    hashText = ToHex(digest, sizeof(digest));
    return DigestStatus::Ok;
}

DigestStatus HashFileWithProvider(Algorithm algorithm, const std::string& utf8Path,
                                  std::string& hashText, DigestProgress& progress,
                                  std::stop_token stop, FileSystem& files) {
    InputFile file(files);
    if (!file.Open(utf8Path))
        return DigestStatus::OpenFailed;
    ProviderDigest digest(algorithm);
    if (!digest.Ready())
        return DigestStatus::ProviderFailed;
    const bool memorySpeed = algorithm == Algorithm::XXHASH64 || algorithm == Algorithm::XXHASH3 ||
                             algorithm == Algorithm::XXHASH128;
    const auto consume = [&](const unsigned char* data, std::size_t count) {
        return digest.Update(data, count);
    };
    // A digest that hashes faster than the file could be copied out of the
    // system's cache reads its pages where they are.
    std::optional<MappedFile> mapped;
    if (memorySpeed && file.Size() >= kMappedMinimum)
        mapped.emplace(files, file.Handle(), file.Size());
    const DigestStatus status = mapped && mapped->Data() != nullptr
                                    ? ReadMappedFile(*mapped, progress, stop, consume)
                                    : ReadWholeFile(file, progress, stop, consume, memorySpeed);
    if (status != DigestStatus::Ok)
        return status;
    std::string hex = digest.FinalHex();
    if (hex.empty())
        return DigestStatus::ProviderFailed;
    hashText = std::move(hex);
    return DigestStatus::Ok;
}

DigestStatus HashFileBoth(Algorithm first, Algorithm second, const std::string& utf8Path,
                          std::string& firstText, std::string& secondText, DigestProgress& progress,
                          std::stop_token stop, FileSystem& files) {
    InputFile file(files);
    if (!file.Open(utf8Path))
        return DigestStatus::OpenFailed;
    ProviderDigest one(first);
    ProviderDigest other(second);
    if (!one.Ready() || !other.Ready())
        return DigestStatus::ProviderFailed;
    const DigestStatus status =
        ReadWholeFile(file, progress, stop, [&](const unsigned char* data, std::size_t count) {
            return one.Update(data, count) && other.Update(data, count);
        });
    if (status != DigestStatus::Ok)
        return status;
    firstText = one.FinalHex();
    secondText = other.FinalHex();
    return firstText.empty() || secondText.empty() ? DigestStatus::ProviderFailed
                                                   : DigestStatus::Ok;
}

DigestStatus HashFile(Algorithm algorithm, const std::string& utf8Path, std::string& hashText,
                      DigestProgress& progress, std::stop_token stop, FileSystem& files) {
    if (InfoFor(algorithm).engine == DigestEngine::OwnSha256)
        return HashFileSha256(utf8Path, hashText, progress, std::move(stop), files);
    // A large BLAKE3 file is hashed from its mapped pages and, when it is
    // hashed alone, its tree lets every processor take a part.
    if (algorithm == Algorithm::BLAKE3) {
        const EntryStatus entry = files.Stat(utf8Path);
        if (entry.kind == EntryKind::Regular && Blake3WantsWorkers(entry.size))
            return HashFileBlake3OnWorkers(utf8Path, hashText, progress, std::move(stop), files,
                                           progress.AmongOthers() ? 1 : UsableProcessors());
    }
    return HashFileWithProvider(algorithm, utf8Path, hashText, progress, std::move(stop), files);
}

} // namespace tamsel
