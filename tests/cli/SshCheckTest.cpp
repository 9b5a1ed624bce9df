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

// A download signed itself (FILE.sig beside it, as GrapheneOS signs its
// images): hashed as the signature says only once its key counts.
TEST(SshCheck, ADownloadsOwnSignatureDecidesItsVerdict) {
    if (std::system("command -v ssh-keygen >/dev/null") != 0)
        GTEST_SKIP() << "ssh-keygen is not installed";
    const auto folder = test::TempDir() / "ssh-file";
    std::filesystem::create_directories(folder);
    test::WriteFileAt(folder / "factory.zip", std::string(300000, 'z'));
    const std::string made = "cd " + test::ShellQuoted(folder.string()) +
                             " && env -u SSH_AUTH_SOCK sh -c 'ssh-keygen -q -N \"\" -t ecdsa -f k "
                             "&& ssh-keygen -q -Y sign -n file -f k factory.zip && "
                             "sha512sum factory.zip > digest' >/dev/null 2>&1";
    ASSERT_EQ(std::system(made.c_str()), 0);
    const std::string file = (folder / "factory.zip").string();
    const std::string key = (folder / "k.pub").string();
    const std::string digest = test::ReadFile(folder / "digest").substr(0, 128);

    test::TerminalRun ran = test::RunTerminal({"--verify", "--key", key, file});
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_NE(ran.out.find("Generated Hash: " + digest + "\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("Result: good SSH signature by key SHA256:"), std::string::npos);

    // Unknown key: nothing is hashed, and nothing is good.
    ran = test::RunTerminal({"--verify", file});
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.out.find("Generated Hash"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("its public key is unknown"), std::string::npos) << ran.out;

    ran = test::RunTerminal(
        {"--verify", "--key", key, "--report", (folder / "r.txt").string(), file});
    EXPECT_EQ(ran.code, 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "r.txt"));

    // As GrapheneOS publishes its key: an allowed signers line, the
    // principal asked for as ssh-keygen -Y verify -I asks.
    const std::string allowed = (folder / "allowed_signers").string();
    const std::string pub = test::ReadFile(key);
    test::WriteFileAt(allowed, "contact@example.org " + pub.substr(0, pub.rfind(' ')) + "\n");
    ran = test::RunTerminal(
        {"--verify", "--key", allowed, "--principal", "contact@example.org", file});
    EXPECT_EQ(ran.code, 0) << ran.out;
    EXPECT_NE(ran.out.find("Result: good SSH signature by contact@example.org, key SHA256:"),
              std::string::npos)
        << ran.out;
    ran = test::RunTerminal({"--verify", "--key", allowed, "--principal", "eve@example.org", file});
    EXPECT_EQ(ran.code, 1);
    EXPECT_NE(ran.out.find("does not let this key sign as \"eve@example.org\""), std::string::npos)
        << ran.out;
    EXPECT_EQ(ran.out.find("Generated Hash"), std::string::npos) << "hashed though refused";

    test::WriteFileAt(folder / "factory.zip", std::string(300000, 'y'));
    ran = test::RunTerminal({"--verify", "--key", key, file});
    EXPECT_EQ(ran.code, 1);
    EXPECT_NE(ran.out.find("the file is not what was signed"), std::string::npos) << ran.out;
}

} // namespace
} // namespace tamsel
