// How a checksum list is read for a check of its files, by --check and by
// the list window alike: a list that is signed, may be, or must be (a key
// given, a signature required) is read whole, and its signature decided
// over those very bytes before any line is used; any other list is read as
// it streams in. Runs on the calling thread.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "core/io/FileSystem.h"
#include "core/signature/ListSignature.h"

namespace tamsel {

struct SignedListRead {
    std::string error;                    // the list could not be read: why
    std::optional<ListDecision> decision; // read whole and decided; none: stream it
};

// list: a file, or "-" for standardInput. signatureDemanded: a key was
// given or a signature is required, so even a list that shows no sign of
// one is decided.
SignedListRead ReadListForCheck(const std::string& list, std::FILE* standardInput,
                                const KeySet& keys, const ListPolicy& policy,
                                bool signatureDemanded, FileSystem& files = SystemFileSystem());

} // namespace tamsel
