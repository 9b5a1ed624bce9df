// Running a helper program to its end: the program the core asks for an
// answer (gpgv, gpg, update-mime-database). Inputs are handed over as
// in-memory files that the program opens by name (/dev/fd/N), so nothing is
// written to a temporary folder; what the program prints on standard output
// comes back. Never through a shell. Safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

struct ProgramRun {
    bool started = false; // false: the program is not installed, or could not be started
    int exitCode = -1;    // its exit status; -1 when a signal ended it
    std::string output;   // what it printed on standard output
};

// An input the program reads by the name InputName(index) gives it, in the
// order given; one it writes can be read back after the run.
struct ProgramFiles {
    std::vector<std::string_view> inputs;
    bool output = false; // one more, empty file that the program may write: OutputName()
};

// The name the program opens the input of that index by ("/dev/fd/3").
std::string InputName(std::size_t index);
// The name of the output file, after the inputs.
std::string OutputName(const ProgramFiles& files);

// Runs program (found on PATH) with arguments; its standard error goes
// nowhere, its standard input is empty. written gets the output file's
// bytes when files.output asks for one.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramFiles& files = {}, std::string* written = nullptr);

} // namespace tamsel
