#include "core/hashing/BlockReader.h"

#include <system_error>

namespace tamsel {

BlockReader::BlockReader(InputFile& file, std::size_t blockBytes, bool readAhead)
    : m_file(file), m_blockBytes(blockBytes),
      m_buffer(std::make_unique<unsigned char[]>(kSlots * blockBytes)) {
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
    if (m_inline)
        return;
    m_abandoned.store(true, std::memory_order_release);
    // Changing the value is what wakes a helper waiting for a free slot.
    m_released.fetch_add(1, std::memory_order_acq_rel);
    m_released.notify_all();
    m_helper.join();
}

void BlockReader::ReadAhead() {
    for (std::uint64_t index = 0;; ++index) {
        std::uint64_t released = m_released.load(std::memory_order_acquire);
        while (index - released >= kSlots && !m_abandoned.load(std::memory_order_acquire)) {
            m_released.wait(released, std::memory_order_acquire);
            released = m_released.load(std::memory_order_acquire);
        }
        if (m_abandoned.load(std::memory_order_acquire))
            return;
        const std::int64_t count = m_file.Read(Slot(index), m_blockBytes);
        m_counts[index % kSlots] = count;
        m_filled.store(index + 1, std::memory_order_release);
        m_filled.notify_one();
        if (count <= 0)
            return;
    }
}

BlockReader::Block BlockReader::Next() {
    if (m_inline) {
        if (m_filled.load(std::memory_order_relaxed) <= m_next) {
            m_counts[m_next % kSlots] = m_file.Read(Slot(m_next), m_blockBytes);
            m_filled.store(m_next + 1, std::memory_order_relaxed);
        }
        return {Slot(m_next), m_counts[m_next % kSlots]};
    }
    std::uint64_t filled = m_filled.load(std::memory_order_acquire);
    while (filled <= m_next) {
        m_filled.wait(filled, std::memory_order_acquire);
        filled = m_filled.load(std::memory_order_acquire);
    }
    return {Slot(m_next), m_counts[m_next % kSlots]};
}

void BlockReader::Release() {
    if (m_counts[m_next % kSlots] <= 0)
        return; // the last block stays
    ++m_next;
    m_released.store(m_next, std::memory_order_release);
    m_released.notify_one();
}

} // namespace tamsel
