// "tamsel --sign" and "--create --sign" with the real signing tools, in
// homes of the test's own: each signature is checked by the tool itself and
// by "tamsel --check --key".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/TerminalRun.h"
#include "core/process/Process.h"
#include "core/verify/ListSigning.h"
#include "support/SigningBench.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

namespace fs = std::filesystem;

class SignCommand : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::SigningBench::ToolsInstalled() ||
            std::system("command -v ssh-keygen >/dev/null") != 0)
            GTEST_SKIP() << "gpg, minisign, signify-openbsd or ssh-keygen is not installed";
        test::IsolateHome();
        m_bench.emplace();
        test::WriteFileAt(m_bench->Folder() / "image.iso", "an image\n");
        ASSERT_EQ(test::RunTerminal(
                      {"--create", "-o", m_bench->At("SHA256SUMS"), m_bench->At("image.iso")})
                      .code,
                  0);
        // Keys without a passphrase: the tools would ask on the terminal.
        ASSERT_TRUE(m_bench->Shell("", "minisign -G -W -p mini.pub -s mini.key >/dev/null 2>&1 && "
                                       "signify-openbsd -G -n -p sf.pub -s sf.sec && "
                                       "env -u SSH_AUTH_SOCK ssh-keygen -q -N '' -t ed25519 -f "
                                       "ssh-key && env -u SSH_AUTH_SOCK ssh-keygen -q -N '' -t "
                                       "ed25519 -f other"));
        ASSERT_TRUE(m_bench->MakeOpenPgpKey("user", "Publisher <pub@example.org>", "pgp.asc"));
    }

    std::optional<test::SigningBench> m_bench;
};

TEST_F(SignCommand, EachToolSignsAndTheSignatureChecksBack) {
    const struct {
        std::string kind;
        const char* signature;
        const char* peerCheck;
        const char* publicKey;
    } cases[] = {
        {"minisign:" + m_bench->At("mini.key"), "SHA256SUMS.minisig",
         "minisign -V -q -p mini.pub -m SHA256SUMS", "mini.pub"},
        {"signify:" + m_bench->At("sf.sec"), "SHA256SUMS.sig",
         "signify-openbsd -V -q -p sf.pub -m SHA256SUMS", "sf.pub"},
        {"ssh:" + m_bench->At("ssh-key"), "SHA256SUMS.sig",
         "ssh-keygen -Y check-novalidate -n file -f ssh-key.pub -s SHA256SUMS.sig < SHA256SUMS",
         "ssh-key.pub"},
        {"openpgp", "SHA256SUMS.asc", "gpg --batch --verify SHA256SUMS.asc SHA256SUMS", "pgp.asc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        for (const char* old : {"SHA256SUMS.minisig", "SHA256SUMS.sig", "SHA256SUMS.asc"})
            fs::remove(m_bench->Folder() / old);
        const test::TerminalRun run =
            test::RunTerminal({"--sign", c.kind, m_bench->At("SHA256SUMS")});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_NE(run.err.find("is signed: " + m_bench->At(c.signature) + " (good "),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(m_bench->Shell("", std::string(c.peerCheck) + " >/dev/null 2>&1"))
            << c.peerCheck;
        const test::TerminalRun checked = test::RunTerminal(
            {"--check", "--key", m_bench->At(c.publicKey), m_bench->At("SHA256SUMS")});
        EXPECT_EQ(checked.code, 0) << checked.out << checked.err;
        EXPECT_EQ(checked.out, "image.iso: OK\n");
    }

    // The user's secret keys as the window offers them: gpg's own listing.
    const std::vector<GpgSecretKey> keys =
        GpgSecretKeys(RunProgram("gpg", {"--list-secret-keys", "--with-colons"}).output);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].userId, "Publisher <pub@example.org>");
    EXPECT_EQ(keys[0].fingerprint.size(), 40u);
    EXPECT_EQ(SignatureCreatedBy("[GNUPG:] KEY_CONSIDERED X 0\n[GNUPG:] SIG_CREATED D 22 8 00 "
                                 "1700000000 " +
                                 keys[0].fingerprint + "\n"),
              keys[0].fingerprint);

    // Made and signed in one go.
    const test::TerminalRun made =
        test::RunTerminal({"--create", "-o", m_bench->At("SUMS"), "--sign",
                           "minisign:" + m_bench->At("mini.key"), m_bench->At("image.iso")});
    EXPECT_EQ(made.code, 0) << made.err;
    EXPECT_TRUE(fs::exists(m_bench->Folder() / "SUMS.minisig"));
}

