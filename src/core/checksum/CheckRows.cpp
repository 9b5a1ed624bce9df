/*
 * Packs check results into fixed-size rows on one thread and lets another read them in place. Add
 * copies an item's texts into a page and fills the next row; Publish then exposes the row count
 * and new blocks under the mutex, and Take copies both into the reader's own members. Reading a
 * taken row afterwards needs no lock. Views from a row point into memory the CheckRows object
 * owns, so it must outlive them.
 */
#include "core/checksum/CheckRows.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/hashing/FileDigest.h"

namespace tamsel {
namespace {

// Texts go into pages of this size; a text of more than a quarter page gets
// a page of its own, so a page is never left mostly empty.
constexpr std::size_t kPageBytes = 64 * 1024;

std::uint32_t Length(std::string_view text) {
    // A line of four gigabytes is not a checksum line; its text is cut.
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(text.size(), std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

std::span<const unsigned char> CheckRow::Digest() const {
    return {reinterpret_cast<const unsigned char*>(text), digestBytes};
}

std::string_view CheckRow::Name() const {
    return {text + digestBytes, nameLength};
}

// The listed hash lies between name and reason; its length is 0 when it was not stored, so the
// offset holds either way.
std::string_view CheckRow::Reason() const {
    return {text + digestBytes + nameLength + expectedLength, reasonLength};
}

std::string CheckRow::Computed() const {
    return digestBytes == 0 ? std::string() : ToHex(Digest().data(), digestBytes);
}

std::string CheckRow::Expected() const {
    return expectedIsComputed ? Computed()
                              : std::string(text + digestBytes + nameLength, expectedLength);
}

CheckItem CheckRow::Item() const {
    CheckItem item;
    item.lineNumber = lineNumber;
    item.status = status;
    item.name = Name();
    item.kind = kind;
    item.expected = Expected();
    item.computed = Computed();
    item.reason = Reason();
    item.size = size;
    return item;
}

CheckRows::CheckRows() = default;
CheckRows::~CheckRows() = default;

char* CheckRows::TextRoom(std::size_t bytes) {
    // Exactly 16384 bytes still share a page; 16385 get their own, and the current page stays open
    // for the next short text.
    if (bytes > kPageBytes / 4) {
        m_pages.push_back(std::make_unique_for_overwrite<char[]>(bytes));
        return m_pages.back().get();
    }
    // The old page's tail is given up: fewer than 16384 bytes, since it was too short for this
    // request.
    if (bytes > m_pageLeft) {
        m_pages.push_back(std::make_unique_for_overwrite<char[]>(kPageBytes));
        m_pageFree = m_pages.back().get();
        m_pageLeft = kPageBytes;
    }
    char* room = m_pageFree;
    m_pageFree += bytes;
    m_pageLeft -= bytes;
    return room;
}

void CheckRows::Add(const CheckItem& item) {
    if (m_added % kBlockRows == 0)
        m_blocks.push_back(std::make_unique<Block>());
    CheckRow& row = m_blocks.back()->rows[m_added % kBlockRows];
    row.size = item.size;
    row.lineNumber = item.lineNumber;
    row.status = item.status;
    row.kind = item.kind;
    // The run gives the computed digest in lower-case hexadecimal, or none.
    unsigned char digest[64];
    row.digestBytes =
        static_cast<std::uint8_t>(FromHex(item.computed, digest, sizeof digest).value_or(0));
    // The comparison is exact, so a hash listed in capitals is stored and comes back as written.
    row.expectedIsComputed = row.digestBytes != 0 && item.expected == item.computed;
    row.nameLength = Length(item.name);
    row.expectedLength = row.expectedIsComputed ? 0 : Length(item.expected);
    row.reasonLength = Length(item.reason);
    // A good SHA-256 line for "a.txt", listed in lower case, takes 32 + 5 + 0 + 0 = 37 bytes.
    char* text = TextRoom(std::size_t{row.digestBytes} + row.nameLength + row.expectedLength +
                          row.reasonLength);
    row.text = text;
    text = std::copy_n(reinterpret_cast<const char*>(digest), row.digestBytes, text);
    text = std::copy_n(item.name.data(), row.nameLength, text);
    text = std::copy_n(item.expected.data(), row.expectedLength, text);
    std::copy_n(item.reason.data(), row.reasonLength, text);
    ++m_added;
}

void CheckRows::Publish() {
    std::lock_guard lock(m_mutex);
    // Resumes after the blocks already handed over; a block published half full needs only the new
    // count later.
    for (std::size_t block = m_publishedBlocks.size(); block < m_blocks.size(); ++block)
        m_publishedBlocks.push_back(m_blocks[block].get());
    m_published = m_added;
}

CheckRows::Taken CheckRows::Take(std::size_t most) {
    std::lock_guard lock(m_mutex);
    for (std::size_t block = m_takenBlocks.size(); block < m_publishedBlocks.size(); ++block)
        m_takenBlocks.push_back(m_publishedBlocks[block]);
    // With 10000 published, 4000 taken and most 5000, this takes 5000 and leaves 1000 waiting.
    const std::size_t rows = std::min(most, m_published - m_taken);
    m_taken += rows;
    return {rows, m_published - m_taken};
}

} // namespace tamsel
