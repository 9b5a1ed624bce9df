#include "cli/CheckCommand.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <optional>

#include "cli/ProgressLine.h"
#include "core/io/WholeFile.h"
#include "core/signature/ListSignature.h"

namespace tamsel {
namespace {

constexpr const char* kStandardInput = "standard input";

// A name holding a line break is printed escaped, behind a backslash, so
// that every result stays one line.
void PrintName(std::FILE* out, const std::string& name) {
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

// One character of a name as a message quotes it, after the rules of the
// coreutils' shell-escape quoting: special (the name must be quoted),
// compatible with plain double quotes, or not printable at all.
struct QuotedUnit {
    std::string_view bytes;
    bool printable = true;
    bool special = false;
    bool compatible = true;
    bool singleQuote = false;
};

QuotedUnit AsciiUnit(std::string_view bytes, std::size_t index, std::size_t nameSize) {
    const char c = bytes[0];
    QuotedUnit unit{bytes};
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        unit.printable = false;
        unit.compatible = false;
    } else if (c == '\'') {
        unit.special = true;
        unit.singleQuote = true;
    } else if (c == ' ' || c == ':') {
        unit.special = true;
    } else if (std::strchr("!\"$&()*;<=>?[\\^`|", c) != nullptr) {
        unit.special = true;
        unit.compatible = false;
    } else if (c == '#' || c == '~') {
        // Special only where a word starts.
        unit.special = index == 0;
        unit.compatible = index == 0;
    } else if (c == '{' || c == '}') {
        // Special only on its own.
        unit.special = nameSize == 1;
        unit.compatible = nameSize == 1;
    }
    return unit;
}

std::vector<QuotedUnit> QuotedUnits(const std::string& name) {
    std::vector<QuotedUnit> units;
    std::mbstate_t state{};
    const std::string_view text = name;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            units.push_back(AsciiUnit(text.substr(i, 1), i, text.size()));
            ++i;
            continue;
        }
        // Beyond ASCII, what the locale calls printable is shown as it is.
        wchar_t wide = 0;
        const std::size_t length = std::mbrtowc(&wide, text.data() + i, text.size() - i, &state);
        if (length == 0 || length > text.size() - i) {
            state = std::mbstate_t{};
            units.push_back({text.substr(i, 1), false, false, false});
            ++i;
            continue;
        }
        const bool printable = std::iswprint(static_cast<std::wint_t>(wide)) != 0;
        for (std::size_t j = 0; j < (printable ? 1 : length); ++j)
            units.push_back(
                {text.substr(i + j, printable ? length : 1), printable, false, printable});
        i += length;
    }
    return units;
}

void AppendEscape(std::string& out, unsigned char byte) {
    static constexpr char kNamed[] = "abtnvfr"; // 7 to 13
    out += '\\';
    if (byte >= 7 && byte <= 13) {
        out += kNamed[byte - 7];
        return;
    }
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

// The single-quoted form: a quote as '\'', bytes that are not printable as
// $'\t' or $'\001'. Starts inside a $'...' part when afterEscape says so;
// tells at the end whether it closed inside one.
std::string SingleQuoted(const std::vector<QuotedUnit>& units, bool& afterEscape) {
    std::string out = "'";
    for (const QuotedUnit& unit : units) {
        if (!unit.printable) {
            if (!afterEscape)
                out += "'$'";
            afterEscape = true;
            AppendEscape(out, static_cast<unsigned char>(unit.bytes[0]));
        } else if (unit.singleQuote) {
            out += "'\\''";
            afterEscape = false;
        } else {
            if (afterEscape)
                out += "''";
            afterEscape = false;
            out += unit.bytes;
        }
    }
    out += '\'';
    return out;
}

} // namespace

std::string QuoteForMessage(const std::string& name) {
    if (name.empty())
        return "''";
    const std::vector<QuotedUnit> units = QuotedUnits(name);
    auto any = [&](auto test) { return std::any_of(units.begin(), units.end(), test); };
    if (!any([](const QuotedUnit& u) { return u.special || !u.printable; }))
        return name;
    const bool quote = any([](const QuotedUnit& u) { return u.singleQuote; });
    if (quote && !any([](const QuotedUnit& u) { return !u.compatible; }))
        return "\"" + name + "\"";
    // With a quote in the name, the coreutils write the name twice over, and
    // the second writing starts where the first ended: inside a $'...' part
    // when the name ends in bytes that are not printable. Their output is
    // matched to the byte, as scripts compare it.
    bool afterEscape = false;
    if (quote)
        SingleQuoted(units, afterEscape);
    return SingleQuoted(units, afterEscape);
}

std::string SignatureWords(const ListSignature& signature) {
    return DescribeSignature(signature, "give it with --key", QuoteForMessage);
}