// A tool that does not sign, or a signature that does not check back with
// the key's public half, leaves no signature: an earlier one stays.
TEST_F(SignCommand, AFailedSigningLeavesTheEarlierSignature) {
    test::WriteFileAt(m_bench->Folder() / "SHA256SUMS.sig", "an earlier signature\n");
    test::TerminalRun run = test::RunTerminal(
        {"--sign", "ssh:" + m_bench->At("missing-key"), m_bench->At("SHA256SUMS")});
    EXPECT_EQ(run.code, 1);
    // Its public half is looked for before the tool asks for a passphrase.
    EXPECT_NE(run.err.find("missing-key.pub cannot be read"), std::string::npos) << run.err;
    // The key's .pub is another key's: what minisign signed cannot be
    // checked back.
    test::WriteFileAt(m_bench->Folder() / "SHA256SUMS.minisig", "an earlier signature\n");
    ASSERT_TRUE(m_bench->Shell("", "minisign -G -W -p mini.pub -s other.key -f >/dev/null 2>&1"));
    run = test::RunTerminal(
        {"--sign", "minisign:" + m_bench->At("mini.key"), m_bench->At("SHA256SUMS")});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("does not check back good"), std::string::npos) << run.err;
    EXPECT_EQ(test::ReadFile(m_bench->Folder() / "SHA256SUMS.minisig"), "an earlier signature\n");
    // A list made and signed in one go is written only with its signature:
    // a failed signing leaves the earlier list.
    const std::string before = test::ReadFile(m_bench->Folder() / "SHA256SUMS");
    test::WriteFileAt(m_bench->Folder() / "other.iso", "another image\n");
    run = test::RunTerminal({"--create", "-o", m_bench->At("SHA256SUMS"), "--sign",
                             "minisign:" + m_bench->At("mini.key"), m_bench->At("image.iso"),
                             m_bench->At("other.iso")});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(test::ReadFile(m_bench->Folder() / "SHA256SUMS"), before);
    EXPECT_EQ(test::ReadFile(m_bench->Folder() / "SHA256SUMS.sig"), "an earlier signature\n");

    for (const std::vector<std::string>& wrong : {
             std::vector<std::string>{"--sign", "pgp", m_bench->At("SHA256SUMS")},
             {"--sign", "ssh", m_bench->At("SHA256SUMS")},
             {"--sign", "openpgp"},
             {"--create", "--sign", "openpgp", m_bench->At("image.iso")},
         }) {
        EXPECT_EQ(test::RunTerminal(wrong).code, 2) << wrong[1];
    }
}

// A signature vouches for files only through digests: a signed list's
// CRC-32 or XXH lines, which anyone can match with another file, fail; such
// a list is not made to be signed.
TEST_F(SignCommand, ASignatureNeverVouchesThroughAChecksum) {
    const std::string list = m_bench->At("CRC32SUMS");
    ASSERT_EQ(
        test::RunTerminal({"--create", "-a", "crc32", "-o", list, m_bench->At("image.iso")}).code,
        0);
    EXPECT_EQ(test::RunTerminal({"--create", "-a", "xxh128", "-o", list, "--sign",
                                 "minisign:" + m_bench->At("mini.key"), m_bench->At("image.iso")})
                  .code,
              2);
    const test::TerminalRun refused =
        test::RunTerminal({"--sign", "minisign:" + m_bench->At("mini.key"), list});
    EXPECT_NE(refused.code, 0);
    EXPECT_NE(refused.err.find("holds CRC32 lines"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(list + ".minisig"));
    // Signed all the same, by the tool itself.
    ASSERT_TRUE(m_bench->Shell("", "minisign -S -s mini.key -m CRC32SUMS </dev/null"));
    const test::TerminalRun checked =
        test::RunTerminal({"--check", "--key", m_bench->At("mini.pub"), list});
    EXPECT_EQ(checked.code, 1);
    EXPECT_EQ(checked.out, "image.iso: FAILED\n");
    EXPECT_NE(checked.err.find("cannot vouch for a file through a CRC32 checksum"),
              std::string::npos)
        << checked.err;
    // Unsigned, the same list checks as the checksum tools check it.
    fs::remove(m_bench->Folder() / "CRC32SUMS.minisig");
    EXPECT_EQ(test::RunTerminal({"--check", list}).out, "image.iso: OK\n");
}

// A list is read for such lines as any tool may read it, whatever its name
// says: SFV lines under another name, GNU CRC-32 lines in an SFV list, a
// byte-order mark first.
TEST(ChecksumAnyoneCanMatch, WhateverTheListsNameSays) {
    const std::string sha256(64, 'a');
    const struct {
        const char* list;
        std::string text;
        std::optional<Algorithm> weak;
    } cases[] = {
        {"SHA256SUMS", sha256 + "  a.iso\n", std::nullopt},
        {"SHA256SUMS", sha256 + "  backup 20240101\n", std::nullopt}, // no SFV line
        {"MD5SUMS", std::string(32, 'b') + "  a.iso\n", std::nullopt},
        {"crc-as.txt", "a.iso BB0B617F\n", Algorithm::CRC32},
        {"crc-as.sfv", "bb0b617f  a.iso\n", Algorithm::CRC32},
        {"s15.txt",
         "\xEF\xBB\xBF"
         "CRC32 (a) = bb0b617f\n",
         Algorithm::CRC32},
        {"SHA256SUMS", sha256 + "  a.iso\n" + std::string(16, 'c') + "  b.iso\n",
         Algorithm::XXHASH64},
        {"list.txt", "XXH128 (a.iso) = " + std::string(32, 'd') + "\n", Algorithm::XXHASH128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChecksumAnyoneCanMatch(c.text, c.list), c.weak) << c.list << ": " << c.text;
}

} // namespace
} // namespace tamsel
