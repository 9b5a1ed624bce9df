/*
 * Makes a checksum list from files and folders, and signs a list, either a new one or one that
 * exists. Creation runs in a fixed order: refuse options that cannot work, gather the files, hash
 * them, build the whole text in memory, and then write it out by one of three routes (standard
 * output, signed file, plain file). Because the text is complete before anything is written, a
 * refusal up to that point leaves an earlier list untouched. Messages go to the error stream,
 * which leaves standard output to the list itself.
 */
#include "cli/CreateCommand.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <optional>
#include <string>

#include "cli/ProgressLine.h"
#include "cli/TerminalWords.h"
#include "core/io/NativePath.h"
#include "core/report/ReportFile.h"
#include "core/verify/ListMaking.h"
#include "core/verify/ListSigning.h"

namespace tamsel {
namespace {

// Signs list as request.sign says (with text, the lines to write there
// first once the signature checks back), and says how it went.
int SignAndSay(const CommandLineRequest& request, const std::string& list, const Terminal& terminal,
               std::optional<std::string> text = std::nullopt) {
    std::string problem;
    // An unusable value gives status 2 with the words left in problem, as for other wrong options;
    // a signing that was tried and failed gives 1.
    std::optional<SigningRequest> signing = ParseSigningKind(request.sign, problem);
    if (!signing) {
        std::fprintf(terminal.err, "tamsel: %s\n", problem.c_str());
        return 2;
    }
    signing->list = list;
    signing->listText = std::move(text);
    signing->sshNamespace = request.check.sshNamespace;
    // Pushes out what is already buffered, so that it stands before anything shown during or after
    // signing.
    std::fflush(terminal.out);
    const SigningResult result = SignList(*signing, *terminal.files);
    if (!result.good) {
        std::fprintf(terminal.err, "tamsel: %s is not signed: %s\n", QuoteForMessage(list).c_str(),
                     result.problem.c_str());
        return 1;
    }
    std::fprintf(terminal.err, "tamsel: %s is signed: %s (%s)\n", QuoteForMessage(list).c_str(),
                 QuoteForMessage(result.signatureFile).c_str(),
                 SignatureWords(result.checked).c_str());
    return 0;
}

} // namespace

// request.lists must hold at least one entry, since front() on an empty vector is undefined. Just
// the first is signed.
int RunSignRequest(const CommandLineRequest& request, const Terminal& terminal) {
    return SignAndSay(request, request.lists.front(), terminal);
}

// Returns 2 when an option is refused or the list cannot be built or written, and 1 when the list
// was written but a path was refused or a file not read. A failed signing passes on its own
// status.
int RunCreateRequest(const CommandLineRequest& request, const Terminal& terminal) {
    ListMakingOptions options;
    // Without a named algorithm the default in ListMakingOptions stands.
    if (!request.algorithm.empty()) {
        const std::optional<Algorithm> algorithm = AlgorithmNamed(request.algorithm);
        if (!algorithm) {
            std::fprintf(terminal.err,
                         "tamsel: %s is no algorithm Tamsel knows: give MD5, SHA1, SHA224, "
                         "SHA256, SHA384, SHA512, BLAKE2b, SHA3-224, SHA3-256, SHA3-384, "
                         "SHA3-512, BLAKE3, XXH64, XXH3, XXH128 or CRC32\n",
                         QuoteForMessage(request.algorithm).c_str());
            return 2;
        }
        options.algorithm = *algorithm;
    }
    // Tested before any file is read, so a long hashing run is not spent on a list that would then
    // be refused for signing.
    if (!request.sign.empty() && !CatchesTampering(options.algorithm)) {
        std::fprintf(terminal.err,
                     "tamsel: a signature over %s checksums would vouch for nothing (anyone can "
                     "make another file with the same one): make the list to sign with SHA256, "
                     "SHA512, BLAKE2b or BLAKE3\n",
                     InfoFor(options.algorithm).name);
        return 2;
    }
    options.tag = request.tag;
    options.recursive = request.recursive;
    options.list = request.output;
    FileSystem& files = *terminal.files;
    // The list never takes the place of a file it lists.
    for (const std::string& path : request.lists) {
        if (!request.output.empty() && SameFile(path, request.output)) {
            std::fprintf(terminal.err,
                         "tamsel: --output names %s, one of the files to list; name another file "
                         "for the list\n",
                         QuoteForMessage(path).c_str());
            return 2;
        }
    }

    // Refused paths do not stop the run: the rest is still hashed, and the refusal shows in the
    // exit status at the end.
    ListMaking making = GatherFiles(request.lists, options, files);
    for (const auto& [path, why] : making.refused)
        std::fprintf(terminal.err, "tamsel: %s: %s\n", QuoteForMessage(path).c_str(), why.c_str());

    std::uint64_t total = 0;
    for (const ListedFile& file : making.files)
        total += file.size;
    // The hashing side adds to this while the loop below reads it, hence the atomic. Relaxed order
    // is enough because the number is just displayed; the hashes themselves are handed over by the
    // future.
    std::atomic<std::uint64_t> bytesRead{0};
    // When all files are empty the total is 0 and there is no progress to show, so hashing runs
    // directly on this thread's call.
    if (IsTerminal(terminal.err) && total > 0) {
        // The files are hashed on workers; the progress line is drawn here.
        std::future<void> hashed = std::async(std::launch::async, [&] {
            HashListedFiles(making, options.algorithm, 0, bytesRead, {}, files);
        });
        ProgressLine line(terminal.err);
        // Wakes at once when hashing ends and otherwise redraws about ten times a second. Until
        // then making belongs to the hashing task and must not be touched here.
        while (hashed.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            line.Update("", bytesRead.load(std::memory_order_relaxed), total);
        // Passes on an exception thrown while hashing, which would otherwise be lost.
        hashed.get();
    } else {
        HashListedFiles(making, options.algorithm, 0, bytesRead, {}, files);
    }

    bool allRead = making.refused.empty();
    for (const ListedFile& file : making.files) {
        // hashed decides, not the size or the digest, so an empty file that was read counts as
        // good.
        if (file.hashed)
            continue;
        allRead = false;
        std::fprintf(terminal.err, "tamsel: %s: %s\n", QuoteForMessage(file.path).c_str(),
                     file.problem.c_str());
    }

    std::string text;
    std::string unreadable;
    TaggedFor tagged = TaggedFor::No;
    // unreadable has two uses: on failure it names the file whose line would not read back, and on
    // success with TaggedFor::FileName it names the file that forced the tagged form.
    if (!ChecksumListText(making, options.algorithm, options.tag, request.output, text, unreadable,
                          &tagged)) {
        std::fprintf(terminal.err,
                     "tamsel: the line for %s would not read back as written; no list is "
                     "written\n",
                     QuoteForMessage(unreadable).c_str());
        return 2;
    }
    // Both notes are information: the list is still written, in a form other than the one asked
    // for, and the exit status does not change.
    if (tagged == TaggedFor::ListName)
        std::fprintf(terminal.err,
                     "tamsel: %s's name does not say that its lines are %s: they are written "
                     "tagged (\"%s (name) = ...\"), which says it\n",
                     QuoteForMessage(request.output).c_str(), InfoFor(options.algorithm).name,
                     InfoFor(options.algorithm).name);
    else if (tagged == TaggedFor::FileName)
        std::fprintf(terminal.err,
                     "tamsel: an SFV line cannot name %s: the list is written tagged "
                     "(\"%s (name) = ...\"), which can\n",
                     QuoteForMessage(unreadable).c_str(), InfoFor(options.algorithm).name);
    // fwrite may do no more than fill a buffer, so a full disk can first show at fflush; the list
    // counts as written after both and the stream's error flag are tested.
    if (request.output.empty()) {
        // A list cut short (a full disk, a closed pipe) is no list.
        if (std::fwrite(text.data(), 1, text.size(), terminal.out) != text.size() ||
            std::fflush(terminal.out) != 0 || std::ferror(terminal.out)) {
            std::fprintf(terminal.err, "tamsel: the list could not be written: %s\n",
                         std::strerror(errno));
            return 2;
        }
    } else if (!request.sign.empty()) {
        // Written only once its signature checks back: a failed signing
        // leaves the earlier list and its signature as they were.
        const int signedList = SignAndSay(request, request.output, terminal, text);
        // A good signing goes on to the last line, so a signed list with an unread file still
        // gives status 1.
        if (signedList != 0)
            return signedList;
    } else if (WriteWholeFile(request.output, text, files) != ReportWrite::Written) {
        std::fprintf(terminal.err, "tamsel: %s cannot be written\n",
                     QuoteForMessage(request.output).c_str());
        return 2;
    } else {
        // A signature beside the list signs its earlier lines.
        for (const char* suffix : {".minisig", ".sig", ".asc", ".gpg", ".sigstore.json"}) {
            // For a list called SUMS this looks for SUMS.minisig, SUMS.sig and so on up to
            // SUMS.sigstore.json. It warns and leaves the file in place, without changing the exit
            // status.
            if (files.Stat(request.output + suffix).kind == EntryKind::Regular)
                std::fprintf(terminal.err,
                             "tamsel: %s signs the list's earlier lines: sign it again "
                             "(--sign), or remove it\n",
                             QuoteForMessage(request.output + suffix).c_str());
        }
    }
    return allRead ? 0 : 1;
}

} // namespace tamsel
