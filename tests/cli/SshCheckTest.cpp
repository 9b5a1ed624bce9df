// SSH-signed checksum lists from the terminal, signed by the real ssh-keygen:
// the namespace the publisher used must be the one asked for, and an
// allowed signers file given with --key serves --verify's lists too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/TerminalRun.h"
#include "support/SigningBench.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

TEST(SshCheck, TheNamespaceAndTheKeyBind) {
    if (std::system("command -v ssh-keygen >/dev/null") != 0)
        GTEST_SKIP() << "ssh-keygen is not installed";
    const auto folder = test::TempDir() / "ssh-check";
    std::filesystem::create_directories(folder);
    test::WriteFileAt(folder / "image.zip", "an image\n");
    const std::string made =
        "cd " + test::ShellQuoted(folder.string()) +
        " && env -u SSH_AUTH_SOCK sh -c 'sha256sum image.zip > SHA256SUMS && "
        "ssh-keygen -q -N \"\" -t ed25519 -C release -f k && "
        "ssh-keygen -q -Y sign -n release -f k SHA256SUMS && "
        "echo \"builds@example.org $(cut -d\" \" -f1,2 k.pub)\" > allowed' >/dev/null 2>&1";
    ASSERT_EQ(std::system(made.c_str()), 0);
    const std::string list = (folder / "SHA256SUMS").string();
    const std::string key = (folder / "k.pub").string();

    test::TerminalRun ran = test::RunTerminal({"--check", "--key", key, list});
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_NE(ran.err.find("BAD SSH signature by key SHA256:"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("it was made for \"release\", not for \"file\""), std::string::npos);

    ran = test::RunTerminal({"--check", "--namespace", "release", "--key", key, list});
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(ran.out, "image.zip: OK\n");

    ran = test::RunTerminal({"--verify", "--namespace", "release", "--key",
                             (folder / "allowed").string(), (folder / "image.zip").string()});
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_NE(ran.err.find("good SSH signature by builds@example.org, key SHA256:"),
              std::string::npos)
        << ran.err;
}

} // namespace
} // namespace tamsel
