/*
 * Carries out what the command line asks for as far as that needs no window. RunCommandLine has
 * the arguments parsed, notes the file and the kind of window, and acts on the result. Most
 * actions end in the switch with an exit code; Run and List leave it, pass the display check and
 * return nothing, which tells the caller to open the window.
 */
#include "cli/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/CheckCommand.h"
#include "cli/Options.h"
#include "cli/VerifyCommand.h"
#include "core/desktop/DesktopFiles.h"
#include "core/product/Settings.h"

namespace tamsel {
namespace {

bool HasDisplay() {
#if defined(__linux__) || defined(__FreeBSD__)
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as not set.
        return value != nullptr && *value != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

} // namespace

std::optional<int> RunCommandLine(const std::vector<std::string>& arguments, WindowRequest& window,
                                  const Terminal& terminal) {
    using Action = CommandLineRequest::Action;
    const CommandLineRequest request = ParseArguments(arguments);
    // These are filled in for every action, so the caller should use them only when no exit code
    // comes back.
    window.file = request.file;
    window.list = request.action == Action::List;
    switch (request.action) {
    case Action::Version:
        std::fprintf(terminal.out, "Tamsel %s\n", APP_VERSION);
        return 0;
    case Action::Help:
        PrintUsage(terminal.out);
        return 0;
    case Action::Usage:
        // A usage error goes to the error stream with status 2, while --help, which was asked for,
        // goes to the output stream with 0.
        std::fprintf(terminal.err, "tamsel: %s\n\n", request.error.c_str());
        PrintUsage(terminal.err);
        return 2;
    case Action::Verify:
        return RunVerifyRequest(request, terminal);
    case Action::Check: {
        CheckOutput output;
        output.out = terminal.out;
        output.err = terminal.err;
        output.in = terminal.in;
        // When the error stream is redirected to a file, no progress line is written into it.
        output.showProgress = IsTerminal(terminal.err);
        return RunCheckCommand(request.lists, request.check, output, *terminal.files);
    }
    case Action::Unregister: {
        const DesktopRemoval result = UnregisterDesktopEntries();
        for (const std::string& entry : result.removed)
            std::fprintf(terminal.out, "Removed %s\n", entry.c_str());
        for (const std::string& entry : result.kept)
            std::fprintf(terminal.out, "Kept %s: changed since Tamsel wrote it\n", entry.c_str());
        for (const std::string& entry : result.denied)
            std::fprintf(terminal.out,
                         "Could not remove %s: it is for every user of this computer, and only "
                         "an administrator may remove it\n",
                         entry.c_str());
        if (result.removed.empty() && result.kept.empty() && result.denied.empty())
            std::fprintf(terminal.out,
                         "No file-manager entry of Tamsel's was found for this user.\n");
        // Entries kept because they were changed are no failure: 2 removed and 1 kept gives 0,
        // while a single denied one gives 1.
        return result.denied.empty() ? 0 : 1;
    }
    case Action::Run:
    case Action::List:
        break;
    }
    // Only the actions that want a window get here, so --check and --verify also work in a session
    // without a display.
    if (!HasDisplay()) {
        std::fprintf(terminal.err, "tamsel: no graphical display is available (DISPLAY and "
                                   "WAYLAND_DISPLAY are not set).\n"
                                   "Start it from a desktop session, or under a virtual display:\n"
                                   "  xvfb-run -a tamsel [FILE]\n");
        return 1;
    }
    return std::nullopt;
}

} // namespace tamsel
