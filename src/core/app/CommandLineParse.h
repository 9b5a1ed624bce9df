// How Tamsel reads its command line. Plain functions on plain data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/checksum/ChecksumCheck.h"

namespace tamsel {

// The file path in a Windows command line, as the Explorer command passes it:
// the command line in lower case, from the first blank after its first
// ".exe", trimmed, without any quote characters, trimmed again. Nothing when
// there is no ".exe", no blank after it, or only white space after that.
std::optional<std::string> ParseWindowsCommandLine(std::string commandLine);

struct CommandLineRequest {
    enum class Action { Run, Version, Help, Verify, Check, Unregister, Usage } action = Action::Run;
    std::optional<std::string> file; // Run: the file for the path box
    std::string hash;                // Verify: the hash text
    std::string report;              // Verify: where to write a report, if anywhere
    std::vector<std::string> lists;  // Check: the checksum lists, "-" for standard input
    CheckOptions check;              // Check: its options
    std::string error;               // Usage: what was wrong
};

// The arguments after the program name. "--" ends the options, so that a file
// whose name starts with a dash can be given.
CommandLineRequest ParseArguments(const std::vector<std::string>& arguments);

} // namespace tamsel
