// A list run's results as a window keeps them: a row per line that counts,
// forty bytes of its own plus its texts, written by the run's thread and read
// by the window's without a copy. Rows live in blocks that never move, and
// their texts in pages that never move: the run adds rows and publishes them
// from time to time, the window takes what was published, and a row once
// taken never changes. One thread adds, one thread takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/checksum/CheckRun.h"

namespace tamsel {

struct CheckRow {
    // The digest's bytes, then the name, then the hash as listed (only where
    // it is not the digest in lower case, as it is on nearly every good
    // line), then the reason: one run of bytes in the rows' pages.
    const char* text = nullptr;
    std::uint64_t size = 0; // of the file read
    std::uint64_t lineNumber = 0;
    std::uint32_t nameLength = 0;
    std::uint32_t expectedLength = 0;
    std::uint32_t reasonLength = 0;
    std::uint8_t digestBytes = 0;
    bool expectedIsComputed = false; // the listed hash is Computed()
    CheckStatus status = CheckStatus::Pending;
    Algorithm kind = Algorithm::SHA256;

    std::span<const unsigned char> Digest() const;
    std::string_view Name() const;
    std::string_view Reason() const;
    std::string Computed() const; // lower-case hexadecimal; empty unless read
    std::string Expected() const; // as listed
    // The item again, as the run gave it (but where it was read).
    CheckItem Item() const;
};

class CheckRows {
public:
    CheckRows();
    ~CheckRows();
    CheckRows(const CheckRows&) = delete;
    CheckRows& operator=(const CheckRows&) = delete;

    // The run's side. Add keeps a row out of sight until Publish.
    void Add(const CheckItem& item);
    void Publish();

    // The window's side: takes up to most of the rows published since the
    // last take; gives how many it took, and how many more wait.
    struct Taken {
        std::size_t rows = 0;
        std::size_t waiting = 0;
    };
    Taken Take(std::size_t most = SIZE_MAX);
    // The rows taken, and each of them.
    std::size_t Size() const { return m_taken; }
    const CheckRow& operator[](std::size_t row) const {
        return m_takenBlocks[row / kBlockRows]->rows[row % kBlockRows];
    }

private:
    static constexpr std::size_t kBlockRows = 4096;
    struct Block {
        CheckRow rows[kBlockRows];
    };
    // Room for bytes of text, in the current page or a new one.
    char* TextRoom(std::size_t bytes);

    // Touched by the run alone.
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::vector<std::unique_ptr<char[]>> m_pages;
    char* m_pageFree = nullptr;
    std::size_t m_pageLeft = 0;
    std::size_t m_added = 0;
    // Between the two sides.
    std::mutex m_mutex;
    std::vector<const Block*> m_publishedBlocks;
    std::size_t m_published = 0;
    // Touched by the window alone.
    std::vector<const Block*> m_takenBlocks;
    std::size_t m_taken = 0;
};

} // namespace tamsel
