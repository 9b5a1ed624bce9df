/*
 * Settles a start of the program before any window exists. RunCommandLine parses the arguments
 * into the caller's request and branches on its action; each action but Run ends here with an exit
 * code, the verifying ones by handing the request's fields to the headless verify or the list
 * check. Run goes on to the display test, and an empty result then tells the caller to open the
 * window from that same request.
 */
#include "core/app/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/app/DesktopFiles.h"
#include "core/app/Settings.h"
#include "core/checksum/ChecksumCheck.h"
#include "core/io/NativePath.h"
#include "core/report/ReportFile.h"
#include "core/verify/HeadlessVerify.h"

#if defined(_WIN32)
#include <io.h>
// The Windows runtime spells these with an underscore; with the two macros IsTerminal is written
// once for all platforms.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace tamsel {
namespace {

// The caller picks the stream: stdout when help was asked for, stderr after a mistake. The text is
// itself the format string, so a percent sign added to it must be doubled.
void PrintUsage(std::FILE* stream) {
    std::fprintf(stream,
                 "Usage: tamsel [--] [FILE]\n"
                 "       tamsel --verify [--report REPORT] [--] FILE HASH\n"
                 "       tamsel --check [--quiet | --status] [--ignore-missing] [--strict]\n"
                 "                      [--warn] [--] [LIST...]\n"
                 "       tamsel --unregister | --version | --help\n"
                 "\n"
                 "Tamsel tells whether a downloaded file is the file its publisher meant.\n"
                 "Name the file, paste the MD5, SHA1 or SHA256 hash text from the download\n"
                 "page and press \"Verify Hash\".\n"
                 "\n"
                 "  FILE             put this file's path into the path box\n"
                 "  --verify         verify FILE against HASH without a window: prints the\n"
                 "                   file name, hash method, both hashes and the result;\n"
                 "                   exit status 0 when they match, 1 when they differ, 2\n"
                 "                   when the inputs are wrong or the file cannot be read\n"
                 "  --report REPORT  with --verify, also write the report: HTML for a name\n"
                 "                   ending in .html, plain text otherwise\n"
                 "  --check          verify every file that the checksum lists name (as\n"
                 "                   sha256sum, md5sum or \"SHA256 (name) = hash\" lines write\n"
                 "                   them; MD5, SHA1, SHA256 and SHA512, told per line),\n"
                 "                   relative to the list's folder; \"-\" or no LIST reads\n"
                 "                   the list from standard input. Prints \"name: OK\" or\n"
                 "                   \"name: FAILED\"; exit status 0 when every file matched\n"
                 "  --quiet          with --check, print nothing for a file that is OK\n"
                 "  --status         with --check, print nothing: the exit status tells\n"
                 "  --ignore-missing with --check, pass over files that do not exist\n"
                 "  --strict         with --check, fail on improperly formatted lines\n"
                 "  -w, --warn       with --check, name each improperly formatted line\n"
                 "  --               end of options: what follows is FILE (and HASH), even\n"
                 "                   when it starts with a dash\n"
                 "  --unregister     remove the file-manager entries that Tamsel wrote for\n"
                 "                   this user, and say which\n"
                 "  --version        print the version and exit\n"
                 "  --help           print this help and exit\n");
}

// Looks at the environment alone and opens no connection, so a stale DISPLAY still passes. One of
// the three variables is enough: QT_QPA_PLATFORM=offscreen lets the program start with no display
// server.
bool HasDisplay() {
#if defined(__linux__) || defined(__FreeBSD__)
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset.
        return value != nullptr && *value != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

// Decides whether a progress bar is shown; with stderr sent to a file or a pipe the answer is
// false and no bar lands there.
bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

} // namespace

#if !defined(_WIN32)
// The empty program path does no harm: the comparison in IsOwnDesktopFile blanks the lines that
// carry the path.
DesktopRemoval UnregisterDesktopEntries() {
    return RemoveOwnDesktopFiles(DataFoldersFromEnvironment().home, ExplorerVerbFiles(""));
}
#endif

std::optional<int> RunCommandLine(const std::vector<std::string>& arguments,
                                  CommandLineRequest& request) {
    using Action = CommandLineRequest::Action;
    // The whole request is replaced, so nothing the caller left in it survives.
    request = ParseArguments(arguments);
    switch (request.action) {
    case Action::Version:
        std::printf("Tamsel %s\n", APP_VERSION);
        return 0;
    case Action::Help:
        PrintUsage(stdout);
        return 0;
    case Action::Usage:
        // Message and usage both go to stderr, which leaves stdout empty for a script that reads
        // it.
        std::fprintf(stderr, "tamsel: %s\n\n", request.error.c_str());
        PrintUsage(stderr);
        return 2;
    case Action::Verify: {
        HeadlessOutput output;
        output.showProgress = IsTerminal(stderr);
        ReportWriter writeReport;
        // ParseArguments sets file whenever it leaves the action at Verify, so the dereference
        // holds. The test stands before the hashing, so a wrong name costs no wait.
        if (!request.report.empty() && SameFile(request.report, *request.file)) {
            // Through a link or another spelling of its path, the report
            // would overwrite the very download it speaks of.
            std::fprintf(stderr, "tamsel: --report names the file being verified; the report would "
                                 "replace it. Name another file for the report.\n");
            return 2;
        }
        if (!request.report.empty()) {
            // The reference to request stays good: the writer is used inside the call below, and
            // request belongs to the caller.
            writeReport = [&request](const VerifySession& session) {
                const ReportKind kind = ReportKindForPath(request.report);
                const ReportWrite result =
                    WriteReportWithBanner(request.report, kind, ReportValuesFor(session));
                // An empty string means success to whoever calls the writer.
                return result == ReportWrite::Written
                           ? std::string()
                           : std::string(ReportFailureMessage(kind, result));
            };
        }
        return RunHeadlessVerify(*request.file, request.hash, writeReport, output);
    }
    case Action::Check: {
        CheckOutput output;
        output.showProgress = IsTerminal(stderr);
        // With no LIST given, lists is empty and goes through as it is; that stands for standard
        // input, as the usage text says.
        return RunChecksumCheck(request.lists, request.check, output);
    }
    case Action::Unregister: {
        const DesktopRemoval result = UnregisterDesktopEntries();
        for (const std::string& entry : result.removed)
            std::printf("Removed %s\n", entry.c_str());
        for (const std::string& entry : result.kept)
            std::printf("Kept %s: changed since Tamsel wrote it\n", entry.c_str());
        // Finding nothing is told but is no failure: a second run in a row also ends with 0.
        if (result.removed.empty() && result.kept.empty())
            std::printf("No file-manager entry of Tamsel's was found for this user.\n");
        return 0;
    }
    // The one action that leaves the switch.
    case Action::Run:
        break;
    }
    // Placed after the switch so that --version, --verify and --check work on a machine without a
    // display. Without this test the toolkit would be the one to fail, with its own message.
    if (!HasDisplay()) {
        std::fprintf(stderr, "tamsel: no graphical display is available (DISPLAY and "
                             "WAYLAND_DISPLAY are not set).\n"
                             "Start it from a desktop session, or under a virtual display:\n"
                             "  xvfb-run -a tamsel [FILE]\n");
        return 1;
    }
    return std::nullopt;
}

} // namespace tamsel
