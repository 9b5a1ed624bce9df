#include "core/hashing/Blake3Tree.h"

extern "C" {
#include <blake3_impl.h>
}

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "core/hashing/InputFile.h"
#include "core/hashing/MappedFile.h"

namespace tamsel {
namespace {

constexpr std::size_t kChunk = BLAKE3_CHUNK_LEN;
constexpr std::size_t kBlock = BLAKE3_BLOCK_LEN;
constexpr std::size_t kCv = BLAKE3_OUT_LEN;
// Inputs handed to blake3_hash_many at once: it hashes them in groups as
// wide as the processor's SIMD.
constexpr std::size_t kBatch = 64;

using Cv = std::array<std::uint8_t, kCv>;

Cv FromWords(const std::uint32_t words[8]) {
    Cv cv;
    for (std::size_t i = 0; i < 8; ++i)
        for (std::size_t b = 0; b < 4; ++b)
            cv[4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
    return cv;
}

Cv ParentCv(const Cv& left, const Cv& right, bool root) {
    std::uint8_t block[kBlock];
    std::memcpy(block, left.data(), kCv);
    std::memcpy(block + kCv, right.data(), kCv);
    std::uint32_t words[8];
    std::memcpy(words, IV, sizeof words);
    blake3_compress_in_place(words, block, kBlock, 0,
                             static_cast<std::uint8_t>(PARENT | (root ? ROOT : 0)));
    return FromWords(words);
}

// One chunk of length bytes (0 to 1 KiB), the counter-th of the input; as
// the root, the digest itself.
Cv ChunkCv(const std::uint8_t* data, std::size_t length, std::uint64_t counter, bool root) {
    std::uint32_t words[8];
    std::memcpy(words, IV, sizeof words);
    const std::size_t blocks = length == 0 ? 1 : (length + kBlock - 1) / kBlock;
    for (std::size_t b = 0; b < blocks; ++b) {
        const bool last = b + 1 == blocks;
        const std::size_t size = last ? length - b * kBlock : kBlock;
        std::uint8_t block[kBlock] = {};
        if (size > 0)
            std::memcpy(block, data + b * kBlock, size);
        unsigned flags = b == 0 ? CHUNK_START : 0;
        if (last)
            flags |= CHUNK_END | (root ? ROOT : 0);
        blake3_compress_in_place(words, block, static_cast<std::uint8_t>(size), counter,
                                 static_cast<std::uint8_t>(flags));
    }
    return FromWords(words);
}

// The chaining values of count whole chunks, the first the counter-th.
void WholeChunkCvs(const std::uint8_t* data, std::size_t count, std::uint64_t counter,
                   std::uint8_t* out) {
    const std::uint8_t* inputs[kBatch];
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kBatch, count - done);
        for (std::size_t i = 0; i < n; ++i)
            inputs[i] = data + (done + i) * kChunk;
        blake3_hash_many(inputs, n, kChunk / kBlock, IV, counter + done, true, 0, CHUNK_START,
                         CHUNK_END, out + done * kCv);
        done += n;
    }
}

// The chaining value of a whole subtree: chunks (a power of two, two or
// more) from the counter-th.
Cv SubtreeCv(const std::uint8_t* data, std::size_t chunks, std::uint64_t counter,
             std::vector<std::uint8_t>& level, std::vector<std::uint8_t>& above) {
    level.resize(chunks * kCv);
    above.resize(chunks / 2 * kCv);
    WholeChunkCvs(data, chunks, counter, level.data());
    const std::uint8_t* inputs[kBatch];
    for (std::size_t count = chunks; count > 1; count /= 2) {
        const std::size_t parents = count / 2;
        for (std::size_t done = 0; done < parents;) {
            const std::size_t n = std::min(kBatch, parents - done);
            for (std::size_t i = 0; i < n; ++i)
                inputs[i] = level.data() + (done + i) * 2 * kCv;
            blake3_hash_many(inputs, n, 1, IV, 0, false, PARENT, 0, 0, above.data() + done * kCv);
            done += n;
        }
        std::swap(level, above);
    }
    Cv cv;
    std::memcpy(cv.data(), level.data(), kCv);
    return cv;
}

// The chaining values so far, joined as late as they can be, as BLAKE3's
// incremental hasher joins them: the last join is the root's.
class CvStack {
public:
    // cv covers the chunks from the counter-th on.
    void Push(const Cv& cv, std::uint64_t counter) {
        Merge(counter);
        m_stack.push_back(cv);
    }
    // The digest, with the last chunk, the counter-th: the subtrees it
    // follows are joined first, then it and every one left, up to the root.
    Cv Root(const std::uint8_t* last, std::size_t length, std::uint64_t counter) {
        Merge(counter);
        if (m_stack.empty())
            return ChunkCv(last, length, counter, true);
        Cv cv = ChunkCv(last, length, counter, false);
        for (std::size_t i = m_stack.size(); i-- > 0;)
            cv = ParentCv(m_stack[i], cv, i == 0);
        return cv;
    }

private:
    // Joins the subtrees complete before the counter-th chunk: as many stay
    // as counter has bits set.
    void Merge(std::uint64_t counter) {
        const auto keep = static_cast<std::size_t>(std::popcount(counter));
        while (m_stack.size() > keep) {
            const Cv right = m_stack.back();
            m_stack.pop_back();
            const Cv left = m_stack.back();
            m_stack.back() = ParentCv(left, right, false);
        }
    }

