// BLAKE3 of one large file on several processors at once. BLAKE3 is a tree
// of 1 KiB chunks: every aligned run of a power of two of them is a whole
// subtree, whose chaining value a worker computes, with the SIMD code of
// BLAKE3's reference implementation, from the file's mapped pages (a page
// lost to a file shortened meanwhile fails the read, never the program) or,
// where files are not mapped, from positional reads of its own. The
// values are then joined in the file's order, with the chunks after the
// last whole run, as BLAKE3's own incremental hasher joins what it is
// given; the digest is the one that hasher (and b3sum) gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>

#include "core/hashing/FileDigest.h"
#include "core/io/FileSystem.h"

namespace tamsel {

// The chunks of a run one worker hashes at a time: 256 KiB, which stay in
// the processor's nearest caches from their read to their hashing.
inline constexpr std::size_t kBlake3RunChunks = 256;

// Whether a file of size bytes is hashed sooner so than by reading it.
bool Blake3WantsWorkers(std::uint64_t size);

// The BLAKE3 of the file at utf8Path, on workers threads (this one among
// them), each run of runChunks chunks (a power of two) hashed whole. The
// progress is told on this thread; a stop leaves it Cancelled, a read
// that fails or comes short (the file shrank) ReadFailed.
DigestStatus HashFileBlake3OnWorkers(const std::string& utf8Path, std::string& hashText,
                                     DigestProgress& progress, std::stop_token stop,
                                     FileSystem& files, unsigned workers,
                                     std::size_t runChunks = kBlake3RunChunks);

} // namespace tamsel
