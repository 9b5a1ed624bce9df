#include "cli/VerifyCommand.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>

#include "cli/ProgressLine.h"
#include "cli/TerminalWords.h"
#include "core/hashing/HashText.h"
#include "core/io/FileSystem.h"
#include "core/io/NativePath.h"
#include "core/report/ReportFile.h"
#include "core/signature/Authenticode.h"
#include "core/signature/TrustedKeys.h"
#include "core/text/VisibleText.h"
#include "core/verify/ListDiscovery.h"
#include "core/verify/VerifySession.h"

namespace tamsel {
namespace {

// The progress line on standard error while the file at path is hashed,
// when standard error is a terminal; gone before the result is printed.
class FileProgress {
public:
    // total: the bytes the run reads, when that is more than the file's.
    FileProgress(const std::string& path, const VerifyOutput& output, std::uint64_t total = 0) {
        if (!output.showProgress)
            return;
        m_line.emplace(output.err);
        const std::uint64_t size = std::max(total, SystemFileSystem().Stat(path).size);
        const std::string name = Utf8Path(NativePath(path).filename());
        m_progress = DigestProgress([this, size, name](int) {
            m_line->Update(name, m_bytesRead.load(std::memory_order_relaxed), size);
        });
        m_progress.CountBytesInto(&m_bytesRead);
    }
    FileProgress(const FileProgress&) = delete;
    FileProgress& operator=(const FileProgress&) = delete;
    DigestProgress& Progress() { return m_progress; }
    void Clear() { m_line.reset(); }

private:
    std::optional<ProgressLine> m_line;
    std::atomic<std::uint64_t> m_bytesRead{0};
    DigestProgress m_progress;
};

// A download with no list but its own signature beside it (a Sigstore bundle
// or an SSH signature), as the one decision found it: good only when the
// signature is good by a key or identity that counts, over the file's digest.
int ShowSignedFile(const std::string& file, const DiscoveredHash& found,
                   const VerifyOutput& output) {
    if (found.fileUnreadable) {
        std::fprintf(output.err, "tamsel: %s cannot be read\n", QuoteForMessage(file).c_str());
        return 2;
    }
    std::fprintf(output.out, "File name: %s\n", FileLabel(ToValidUtf8(file)).c_str());
    std::fprintf(output.out, "Signature: %s\n", QuoteForMessage(found.list).c_str());
    if (!found.computed.empty()) {
        std::fprintf(output.out, "Hash Method: %s\n",
                     std::string(InfoFor(found.algorithm).methodLabel).c_str());
        std::fprintf(output.out, "Generated Hash: %s\n", found.computed.c_str());
    }
    std::fprintf(output.out, "Result: %s\n", SignatureWords(found.signature).c_str());
    return found.kind == DiscoveredHash::Kind::Found ? 0 : 1;
}

} // namespace

int RunVerifyCommand(const std::string& path, const std::string& hashText,
                     const ReportWriter& writeReport, const VerifyOutput& output) {
    VerifySession session = BeginSession(path, hashText);
    if (session.outcome == Outcome::Refused) {
        std::fprintf(output.err, "%s\n", MessageFor(session.problem));
        return 2;
    }

    FileProgress progress(session.path, output);
    HashSession(session, progress.Progress());
    progress.Clear();

    const ResultTexts texts = ResultTextsFor(session);
    std::fprintf(output.out, "File name: %s\n", texts.fileLabel.c_str());
    std::fprintf(output.out, "Hash Method: %s\n", texts.methodLabel.c_str());
    std::fprintf(output.out, "Original Hash: %s\n", texts.originalHash.c_str());
    std::fprintf(output.out, "Generated Hash: %s\n", texts.generatedHash.c_str());
    std::fprintf(output.out, "Result: %s\n", texts.verdict.c_str());
    // Who signed a program or installer: said, never a verdict on the hash;
    // a BAD signature fails the check.
    bool badlySigned = false;
    if (session.outcome != Outcome::Unreadable && CarriesAuthenticode(session.path)) {
        const AuthenticodeCheck signer = CheckAuthenticode(session.path);
        std::fprintf(output.out, "Authenticode: %s\n",
                     ToValidUtf8(AuthenticodeWords(signer)).c_str());
        badlySigned = signer.state == AuthenticodeCheck::State::Bad;
    }
    if (writeReport) {
        const std::string error = writeReport(session);
        if (!error.empty()) {
            std::fprintf(output.err, "%s\n", error.c_str());
            return 2;
        }
    }
    if (session.outcome == Outcome::Unreadable)
        return 2;
    return session.outcome == Outcome::Match && !badlySigned ? 0 : 1;
}

int RunVerifyRequest(const CommandLineRequest& request, const Terminal& terminal) {
    VerifyOutput output;
    output.out = terminal.out;
    output.err = terminal.err;
    output.showProgress = IsTerminal(terminal.err);
    ReportWriter writeReport;
    // Through a link or another spelling of its path, the report would
    // overwrite what it speaks of: the download, or what vouched for its hash.
    const auto reportReplaces = [&](const std::string& input, const char* what) {
        if (request.report.empty() || input.empty() || !SameFile(request.report, input))
            return false;
        std::fprintf(terminal.err,
                     "tamsel: --report names %s; the report would replace it. Name another "
                     "file for the report.\n",
                     what);
        return true;
    };
    const CheckOptions& given = request.check;
    // Nor what any verdict may be read from: a checksum list or a signature
    // beside the download, the user's keyring, Tamsel's store.
    if (!request.report.empty()) {
        const std::filesystem::path report = std::filesystem::absolute(NativePath(request.report));
        const std::string name = Utf8Path(report.filename());
        const bool besideDownload =
            SameFile(Utf8Path(report.parent_path()),
                     Utf8Path(std::filesystem::absolute(NativePath(*request.file)).parent_path()));
        const TrustSources sources = UserTrustSources();
        const bool trustFile =
            (!sources.userKeyring.empty() &&
             SameFile(Utf8Path(report.parent_path()),
                      Utf8Path(NativePath(sources.userKeyring).parent_path()))) ||
            (!sources.store.empty() && SameFile(Utf8Path(report.parent_path()), sources.store));
        if ((besideDownload && (IsChecksumListName(name) || IsSignatureFileName(name))) ||
            trustFile) {
            std::fprintf(terminal.err,
                         "tamsel: --report names %s; a report never takes the place of what a "
                         "verdict is read from. Name another file for the report.\n",
                         trustFile ? "a file of your keyring or of Tamsel's trusted keys"
                                   : "a checksum list or a signature beside the download");
            return 2;
        }
    }
    if (reportReplaces(*request.file, "the file being verified") ||
        reportReplaces(given.key, "the key given") ||
        reportReplaces(given.signature, "the signature given") ||
        reportReplaces(given.trustedRoot, "the trusted root given") ||
        reportReplaces(request.bundle, "the bundle given"))
        return 2;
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
            return result == ReportWrite::Written ? std::string()
                                                  : std::string(ReportFailureMessage(kind, result));
        };
    }
    std::string hash = request.hash;
    if (request.discover) {
        const std::optional<KeySet> keys =
            CommandLineKeys(request.check, terminal.err, "tamsel", *terminal.files);
        if (!keys)
            return 2;
        const std::optional<ListPolicy> checked =
            CommandLinePolicy(request.check, terminal.err, "tamsel", *terminal.files);
        if (!checked)
            return 2;
        const ListPolicy& policy = *checked;
        // A report is written for a hash check: a file checked by its own
        // signature alone has none.
        const auto noReport = [&] {
            std::fprintf(terminal.err,
                         "tamsel: %s is checked by its signature alone; a report is "
                         "written for a hash check: give its hash text\n",
                         QuoteForMessage(*request.file).c_str());
            return 2;
        };
        if (!request.bundle.empty() && !request.report.empty())
            return noReport();
        FileProgress progress(*request.file, output);
        const std::optional<std::string> bundle =
            request.bundle.empty() ? std::nullopt : std::optional<std::string>(request.bundle);
        const DiscoveredHash found = DecideDownload(*request.file, *keys, policy, bundle,
                                                    progress.Progress(), {}, *terminal.files);
        progress.Clear();
        // A list beside the file that cannot be read is said, with why.
        for (const auto& [list, why] : found.unreadable)
            std::fprintf(terminal.err, "tamsel: %s %s\n", QuoteForMessage(list).c_str(),
                         why.c_str());
        if (found.signedItself)
            return request.report.empty() ? ShowSignedFile(*request.file, found, output)
                                          : noReport();
        switch (found.kind) {
        case DiscoveredHash::Kind::NoList:
            if (!found.unreadable.empty()) {
                std::fprintf(terminal.err,
                             "tamsel: no readable checksum list beside %s names it; give its "
                             "hash text: tamsel --verify FILE HASH\n",
                             QuoteForMessage(*request.file).c_str());
                return 2;
            }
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
        if (reportReplaces(found.list, "the checksum list the hash comes from") ||
            reportReplaces(found.signature.signatureFile, "the signature of that list"))
            return 2;
        const std::string words = found.signature.outcome == SignatureOutcome::None
                                      ? std::string("not signed")
                                      : SignatureWords(found.signature);
        std::fprintf(terminal.err, "tamsel: the hash comes from %s (%s)\n",
                     QuoteForMessage(found.list).c_str(), words.c_str());
        for (const std::string& other : found.disagreeing)
            std::fprintf(terminal.err,
                         "tamsel: %s gives another hash for %s; the one of %s counts\n",
                         QuoteForMessage(other).c_str(), QuoteForMessage(*request.file).c_str(),
                         QuoteForMessage(found.list).c_str());
        hash = found.hash;
        checksumList = found.list;
        listSignature = DescribeSignature(found.signature);
    }
    return RunVerifyCommand(*request.file, hash, writeReport, output);
}