std::optional<KeySet> CommandLineKeys(const CheckOptions& options, std::FILE* err,
                                      const char* program, FileSystem& files) {
    if (options.key.empty())
        return LoadKeySet(UserTrustSources(), files);
    const std::optional<std::string> text = ReadSmallFile(options.key, files);
    std::string problem = "cannot be read";
    std::optional<KeySet> keys = text ? GivenKeySet(*text, problem) : std::nullopt;
    if (!keys)
        std::fprintf(err, "%s: %s: %s\n", program, QuoteForMessage(options.key).c_str(),
                     problem.c_str());
    return keys;
}

namespace {

// The one line a list's signature gets on standard error: said whenever
// there is a signature, or one was asked for.
void ReportSignature(const ListDecision& decision, const std::string& listName,
                     const CheckOptions& options, const CheckOutput& output) {
    const ListSignature& signature = decision.signature;
    const bool asked = !options.key.empty() || options.requireSignature;
    if (options.status || (signature.outcome == SignatureOutcome::None && !asked))
        return;
    std::string line = SignatureWords(signature);
    if (!decision.usable)
        line += "; none of its files is checked";
    std::fprintf(output.err, "%s: %s: %s\n", output.program, listName.c_str(), line.c_str());
}

} // namespace

int RunCheckCommand(const std::vector<std::string>& lists, const CheckOptions& options,
                    const CheckOutput& output, FileSystem& files) {
    const std::vector<std::string> named = lists.empty() ? std::vector<std::string>{"-"} : lists;
    const std::optional<KeySet> keys = CommandLineKeys(options, output.err, output.program, files);
    if (!keys)
        return 2;
    ListPolicy policy;
    if (!options.signature.empty())
        policy.signature = options.signature;
    policy.requireSignature = options.requireSignature;
    const bool signatures = keys->given || policy.signature || options.requireSignature;
    bool allGood = true;
    for (const std::string& list : named) {
        const std::string listName = QuoteForMessage(list == "-" ? kStandardInput : list);
        // A list that is or may be signed is read whole first, so that its
        // signature and its lines are checked over the same bytes; any other
        // is read as it streams in.
        std::optional<std::string> text;
        if (signatures || MayBeSigned(list, files)) {
            text.emplace();
            const std::string error = ReadWholeList(list, output.in, files, *text);
            if (!error.empty()) {
                std::fprintf(output.err, "%s: %s: %s\n", output.program, listName.c_str(),
                             error.c_str());
                allGood = false;
                continue;
            }
            ListDecision decision = DecideList(list, std::move(*text), *keys, policy, files);
            ReportSignature(decision, listName, options, output);
            if (!decision.usable) {
                allGood = false;
                continue;
            }
            // Of a signed list, only what the signature covers is read.
            *text = std::move(decision.text);
        }
        std::optional<ProgressLine> line;
        if (output.showProgress)
            line.emplace(output.err);
        CheckSinks sinks;
        sinks.standardInput = output.in;
        if (line) {
            sinks.progress = [&line](const std::string& name, std::uint64_t read,
                                     std::uint64_t total) { line->Update(name, read, total); };
        }
        // What is printed goes out before the run waits: a list that comes
        // slowly shows its results as they come, with few writes.
        sinks.waiting = [&output] { std::fflush(output.out); };
        sinks.result = [&](CheckItem&& item) {
            if (line)
                line->Clear();
            switch (item.status) {
            case CheckStatus::Malformed:
                if (options.warn) {
                    const std::string why = item.reason.empty() ? "" : " (" + item.reason + ")";
                    std::fprintf(output.err, "%s: %s: %zu: improperly formatted checksum line%s\n",
                                 output.program, listName.c_str(), item.lineNumber, why.c_str());
                }
                return;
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
                if (!options.status && !(item.status == CheckStatus::Ok && options.quiet)) {
                    PrintName(output.out, item.name);
                    std::fputs(item.status == CheckStatus::Ok ? ": OK\n" : ": FAILED\n",
                               output.out);
                }
                return;
            case CheckStatus::Missing:
            case CheckStatus::Skipped:
            case CheckStatus::Pending:
                return;
            }
        };
        const CheckListResult result =
            text ? RunCheckListText(list, *text, options.run, sinks, {}, files)
                 : RunCheckList(list, options.run, sinks, {}, files);
        std::fflush(output.out);
        if (!result.error.empty()) {
            std::fprintf(output.err, "%s: %s: %s\n", output.program, listName.c_str(),
                         result.error.c_str());
            allGood = false;
            continue;
        }
        const CheckCounts& counts = result.counts;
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
            if (options.run.ignoreMissing && counts.ok == 0)
                std::fprintf(output.err, "%s: %s: no file was verified\n", output.program,
                             listName.c_str());
        }
        const bool good = counts.failed == 0 && counts.unreadable == 0 &&
                          (!options.strict || counts.malformed == 0) &&
                          (!options.run.ignoreMissing || counts.ok > 0);
        allGood = allGood && good;
    }
    return allGood ? 0 : 1;
}

} // namespace tamsel
