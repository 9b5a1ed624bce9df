// What the terminal's commands say about lists, signatures and names, in
// one place: a name quoted as the coreutils quote it, a signature in one
// line, and the keys that count for the command line.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "cli/Options.h"
#include "core/io/FileSystem.h"
#include "core/signature/ListSignature.h"

namespace tamsel {

// A name as the coreutils' error messages quote it (their shell-escape
// style): as it is when it needs no quoting; in double quotes when it holds a
// single quote and nothing else that needs more; otherwise in single quotes,
// with $'\t' for bytes that are not printable in the current locale.
std::string QuoteForMessage(const std::string& name);

// What a list's signature says, as one line tells it: "good minisign
// signature by key F2EEE78D6FE4941C (trusted comment: ...)", "BAD ...",
// "... not checked: give its public key with --key".
std::string SignatureWords(const ListSignature& signature);

// The keys that count for the command line: the one key file --key names,
// alone, or the Sigstore identity --certificate-identity gives; else the user's and the system's
// (see TrustedKeys.h). Nothing, and a line on err, when --key names no public key.
std::optional<KeySet> CommandLineKeys(const CheckOptions& options, std::FILE* err,
                                      const char* program, FileSystem& files);

// What the command line asks of signatures: the list's signature file,
// whether one is required, the SSH namespace, the Sigstore trusted root
// (read here). Nothing, and a line on err, when --trusted-root names no
// trusted root.
std::optional<ListPolicy> CommandLinePolicy(const CheckOptions& options, std::FILE* err,
                                            const char* program, FileSystem& files);

} // namespace tamsel
