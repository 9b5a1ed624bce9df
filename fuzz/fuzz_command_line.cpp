// The command-line parse: arguments split at zero bytes. Whatever comes in,
// a request to verify names a file, a refused one says why, a report goes
// only with a verification, the Windows command-line reading stays within
// its input, and an Explorer command is Tamsel's only in the form Tamsel
// writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "cli/Options.h"
#include "core/desktop/ExplorerCommand.h"
#include "core/process/WindowsCommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    std::size_t start = 0;
    for (std::size_t end; (end = input.find('\0', start)) != std::string::npos; start = end + 1)
        arguments.push_back(input.substr(start, end - start));
    arguments.push_back(input.substr(start));

    using Action = tamsel::CommandLineRequest::Action;
    const tamsel::CommandLineRequest request = tamsel::ParseArguments(arguments);
    if (request.action == Action::Verify)
        FUZZ_CHECK(request.file.has_value());
    if (request.action == Action::Usage)
        FUZZ_CHECK(!request.error.empty());
    if (request.action == Action::Run)
        FUZZ_CHECK(request.report.empty());

    // The Windows reading: every character of every argument comes from the
    // input, each at most once.
    std::size_t total = 0;
    for (const std::string& argument : tamsel::SplitWindowsCommandLine(input))
        total += argument.size();
    FUZZ_CHECK(total <= size);
    for (const std::string& argument : tamsel::WindowsArguments(input))
        FUZZ_CHECK(argument.size() <= size);

    // The Explorer command read from the registry: Tamsel's own only when it
    // is exactly the command Tamsel writes for a tamsel.exe.
    if (tamsel::IsOwnExplorerCommand(input)) {
        FUZZ_CHECK(input.front() == '"' && input.ends_with("\" \"%1\""));
        const std::string program = input.substr(1, input.size() - 7);
        FUZZ_CHECK(program.find('"') == std::string::npos);
        FUZZ_CHECK(program.size() > 10);
    }
    return 0;
}
