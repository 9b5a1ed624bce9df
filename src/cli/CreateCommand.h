// "tamsel --create [--algorithm A] [--tag] [--recursive] [--output LIST]
// PATH...": makes the checksum list of the files named, as the coreutils
// tools write it. Runs on the calling thread, hashing on workers of its own.
#pragma once

#include "cli/Options.h"
#include "cli/Terminal.h"

namespace tamsel {

// Exit codes: 0 every file listed, 1 a file could not be read or a path
// named nothing to list (the others are listed), 2 a wrong command line or
// a list that could not be written.
int RunCreateRequest(const CommandLineRequest& request, const Terminal& terminal);

// "tamsel --sign KIND[:KEY] LIST": LIST signed with the signer's own tool,
// on the terminal, and checked back. Exit codes: 0 signed and checked, 1 the
// tool did not sign or its signature did not check back (no signature is
// put beside the list), 2 a wrong command line.
int RunSignRequest(const CommandLineRequest& request, const Terminal& terminal);

} // namespace tamsel
