// Reads a file block by block on a helper thread, a few blocks ahead of the
// one being hashed, so that reading overlaps hashing. One consumer thread
// calls Next and Release; the helper is stopped and joined when the reader is
// destroyed. The blocks lie in memory aligned for direct reads, which the
// consumer's thread keeps for its next reader: a list of large files takes
// no fresh memory (nor its page faults) per file.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "core/hashing/InputFile.h"

namespace tamsel {

class BlockReader {
public:
    static constexpr std::size_t kSlots = 4;
    // The alignment of every block in memory, and the multiple of its size
    // that a direct read needs.
    static constexpr std::size_t kAlignment = 4096;

    // Without readAhead (or when no thread can be started) Next reads the
    // block itself, in step with its caller.
    BlockReader(InputFile& file, std::size_t blockBytes, bool readAhead = true);
    ~BlockReader();
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    struct Block {
        const unsigned char* data;
        std::int64_t count; // bytes; 0 at the end of the file, -1 after a read error
    };

    // Waits for the next block, in file order. After the end or an error it
    // keeps returning that same block.
    Block Next();
    // The block from Next is no longer needed; its buffer may be refilled.
    void Release();

    struct AlignedFree {
        void operator()(unsigned char* memory) const;
    };
    using Buffer = std::unique_ptr<unsigned char, AlignedFree>;

private:
    void ReadAhead();
    unsigned char* Slot(std::uint64_t index) const {
        return m_buffer.get() + (index % kSlots) * m_blockBytes;
    }

    InputFile& m_file;
    const std::size_t m_blockBytes;
    Buffer m_buffer;
    std::int64_t m_counts[kSlots] = {};
    std::uint64_t m_next = 0; // the consumer's next block

    // The hand-over: a mutex and condition variable, which no standard
    // library implements with a lost wake-up.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_filled = 0;   // blocks the helper has read
    std::uint64_t m_released = 0; // blocks the consumer is done with
    bool m_abandoned = false;

    bool m_inline = false; // no helper thread: Next reads itself
    std::thread m_helper;
};

} // namespace tamsel
