#include "cli/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/CheckCommand.h"
#include "cli/Options.h"
#include "cli/VerifyCommand.h"
#include "core/checksum/ListDiscovery.h"
#include "core/desktop/DesktopFiles.h"
#include "core/io/NativePath.h"
#include "core/product/Settings.h"
#include "core/report/ReportFile.h"

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace tamsel {
namespace {

bool HasDisplay() {
#if defined(__linux__) || defined(__FreeBSD__)
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

} // namespace

std::optional<int> RunCommandLine(const std::vector<std::string>& arguments, WindowRequest& window,
                                  const Terminal& terminal) {
    using Action = CommandLineRequest::Action;
    const CommandLineRequest request = ParseArguments(arguments);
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
        std::fprintf(terminal.err, "tamsel: %s\n\n", request.error.c_str());
        PrintUsage(terminal.err);
        return 2;
    case Action::Verify: {
        VerifyOutput output;
        output.out = terminal.out;
        output.err = terminal.err;
        output.showProgress = IsTerminal(terminal.err);
        ReportWriter writeReport;
        if (!request.report.empty() && SameFile(request.report, *request.file)) {
            // Through a link or another spelling of its path, the report
            // would overwrite the very download it speaks of.
            std::fprintf(terminal.err,
                         "tamsel: --report names the file being verified; the report would "
                         "replace it. Name another file for the report.\n");
            return 2;
        }
        // Where the hash came from, when a list gave it: the reports say so.
        std::string checksumList;
        std::string listSignature;
        if (!request.report.empty()) {
            writeReport = [&](const VerifySession& ran) {
                VerifySession session = ran;
                session.checksumList = checksumList;
                session.listSignature = listSignature;
                const ReportKind kind = ReportKindForPath(request.report);
                const ReportWrite result = WriteReportWithBanner(
                    request.report, kind, ReportValuesFor(session), *terminal.files);
                return result == ReportWrite::Written
                           ? std::string()
                           : std::string(ReportFailureMessage(kind, result));
            };
        }
        std::string hash = request.hash;
        if (request.discover) {
            const std::optional<KeySet> keys =
                CommandLineKeys(request.check, terminal.err, "tamsel", *terminal.files);
            if (!keys)
                return 2;
            ListPolicy policy;
            policy.requireSignature = request.check.requireSignature;
            const DiscoveredHash found =
                DiscoverHash(*request.file, *keys, policy, *terminal.files);
            switch (found.kind) {
            case DiscoveredHash::Kind::NoList:
                std::fprintf(terminal.err,
                             "tamsel: no checksum list beside %s names it; give its hash text: "
                             "tamsel --verify FILE HASH\n",
                             QuoteForMessage(*request.file).c_str());
                return 2;
            case DiscoveredHash::Kind::BadSignature:
            case DiscoveredHash::Kind::NotSigned:
                std::fprintf(terminal.err, "tamsel: %s: %s; its hash is not used\n",
                             QuoteForMessage(found.list).c_str(),
                             SignatureWords(found.signature).c_str());
                return 1;
            case DiscoveredHash::Kind::Found:
                break;
            }
            const std::string words = found.signature.outcome == SignatureOutcome::None
                                          ? std::string("not signed")
                                          : SignatureWords(found.signature);
            std::fprintf(terminal.err, "tamsel: the hash comes from %s (%s)\n",
                         QuoteForMessage(found.list).c_str(), words.c_str());
            hash = found.hash;
            checksumList = found.list;
            listSignature = DescribeSignature(found.signature);
        }
        return RunVerifyCommand(*request.file, hash, writeReport, output);
    }
    case Action::Check: {
        CheckOutput output;
        output.out = terminal.out;
        output.err = terminal.err;
        output.in = terminal.in;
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
        return result.denied.empty() ? 0 : 1;
    }
    case Action::Run:
    case Action::List:
        break;
    }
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
