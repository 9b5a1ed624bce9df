// The program and the programs it starts, on every system alike: its own
// arguments and console, a program started and left to run (the window
// program, a text editor), and a helper run to its end for an answer (gpgv,
// gpg, update-mime-database). A helper's inputs are handed over as in-memory
// files that it opens by name (/dev/fd/N) on POSIX systems, and on Windows as
// files of a folder of the run's own in Tamsel's cache folder (ScratchFolder),
// removed after it; what it prints on standard output comes back. Nothing
// goes through a shell. Safe on any thread, but for UseUtf8Console.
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
    bool output = false;    // one more, empty file that the program may write: OutputName()
    bool errorsToo = false; // what it prints on standard error joins its output
};

// The name the program opens the input of that index by ("/dev/fd/3"); on
// Windows a mark that RunProgram replaces with the input file's path, so it
// must be a whole argument.
std::string InputName(std::size_t index);
// The name of the output file, after the inputs.
std::string OutputName(const ProgramFiles& files);

// The arguments after the program name, in UTF-8: argv on POSIX systems; on
// Windows, where argv holds only what the ANSI code page can, the wide
// command line split as WindowsArguments splits it.
std::vector<std::string> ProgramArguments(int argc, char* argv[]);

// The console program's output in UTF-8, whatever the console's code page
// (Windows; elsewhere the locale says); the console gets its own back when
// the program ends. Called once, at the start.
void UseUtf8Console();

// The running program's full path in UTF-8, however long; empty on failure.
std::string ProgramPath();

// The path of the program file called name in the running program's folder.
std::string ProgramBeside(std::string_view name);

// Starts program (a path; on POSIX systems a bare name is looked for on
// PATH) with arguments, without waiting for it; it reads no input of ours.
// False when it cannot be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// Runs program with arguments; its standard error goes nowhere (unless
// files.errorsToo), its standard input is empty. written gets the output file's bytes when
// files.output asks for one. On POSIX systems the program is found on PATH; on Windows, where GnuPG
// is no part of the system, "gpgv" and "gpg" are an installed GnuPG's (its registry key names its
// folder) or else the ones installed beside Tamsel, and never looked for on the PATH.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramFiles& files = {}, std::string* written = nullptr);

// Runs program (found as RunProgram finds it) with arguments on the
// program's own terminal, its standard input, output and error those of
// this process, so that it may ask the user itself (a signing tool's
// passphrase prompt); waits for it. Its exit status (128 and the signal's
// number when a signal ended it); -1 when it could not be started.
int RunProgramOnTerminal(const std::string& program, const std::vector<std::string>& arguments);

#ifdef _WIN32
// Tests look for an installed GnuPG under another key of HKEY_LOCAL_MACHINE
// than the installers' "SOFTWARE\\GnuPG", so that a test's fake leaves the
// other tests' runs alone.
void SetGnuPGRegistryKeyForTests(const std::string& key);
#endif

} // namespace tamsel
