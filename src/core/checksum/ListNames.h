// The names checksum lists are given, one rule for the program and for the
// desktop's file type: SHA256SUMS, b2sums.txt, CHECKSUM, FILE.sha256,
// *.DIGESTS, OpenBSD's SHA256.sig; never a signature beside a list.
#pragma once

#include <string_view>

namespace tamsel {

// The ends of the names, case aside.
inline constexpr std::string_view kChecksumListSuffixes[] = {
    "sums",    "sums.txt", "checksum", "checksum.txt", ".sha1",
    ".sha256", ".sha512",  ".md5",     ".digests",
};

// True for a name that ends as a checksum list's does, or is OpenBSD's
// SHA256.sig or SHA512.sig.
bool IsChecksumListName(std::string_view name);

} // namespace tamsel
