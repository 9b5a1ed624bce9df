/*
 * Parses the arguments once, then either carries out the request and returns its exit code, or
 * fills the window request and returns nothing so that the caller opens a window. Requests for
 * verifying, comparing, watching, creating, signing and checking are handed on to their own
 * commands, while the trust listing, the publisher table, forgetting a key and removing desktop
 * entries are done here. Text goes through the streams and file system of the Terminal passed in.
 * The display is looked at last, so that requests needing no window work without one.
 */
#include "cli/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/CheckCommand.h"
#include "cli/CreateCommand.h"
#include "cli/Options.h"
#include "cli/TerminalWords.h"
#include "cli/VerifyCommand.h"
#include "cli/WatchCommand.h"
#include "core/desktop/DesktopFiles.h"
#include "core/product/Settings.h"
#include "core/signature/OpenPgpSignature.h"
#include "core/signature/PublisherTable.h"
#include "core/signature/TrustedKeys.h"
#include "core/text/VisibleText.h"

namespace tamsel {
namespace {

// Judges by environment variables and opens no connection, so a stale DISPLAY still counts as a
// display. QT_QPA_PLATFORM is accepted because it can choose a Qt platform that needs no display
// server, such as offscreen.
bool HasDisplay() {
#if defined(__linux__) || defined(__FreeBSD__)
    // A variable that is set but empty counts as unset.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
    // Other platforms have no such variables to test, so a window is assumed to be possible.
    return true;
#endif
}

// tamsel --trusted: what the store keeps, then the other sources of trust
// and what each vouches for.
int ListTrustedSources(const Terminal& terminal) {
    const std::string folder = TrustedKeysFolderIfThere();
    const std::vector<StoredTrust> kept = ListTrusted(folder, *terminal.files);
    if (kept.empty())
        std::fprintf(terminal.out, "No key or identity is trusted in Tamsel yet.\n");
    else
        std::fprintf(terminal.out, "Trusted in Tamsel (%s):\n", folder.c_str());
    for (const StoredTrust& trust : kept) {
        // Key fingerprints are grouped for reading, other names are printed whole. The choice
        // rests on the exact text of kind, so these two strings must stay equal to what
        // ListTrusted puts there.
        const std::string name =
            trust.kind == "OpenPGP key" || trust.kind == "minisign or signify key"
                ? GroupedFingerprint(trust.name)
                : trust.name;
        // The comma belongs to the state: when state is empty, both are left out and the line ends
        // after the name.
        std::fprintf(terminal.out, "  %s %s%s%s\n    %s\n", trust.kind.c_str(), name.c_str(),
                     trust.state.empty() ? "" : ", ", trust.state.c_str(),
                     trust.description.c_str());
    }
    std::fprintf(terminal.out, "Forget one with: tamsel --forget FINGERPRINT\n\nAlso counted:\n");
    const TrustSources sources = UserTrustSources();
    if (!sources.userKeyring.empty())
        std::fprintf(terminal.out,
                     "  your GnuPG keyring (%s): the keys GnuPG holds valid, for any file\n",
                     sources.userKeyring.c_str());
    for (const SystemKeyring& system : sources.system)
        std::fprintf(terminal.out, "  your system's %s (%s): %s's keys, for %s's files only\n",
                     system.name.c_str(), system.path.c_str(), system.publisher.c_str(),
                     system.publisher.c_str());
    // Printed when neither loop nor branch above wrote anything, so that the "Also counted"
    // heading does not stand over an empty space.
    if (sources.userKeyring.empty() && sources.system.empty())
        std::fprintf(terminal.out, "  nothing else: no GnuPG keyring, no publisher's keyring\n");
    return 0;
}

// tamsel --publishers: the publisher table in use, entry by entry.
int ListPublishers(const Terminal& terminal) {
    // Holding the shared pointer for the whole function keeps the table alive while its entries
    // are printed.
    const std::shared_ptr<const PublisherTable> table = PublisherTableInUse();
    std::fprintf(terminal.out, "Tamsel's publisher table, version %d of %s: %zu publishers\n",
                 table->version, table->date.c_str(), table->publishers.size());
    for (const Publisher& publisher : table->publishers) {
        std::string files;
        // The separator is chosen while files still has its old value: the first pattern gets
        // none, later ones get a comma, so a* and b* give "a*, b*".
        for (const std::string& pattern : publisher.files)
            (files += files.empty() ? "" : ", ") += pattern;
        std::fprintf(terminal.out, "\n%s, for %s\n  as %s publishes them (read on %s)\n",
                     VisibleText(publisher.name).c_str(), VisibleText(files).c_str(),
                     VisibleText(publisher.page).c_str(), publisher.read.c_str());
        for (const PublisherSigner& signer : publisher.signers) {
            std::string what;
            switch (signer.kind) {
            case PublisherSigner::Kind::OpenPgp:
                what = "OpenPGP key " + GroupedFingerprint(signer.fingerprint);
                break;
            case PublisherSigner::Kind::Minisign:
                what = "minisign key " + signer.key;
                break;
            case PublisherSigner::Kind::Signify:
                what = "signify key " + signer.key;
                break;
            case PublisherSigner::Kind::Ssh:
                what = "SSH key " + signer.key + ", for \"" + signer.nameSpace + "\"";
                break;
            case PublisherSigner::Kind::Sigstore:
                // Without a repository the signer is one exact identity from one issuer. With one,
                // the words cover its workflows at large, and identity and issuer are not shown.
                what =
                    signer.repository.empty()
                        ? "Sigstore identity " + signer.identity + " (issuer " + signer.issuer + ")"
                        : "any GitHub Actions workflow of " + signer.repository +
                              " building one of its tags";
                break;
            }
            std::fprintf(terminal.out, "  %s%s%s\n", VisibleText(what).c_str(),
                         signer.name.empty() ? "" : ": ", VisibleText(signer.name).c_str());
        }
    }
    return 0;
}

// tamsel --forget FINGERPRINT.
int ForgetTrustedKey(const std::string& name, const Terminal& terminal) {
    // Returns 0 when the entry was removed and 1 otherwise; the two failures differ in their
    // message, since an unknown name calls for another name and a file that cannot be removed does
    // not.
    switch (ForgetTrusted(TrustedKeysFolderIfThere(), name, *terminal.files)) {
    case ForgetResult::Forgotten:
        std::fprintf(terminal.out, "%s is no longer trusted in Tamsel.\n",
                     QuoteForMessage(name).c_str());
        return 0;
    case ForgetResult::NotFound:
        std::fprintf(terminal.err,
                     "tamsel: no key or identity %s is trusted in Tamsel (tamsel --trusted lists "
                     "them)\n",
                     QuoteForMessage(name).c_str());
        return 1;
    // Leaves the switch for the message below it, which also gives the function a return on the
    // path after the switch.
    case ForgetResult::Failed:
        break;
    }
    std::fprintf(terminal.err, "tamsel: %s could not be forgotten: its file could not be removed\n",
                 QuoteForMessage(name).c_str());
    return 1;
}

} // namespace

// An empty result means that a window is wanted; a number is the exit code, and the program is
// then done.
std::optional<int> RunCommandLine(const std::vector<std::string>& arguments, WindowRequest& window,
                                  const Terminal& terminal) {
    using Action = CommandLineRequest::Action;
    const CommandLineRequest request = ParseArguments(arguments);
    // Filled in before the action is known to need a window, so its content matters to the caller
    // just when no exit code comes back.
    window.file = request.file;
    window.list = request.action == Action::List;
    // For this action the request's lists field carries the files and folders to put into a new
    // list, not lists to read.
    if (request.action == Action::Make)
        window.make = request.lists;
    switch (request.action) {
    case Action::Version:
        std::fprintf(terminal.out, "Tamsel %s\n", APP_VERSION);
        return 0;
    case Action::Help:
        PrintUsage(terminal.out);
        return 0;
    // A wrong command line gets the usage on the error stream and status 2, while a request for
    // help gets it on the output stream and status 0. Output piped to another program is thus not
    // mixed with an error.
    case Action::Usage:
        std::fprintf(terminal.err, "tamsel: %s\n\n", request.error.c_str());
        PrintUsage(terminal.err);
        return 2;
    case Action::Verify:
        return RunVerifyRequest(request, terminal);
    case Action::Compare:
        return RunCompareRequest(request, terminal);
    case Action::Watch:
        return RunWatchRequest(request, terminal);
    case Action::Create:
        return RunCreateRequest(request, terminal);
    case Action::Sign:
        return RunSignRequest(request, terminal);
    case Action::Check: {
        CheckOutput output;
        output.out = terminal.out;
        output.err = terminal.err;
        output.in = terminal.in;
        // The progress line is drawn when the error stream is a terminal, which keeps it out of
        // log files.
        output.showProgress = IsTerminal(terminal.err);
        return RunCheckCommand(request.lists, request.check, output, *terminal.files);
    }
    case Action::Publishers:
        return ListPublishers(terminal);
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
        // Entries kept because they were changed do not count as a failure, nor does finding none;
        // one denied entry makes the status 1.
        return result.denied.empty() ? 0 : 1;
    }
    case Action::Trusted:
        return ListTrustedSources(terminal);
    case Action::Forget:
        return ForgetTrustedKey(request.forget, terminal);
    // These three need a window and go on to the display check; every other case has returned by
    // now.
    case Action::Run:
    case Action::List:
    case Action::Make:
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