    std::vector<Cv> m_stack;
};

// Where the file is read from: its pages mapped (no copy), or positional
// reads into a buffer of the reader's own.
class RunSource {
public:
    RunSource(FileSystem& files, FileHandle handle, std::uint64_t size)
        : m_files(files), m_handle(handle), m_mapped(files, handle, size), m_view(m_mapped.Data()) {
    }

    // Whether the file has lost none of its bytes while it was read.
    bool StillWhole() const { return m_view == nullptr || m_mapped.StillWhole(); }
    // Copies count bytes from offset into out, or says the file has lost
    // them (shortened, or a read that failed).
    bool Copy(unsigned char* out, std::size_t count, std::uint64_t offset) const;
    // The chaining values of the runs first to end (each of chunks, a
    // power of two), into cvs, through buffer when not mapped.
    bool Subtrees(std::uint64_t first, std::uint64_t end, std::size_t chunks,
                  std::vector<std::uint8_t>& buffer, std::vector<std::uint8_t>& level,
                  std::vector<std::uint8_t>& above, Cv* cvs) const;

private:
    FileSystem& m_files;
    FileHandle m_handle;
    MappedFile m_mapped;
    const unsigned char* m_view;
};

bool RunSource::Copy(unsigned char* out, std::size_t count, std::uint64_t offset) const {
    if (count == 0)
        return true;
    if (m_view == nullptr)
        return m_files.ReadAt(m_handle, out, count, offset) == static_cast<std::int64_t>(count);
    const unsigned char* from = m_view + offset;
    return Guarded([&] { std::memcpy(out, from, count); });
}

bool RunSource::Subtrees(std::uint64_t first, std::uint64_t end, std::size_t chunks,
                         std::vector<std::uint8_t>& buffer, std::vector<std::uint8_t>& level,
                         std::vector<std::uint8_t>& above, Cv* cvs) const {
    level.resize(chunks * kCv);
    above.resize(chunks / 2 * kCv);
    const std::uint64_t runBytes = std::uint64_t{chunks} * kChunk;
    if (m_view == nullptr) {
        buffer.resize(chunks * kChunk);
        for (std::uint64_t run = first; run < end; ++run) {
            if (!Copy(buffer.data(), buffer.size(), run * runBytes))
                return false;
            cvs[run] = SubtreeCv(buffer.data(), chunks, run * chunks, level, above);
        }
        return true;
    }
    // One guard for them all: setting one up saves the signal mask.
    return Guarded([&] {
        for (std::uint64_t run = first; run < end; ++run)
            cvs[run] = SubtreeCv(m_view + run * runBytes, chunks, run * chunks, level, above);
    });
}

} // namespace

