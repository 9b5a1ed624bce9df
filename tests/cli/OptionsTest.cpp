#include <gtest/gtest.h>

#include "cli/Options.h"

namespace tamsel {
namespace {

TEST(ParseArguments, FileOptionsAndVerify) {
    using Action = CommandLineRequest::Action;
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::optional<std::string> file;
    };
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
        {{"--verify", "f.iso"}, Action::Usage, std::nullopt},
        {{"--verify", "--", "-f.iso", "abc"}, Action::Verify, "-f.iso"},
        {{"--report", "r.html"}, Action::Usage, std::nullopt},
        {{"--verify", "--report", "", "f.iso", "abc"}, Action::Usage, std::nullopt},
        {{"--check"}, Action::Check, std::nullopt},
        {{"--check", "--verify", "f.iso", "abc"}, Action::Usage, std::nullopt},
        {{"--check", "--report", "r.txt", "SUMS"}, Action::Usage, std::nullopt},
        {{"--quiet", "f.iso"}, Action::Usage, std::nullopt}, // belongs to --check
        {{"--verify", "--strict", "f.iso", "abc"}, Action::Usage, std::nullopt},
    };
    for (const Case& c : cases) {
        const CommandLineRequest request = ParseArguments(c.arguments);
        EXPECT_EQ(request.action, c.action) << testing::PrintToString(c.arguments);
        if (c.action == Action::Run || c.action == Action::Verify) {
            EXPECT_EQ(request.file, c.file) << testing::PrintToString(c.arguments);
        }
    }
    const auto verify = ParseArguments({"--verify", "--report", "out.html", "f.iso", "ABC"});
    EXPECT_EQ(verify.hash, "ABC");
    EXPECT_EQ(verify.report, "out.html");

    const auto check = ParseArguments({"--quiet", "--check", "-w", "A.sums", "-", "--strict",
                                       "--ignore-missing", "--", "--status"});
    EXPECT_EQ(check.action, Action::Check);
    EXPECT_EQ(check.lists, (std::vector<std::string>{"A.sums", "-", "--status"}));
    EXPECT_TRUE(check.check.quiet && check.check.warn && check.check.strict &&
                check.check.run.ignoreMissing);
    EXPECT_FALSE(check.check.status);
}

} // namespace
} // namespace tamsel
