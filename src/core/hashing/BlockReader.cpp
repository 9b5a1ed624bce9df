#include "core/hashing/BlockReader.h"

#include <cstdlib>
#include <new>
#include <system_error>

namespace tamsel {
namespace {

unsigned char* AllocateAligned(std::size_t bytes) {
    const std::size_t size =
        (bytes + BlockReader::kAlignment - 1) / BlockReader::kAlignment * BlockReader::kAlignment;
#if defined(_WIN32)
    void* memory = _aligned_malloc(size, BlockReader::kAlignment);
#else
    void* memory = std::aligned_alloc(BlockReader::kAlignment, size);
#endif
    if (memory == nullptr)
        throw std::bad_alloc();
    return static_cast<unsigned char*>(memory);
}

// The buffer the thread's last reader used, and its size.
thread_local BlockReader::Buffer t_spare;
thread_local std::size_t t_spareBytes = 0;

BlockReader::Buffer TakeBuffer(std::size_t bytes) {
    if (t_spare && t_spareBytes == bytes)
        return std::move(t_spare);
    t_spare.reset();
    return BlockReader::Buffer(AllocateAligned(bytes));
}

} // namespace

void BlockReader::AlignedFree::operator()(unsigned char* memory) const {
#if defined(_WIN32)
    _aligned_free(memory);
#else
    std::free(memory);
#endif
}

BlockReader::BlockReader(InputFile& file, std::size_t blockBytes, bool readAhead)
    : m_file(file), m_blockBytes(blockBytes), m_buffer(TakeBuffer(kSlots * blockBytes)) {
    if (!readAhead) {
        m_inline = true;
        return;
    }
    try {
        m_helper = std::thread([this] { ReadAhead(); });
    } catch (const std::system_error&) {
        m_inline = true; // no thread to be had: read in step with the digest
    }
}

BlockReader::~BlockReader() {
    if (!m_inline) {
        {
            const std::lock_guard lock(m_mutex);
            m_abandoned = true;
        }
        m_changed.notify_all();
        m_helper.join();
    }
    // The helper is gone: the buffer is this thread's again, for its next file.
    t_spare = std::move(m_buffer);
    t_spareBytes = kSlots * m_blockBytes;
}

void BlockReader::ReadAhead() {
    for (std::uint64_t index = 0;; ++index) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_abandoned || index - m_released < kSlots; });
            if (m_abandoned)
                return;
        }
        // The slot is the helper's alone until it is handed over below.
        const std::int64_t count = m_file.Read(Slot(index), m_blockBytes);
        {
            const std::lock_guard lock(m_mutex);
            m_counts[index % kSlots] = count;
            m_filled = index + 1;
        }
        m_changed.notify_all();
        if (count <= 0)
            return;
    }
}

BlockReader::Block BlockReader::Next() {
    if (m_inline) {
        if (m_filled <= m_next) {
            m_counts[m_next % kSlots] = m_file.Read(Slot(m_next), m_blockBytes);
            m_filled = m_next + 1;
        }
        return {Slot(m_next), m_counts[m_next % kSlots]};
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_filled > m_next; });
    return {Slot(m_next), m_counts[m_next % kSlots]};
}

void BlockReader::Release() {
    if (m_counts[m_next % kSlots] <= 0)
        return; // the last block stays
    ++m_next;
    if (m_inline)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_released = m_next;
    }
    m_changed.notify_all();
}

} // namespace tamsel