bool Blake3WantsWorkers(std::uint64_t size) {
    // Below a few runs per worker, the threads cost more than they give.
    return size >= std::uint64_t{16} << 20;
}

DigestStatus HashFileBlake3OnWorkers(const std::string& utf8Path, std::string& hashText,
                                     DigestProgress& progress, std::stop_token stop,
                                     FileSystem& files, unsigned workers, std::size_t runChunks) {
    InputFile file(files);
    if (!file.Open(utf8Path))
        return DigestStatus::OpenFailed;
    const std::uint64_t size = file.Size();
    const FileHandle handle = file.Handle();
    progress.BeginStep(size);
    // The last chunk is the root's, or joins the root: it is never in a run.
    const std::uint64_t lastChunk = size == 0 ? 0 : (size - 1) / kChunk;
    const std::uint64_t runBytes = std::uint64_t{runChunks} * kChunk;
    const std::uint64_t runs = lastChunk / runChunks;

    const RunSource source(files, handle, size);
    std::vector<Cv> runCvs(runs);
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> hashedBytes{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> cancelled{false};
    auto work = [&](bool tells) {
        std::vector<std::uint8_t> buffer;
        std::vector<std::uint8_t> level;
        std::vector<std::uint8_t> above;
        // A few runs at a time, 2 MiB: the pages of each span are mapped
        // for one worker, which then has their page table to itself.
        const std::uint64_t taken = std::max<std::uint64_t>(1, (std::uint64_t{2} << 20) / runBytes);
        for (std::uint64_t first; (first = next.fetch_add(taken)) < runs;) {
            if (failed || cancelled)
                return;
            if (stop.stop_requested()) {
                cancelled = true;
                return;
            }
            const std::uint64_t end = std::min(runs, first + taken);
            if (!source.Subtrees(first, end, runChunks, buffer, level, above, runCvs.data())) {
                failed = true;
                return;
            }
            hashedBytes += (end - first) * runBytes;
            if (tells)
                progress.AddBytes(hashedBytes.exchange(0));
        }
    };
    {
        std::vector<std::jthread> threads;
        try {
            for (unsigned i = 1; i < workers && i < runs; ++i)
                threads.emplace_back(work, false);
        } catch (const std::system_error&) {
            // Fewer threads: those there are, and this one, take the rest.
        }
        work(true);
    }
    if (cancelled)
        return DigestStatus::Cancelled;
    if (failed)
        return DigestStatus::ReadFailed;

    // The chunks after the runs, and the last, read here.
    CvStack stack;
    for (std::uint64_t run = 0; run < runs; ++run)
        stack.Push(runCvs[run], run * runChunks);
    const std::uint64_t tailStart = runs * runBytes;
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - tailStart));
    if (!source.Copy(tail.data(), tail.size(), tailStart))
        return DigestStatus::ReadFailed;
    const std::uint64_t firstTailChunk = runs * runChunks;
    const auto wholeTailChunks = static_cast<std::size_t>(lastChunk - firstTailChunk);
    std::vector<std::uint8_t> tailCvs(wholeTailChunks * kCv);
    WholeChunkCvs(tail.data(), wholeTailChunks, firstTailChunk, tailCvs.data());
    for (std::size_t i = 0; i < wholeTailChunks; ++i) {
        Cv cv;
        std::memcpy(cv.data(), tailCvs.data() + i * kCv, kCv);
        stack.Push(cv, firstTailChunk + i);
    }
    const std::size_t lastOffset = wholeTailChunks * kChunk;
    const Cv digest = stack.Root(tail.data() + lastOffset, tail.size() - lastOffset, lastChunk);
    if (!source.StillWhole())
        return DigestStatus::ReadFailed;
    progress.AddBytes(hashedBytes.exchange(0) + tail.size());
    progress.EndStep();
    hashText = ToHex(digest.data(), digest.size());
    return DigestStatus::Ok;
}

} // namespace tamsel
