/*
 * Checks how a command line becomes a request, and that the option table, the usage text and the
 * manual page name the same options. The first test passes argument lists to ParseArguments and
 * compares the resulting action and file, then the finer fields of one verify and one check
 * request. The second collects the names from Options(), looks for each in what PrintUsage writes
 * to a temporary file, and compares the set with what ManualPageOptions reads from the page at
 * TAMSEL_MANUAL_PAGE, which must be readable when the test runs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli/Options.h"

namespace tamsel {
namespace {

TEST(ParseArguments, FileOptionsAndVerify) {
    using Action = CommandLineRequest::Action;
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        // Compared only for Run, Verify and List; in the other rows nullopt is a filler and says
        // nothing about what the parser leaves in file.
        std::optional<std::string> file;
    };
    // The first "--" ends the options: "--version" alone asks for the version, but after "--" it
    // is a file to open. A lone "-" counts as a file even without it.
    const Case cases[] = {
        {{}, Action::Run, std::nullopt},
        {{"/tmp/Setup File.ZIP"}, Action::Run, "/tmp/Setup File.ZIP"}, // unchanged
        {{"--", "--version"}, Action::Run, "--version"},
        {{"--", "-"}, Action::Run, "-"},
        {{"-"}, Action::Run, "-"},
        {{"--version"}, Action::Version, std::nullopt},
        {{"--help"}, Action::Help, std::nullopt},
        {{"--unregister"}, Action::Unregister, std::nullopt},
        {{"--unregister", "f.iso"}, Action::Usage, std::nullopt},
        {{"--frobnicate"}, Action::Usage, std::nullopt},
        {{"a", "b"}, Action::Usage, std::nullopt},
        {{"--verify", "f.iso", "abc"}, Action::Verify, "f.iso"},
        {{"--verify", "f.iso"}, Action::Verify, "f.iso"}, // its hash from a list beside it
        {{"--verify", "--", "-f.iso", "abc"}, Action::Verify, "-f.iso"},
        {{"--report", "r.html"}, Action::Usage, std::nullopt},
        {{"--verify", "--report", "", "f.iso", "abc"}, Action::Usage, std::nullopt},
        {{"--check"}, Action::Check, std::nullopt},
        {{"--check", "--verify", "f.iso", "abc"}, Action::Usage, std::nullopt},
        {{"--check", "--report", "r.txt", "SUMS"}, Action::Usage, std::nullopt},
        {{"--quiet", "f.iso"}, Action::Usage, std::nullopt}, // belongs to --check
        {{"--verify", "--strict", "f.iso", "abc"}, Action::Usage, std::nullopt},
        {{"--list", "SHA256SUMS"}, Action::List, "SHA256SUMS"},
        // As the file-manager actions give it.
        {{"--list", "--", "-odd SUMS"}, Action::List, "-odd SUMS"},
        {{"--list"}, Action::Usage, std::nullopt},
        {{"--list", "a", "b"}, Action::Usage, std::nullopt},
        {{"--list", "--check", "SUMS"}, Action::Usage, std::nullopt},
        {{"--list", "--quiet", "SUMS"}, Action::Usage, std::nullopt},
        {{"--check", "--namespace"}, Action::Usage, std::nullopt},
        {{"--check", "--namespace", "", "SUMS"}, Action::Usage, std::nullopt},
        {{"--verify", "--namespace", "release", "f.iso"}, Action::Verify, "f.iso"},
    };
    for (const Case& c : cases) {
        const CommandLineRequest request = ParseArguments(c.arguments);
        EXPECT_EQ(request.action, c.action) << testing::PrintToString(c.arguments);
        if (c.action == Action::Run || c.action == Action::Verify || c.action == Action::List) {
            EXPECT_EQ(request.file, c.file) << testing::PrintToString(c.arguments);
        }
    }
    const auto verify = ParseArguments({"--verify", "--report", "out.html", "f.iso", "ABC"});
    EXPECT_EQ(verify.hash, "ABC");
    EXPECT_EQ(verify.report, "out.html");

    // --quiet stands before --check and --strict after two lists, so order must not matter. After
    // "--", "--status" is a third list, which is why check.status stays false below.
    const auto check = ParseArguments({"--quiet", "--check", "-w", "A.sums", "-", "--strict",
                                       "--ignore-missing", "--", "--status"});
    EXPECT_EQ(check.action, Action::Check);
    EXPECT_EQ(check.lists, (std::vector<std::string>{"A.sums", "-", "--status"}));
    EXPECT_TRUE(check.check.quiet && check.check.warn && check.check.strict &&
                check.check.run.ignoreMissing);
    EXPECT_FALSE(check.check.status);
}

// The option names a manual page's OPTIONS section gives, each ".TP" item's
// first line read for its \-\-long and \-s names.
std::set<std::string> ManualPageOptions(const std::string& page) {
    std::set<std::string> names;
    std::istringstream lines(page);
    std::string line;
    bool inOptions = false, itemStarts = false;
    while (std::getline(lines, line)) {
        // Any heading closes the section, and only the exact line ".SH OPTIONS" opens it; a
        // heading spelled otherwise would leave its options unread.
        if (line.starts_with(".SH")) {
            inOptions = line == ".SH OPTIONS";
            continue;
        }
        if (!inOptions)
            continue;
        if (line == ".TP") {
            itemStarts = true;
            continue;
        }
        if (!itemStarts)
            continue;
        // Cleared after one line, so that options mentioned in an item's description are not taken
        // for names of their own.
        itemStarts = false;
        // The \b keeps the short form from taking \-w out of \-warn. Hyphens inside a long name
        // must be escaped in the page too: \-\-ignore-missing would be read as --ignore.
        static const std::regex kName(R"(\\-\\-(?:[a-z]|\\-)*|\\-[a-z]\b)");
        for (std::sregex_iterator it(line.begin(), line.end(), kName), end; it != end; ++it) {
            std::string name = it->str();
            // Each pass turns one \- into a plain hyphen, so \-\-ignore\-missing becomes
            // --ignore-missing after three.
            for (std::size_t at; (at = name.find("\\-")) != std::string::npos;)
                name.replace(at, 2, "-");
            names.insert(name);
        }
    }
    return names;
}

// Parsing, the usage text and the manual page all come from, or are held
// to, the one table: an option added, removed or renamed in one place
// without the others fails here.
TEST(Options, TheTableTheUsageTextAndTheManualPageAgree) {
    std::set<std::string> table;
    std::FILE* usage = std::tmpfile();
    PrintUsage(usage);
    // The file starts empty, so the position after writing is the length of the text; the rewind
    // is then needed before the same stream can be read.
    std::string usageText(static_cast<std::size_t>(std::ftell(usage)), '\0');
    std::rewind(usage);
    usageText.resize(std::fread(usageText.data(), 1, usageText.size(), usage));
    std::fclose(usage);
    for (const OptionSpec& option : Options()) {
        for (const char* name : {option.name, option.shortName}) {
            if (name == nullptr)
                continue;
            table.insert(name);
            // The leading space stops -w from being found inside --warn.
            EXPECT_NE(usageText.find(std::string(" ") + name), std::string::npos) << name;
            // Every name the table gives is one the parser takes.
            const CommandLineRequest parsed = ParseArguments({name, "x"});
            // Only the error text is compared, because a known option may still be refused here:
            // --quiet with "x" lacks its --check.
            EXPECT_NE(parsed.error, std::string("unknown option ") + name);
        }
    }
    std::ifstream in(TAMSEL_MANUAL_PAGE);
    ASSERT_TRUE(in) << TAMSEL_MANUAL_PAGE;
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ManualPageOptions(page), table);

    // The reader itself: a page that gains an option no longer agrees.
    EXPECT_NE(ManualPageOptions(page + ".SH OPTIONS\n.TP\n.B \\-\\-frobnicate\n"), table);
    EXPECT_EQ(ManualPageOptions(".SH OPTIONS\n.TP\n.BR \\-w \", \" \\-\\-warn\n.SH EXIT\n"),
              (std::set<std::string>{"-w", "--warn"}));
}

} // namespace
} // namespace tamsel