int RunCompareRequest(const CommandLineRequest& request, const Terminal& terminal) {
    VerifySession session = BeginComparison(*request.file, request.hash);
    if (session.outcome == Outcome::Refused) {
        std::fprintf(terminal.err, "%s\n", MessageFor(session.problem));
        return 2;
    }
    VerifyOutput output;
    output.err = terminal.err;
    output.showProgress = IsTerminal(terminal.err);
    {
        FileSystem& files = SystemFileSystem();
        FileProgress progress(session.path, output,
                              files.Stat(session.path).size + files.Stat(session.otherFile).size);
        HashSession(session, progress.Progress());
    }
    const ResultTexts texts = ResultTextsFor(session);
    std::fprintf(terminal.out, "First File: %s\n", VisibleText(ToValidUtf8(session.path)).c_str());
    std::fprintf(terminal.out, "Second File: %s\n",
                 VisibleText(ToValidUtf8(session.otherFile)).c_str());
    std::fprintf(terminal.out, "Hash Method: %s\n", texts.methodLabel.c_str());
    std::fprintf(terminal.out, "First Hash: %s\n", texts.generatedHash.c_str());
    std::fprintf(terminal.out, "Second Hash: %s\n", texts.originalHash.c_str());
    std::fprintf(terminal.out, "Result: %s\n", texts.verdict.c_str());
    switch (session.outcome) {
    case Outcome::Match:
        return 0;
    case Outcome::Mismatch:
        return 1;
    default:
        return 2;
    }
}

} // namespace tamsel
