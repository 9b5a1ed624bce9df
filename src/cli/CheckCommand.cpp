/*
 * Runs each named list through the core's check and turns what comes back into text lines and an
 * exit status. For one list the path is: read it for a signature, report that signature, run the
 * check with callbacks that print results as they arrive, then print the totals and look for files
 * the list does not name. Results go to the output stream, while reasons, warnings and the
 * progress line go to the error stream. The callbacks fill locals of the same loop turn, so the
 * unlisted search has to follow the run.
 */
#include "cli/CheckCommand.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "cli/ProgressLine.h"
#include "core/io/WholeFile.h"
#include "core/signature/ListSignature.h"
#include "core/verify/ListMaking.h"
#include "core/verify/SignedListRead.h"

namespace tamsel {
namespace {

constexpr const char* kStandardInput = "standard input";

// A name holding a line break is printed escaped, behind a backslash, so
// that every result stays one line.
void PrintName(std::FILE* out, const std::string& name) {
    // A backslash alone does not trigger escaping: a\b is printed as it stands. Once a line break
    // is present, backslashes are doubled too, so a\b, a line break and c come out as \a\\b\nc,
    // which can be read back without doubt.
    if (name.find('\n') == std::string::npos) {
        std::fwrite(name.data(), 1, name.size(), out);
        return;
    }
    std::fputc('\\', out);
    for (char c : name) {
        if (c == '\\')
            std::fputs("\\\\", out);
        else if (c == '\n')
            std::fputs("\\n", out);
        else
            std::fputc(c, out);
    }
}

} // namespace

namespace {

// The one line a list's signature gets on standard error: said whenever
// there is a signature, or one was asked for.
void ReportSignature(const ListDecision& decision, const std::string& listName,
                     const CheckOptions& options, const CheckOutput& output) {
    const ListSignature& signature = decision.signature;
    const bool asked = !options.key.empty() || !options.certificateIdentity.empty() ||
                       !options.repository.empty() || options.requireSignature;
    // A list without a signature stays silent unless an option asked for one. With options.status
    // even a bad signature prints nothing here and shows in the exit status alone.
    if (options.status || (signature.outcome == SignatureOutcome::None && !asked))
        return;
    std::string line = SignatureWords(signature);
    if (!decision.usable)
        line += "; none of its files is checked";
    std::fprintf(output.err, "%s: %s: %s\n", output.program, listName.c_str(), line.c_str());
}

} // namespace

// Returns 2 before any list is read when the keys or the policy from the command line cannot be
// used. After that a problem with one list lowers the result to 1 and the loop goes on to the next
// list.
int RunCheckCommand(const std::vector<std::string>& lists, const CheckOptions& options,
                    const CheckOutput& output, FileSystem& files) {
    const std::vector<std::string> named = lists.empty() ? std::vector<std::string>{"-"} : lists;
    const std::optional<KeySet> keys = CommandLineKeys(options, output.err, output.program, files);
    if (!keys)
        return 2;
    const std::optional<ListPolicy> checked =
        CommandLinePolicy(options, output.err, output.program, files);
    if (!checked)
        return 2;
    const ListPolicy& policy = *checked;
    // One of the three is enough to ask for signature handling: a key that was given, a policy
    // that concerns signatures, or a demand that the list be signed.
    const bool signatures = keys->given || policy.signature || options.requireSignature;
    // Goes from true to false and not back, so one bad list decides the exit status however many
    // good ones follow.
    bool allGood = true;
    for (const std::string& list : named) {
        const std::string listName = QuoteForMessage(list == "-" ? kStandardInput : list);
        // A list that is or may be signed is read whole first, so that its
        // signature and its lines are checked over the same bytes; any other
        // is read as it streams in.
        SignedListRead listRead =
            ReadListForCheck(list, output.in, *keys, policy, signatures, files);
        if (!listRead.error.empty()) {
            std::fprintf(output.err, "%s: %s: %s\n", output.program, listName.c_str(),
                         listRead.error.c_str());
            allGood = false;
            continue;
        }
        std::optional<std::string> text;
        if (listRead.decision) {
            ReportSignature(*listRead.decision, listName, options, output);
            // An unusable decision ends this list before the run, so none of its files is opened
            // for hashing.
            if (!listRead.decision->usable) {
                allGood = false;
                continue;
            }
            // Of a signed list, only what the signature covers is read.
            text = std::move(listRead.decision->text);
        }
        std::optional<ProgressLine> line;
        if (output.showProgress)
            line.emplace(output.err);
        // The callbacks below hold references to locals of this loop turn (line, namedPaths,
        // listName), so sinks must not be kept beyond the run it is passed to.
        CheckSinks sinks;
        sinks.standardInput = output.in;
        if (line) {
            sinks.progress = [&line](const std::string& name, std::uint64_t read,
                                     std::uint64_t total) { line->Update(name, read, total); };
        }
        // What is printed goes out before the run waits: a list that comes
        // slowly shows its results as they come, with few writes.
        sinks.waiting = [&output] { std::fflush(output.out); };
        // The files the list named, for --unlisted.
        // (A set: a long list that names one file again and again is one path.)
        std::unordered_set<std::string> namedPaths;
        // One well-formed line with a folder in its name is enough to set this; UnlistedFiles gets
        // it along with the paths.
        bool namesHaveFolders = false;
        sinks.result = [&](CheckItem&& item) {
            // The progress line has to go first, or the result would be printed onto the same
            // terminal row.
            if (line)
                line->Clear();
            if (options.unlisted && item.status != CheckStatus::Malformed) {
                namedPaths.insert(item.path);
                namesHaveFolders = namesHaveFolders || item.name.find('/') != std::string::npos
#ifdef _WIN32
                                   || item.name.find('\\') != std::string::npos
#endif
                    ;
            }
            switch (item.status) {
            case CheckStatus::Malformed:
                // Without options.warn the line is dropped here, yet it remains in the run's
                // counts, which the summary and options.strict use below.
                if (options.warn) {
                    const std::string why = item.reason.empty() ? "" : " (" + item.reason + ")";
                    std::fprintf(output.err, "%s: %s: %zu: improperly formatted checksum line%s\n",
                                 output.program, listName.c_str(), item.lineNumber, why.c_str());
                }
                return;
            // The reason goes to the error stream even under options.status, which silences just
            // the FAILED line on the output stream.
            case CheckStatus::Unreadable:
                std::fprintf(output.err, "%s: %s: %s\n", output.program,
                             QuoteForMessage(item.name).c_str(), item.reason.c_str());
                if (!options.status) {
                    PrintName(output.out, item.name);
                    std::fputs(": FAILED open or read\n", output.out);
                }
                return;
            case CheckStatus::Ok:
            case CheckStatus::Failed:
                if (item.status == CheckStatus::Failed && !item.reason.empty())
                    std::fprintf(output.err, "%s: %s: %s\n", output.program,
                                 QuoteForMessage(item.name).c_str(), item.reason.c_str());
                // options.quiet drops the OK lines and keeps the FAILED ones; options.status drops
                // both.
                if (!options.status && !(item.status == CheckStatus::Ok && options.quiet)) {
                    PrintName(output.out, item.name);
                    std::fputs(item.status == CheckStatus::Ok ? ": OK\n" : ": FAILED\n",
                               output.out);
                }
                return;
            // These print nothing. They are spelled out in place of a default label, so a compiler
            // that checks enum switches can point at this spot when a status is added.
            case CheckStatus::Missing:
            case CheckStatus::Skipped:
            case CheckStatus::Unlisted:
            case CheckStatus::Hashed:
            case CheckStatus::Pending:
                return;
            }
        };
        // Under a good signature, only digests count.
        CheckRunOptions run = options.run;
        run.digestsOnly =
            (listRead.decision && listRead.decision->signature.outcome == SignatureOutcome::Good) ||
            options.requireSignature;
        // The test is whether text is set, not whether it has content: a signed list whose covered
        // part is empty still runs on that text and does not fall back to reading the list again.
        const CheckListResult result = text ? RunCheckListText(list, *text, run, sinks, {}, files)
                                            : RunCheckList(list, run, sinks, {}, files);
        // Results are pushed out before the messages below, so that both streams keep their order
        // when they share a terminal.
        std::fflush(output.out);
        if (!result.error.empty()) {
            std::fprintf(output.err, "%s: %s: %s\n", output.program, listName.c_str(),
                         result.error.c_str());
            allGood = false;
            continue;
        }
        const CheckCounts& counts = result.counts;
        // With 3 malformed lines out of 3 the list fails even without options.strict; with 3 out
        // of 4 it goes on to the totals. Equality at 0, when no line was counted, fails the list
        // as well.
        if (counts.malformed == counts.Lines()) {
            std::fprintf(output.err, "%s: %s: no properly formatted checksum lines found\n",
                         output.program, listName.c_str());
            allGood = false;
            continue;
        }
        if (!options.status) {
            auto warn = [&](std::size_t count, const char* one, const char* many) {
                if (count != 0)
                    std::fprintf(output.err, "%s: WARNING: %zu %s\n", output.program, count,
                                 count == 1 ? one : many);
            };
            warn(counts.malformed, "line is improperly formatted",
                 "lines are improperly formatted");
            warn(counts.unreadable, "listed file could not be read",
                 "listed files could not be read");
            warn(counts.failed, "computed checksum did NOT match",
                 "computed checksums did NOT match");
            // Says why the list fails when missing files are ignored and nothing matched. The same
            // condition is tested again in good, since this message is skipped under
            // options.status.
            if (options.run.ignoreMissing && counts.ok == 0)
                std::fprintf(output.err, "%s: %s: no file was verified\n", output.program,
                             listName.c_str());
        }
        // The files beside a list in a folder that it does not name.
        std::size_t unlisted = 0;
        // A list from standard input has no folder of its own to search, so options.unlisted has
        // no effect on it.
        if (options.unlisted && list != "-") {
            // The list's signature, named with --signature, is no download.
            if (!options.signature.empty())
                namedPaths.insert(options.signature);
            const std::vector<std::string> listed(namedPaths.begin(), namedPaths.end());
            for (const std::string& name : UnlistedFiles(list, listed, namesHaveFolders, files)) {
                ++unlisted;
                if (!options.status) {
                    PrintName(output.out, name);
                    std::fputs(": UNLISTED\n", output.out);
                }
            }
            std::fflush(output.out);
            if (unlisted != 0 && !options.status)
                std::fprintf(output.err, "%s: WARNING: %zu %s\n", output.program, unlisted,
                             unlisted == 1 ? "file beside the list is not in it"
                                           : "files beside the list are not in it");
        }
        // With 5 files OK and 1 malformed line the list is good, but not under options.strict.
        // With options.run.ignoreMissing at least one file must have matched, and a single
        // unlisted file is enough to fail the list.
        const bool good = counts.failed == 0 && counts.unreadable == 0 &&
                          (!options.strict || counts.malformed == 0) &&
                          (!options.run.ignoreMissing || counts.ok > 0) && unlisted == 0;
        allGood = allGood && good;
    }
    return allGood ? 0 : 1;
}

} // namespace tamsel
