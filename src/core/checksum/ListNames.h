// The names checksum lists are given, one rule for the program and for the
// desktop's file type: SHA256SUMS, b2sums.txt, CHECKSUM, FILE.sha256,
// *.DIGESTS, OpenBSD's SHA256.sig; never a signature beside a list.
#pragma once

#include <string_view>

namespace tamsel {

// The ends of the names, case aside.
// Every name a made list is given (SHA256SUMS, NAME.b3, CHECKSUMS.sfv...)
// is among them.
inline constexpr std::string_view kChecksumListSuffixes[] = {
    "sums",    "sums.txt", "checksum", "checksum.txt", ".sha1",    ".sha224",  ".sha256", ".sha384",
    ".sha512", ".sha3224", ".sha3256", ".sha3384",     ".sha3512", ".md5",     ".b2",     ".b3",
    ".blake3", ".xxh64",   ".xxh3",    ".xxh128",      ".sfv",     ".digests",
};

// True for a name that ends as a checksum list's does, or is OpenBSD's
// SHA256.sig or SHA512.sig.
bool IsChecksumListName(std::string_view name);

} // namespace tamsel
