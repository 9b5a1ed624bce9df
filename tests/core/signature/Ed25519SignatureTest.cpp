// minisign and signify signatures made by the real tools, in a folder of the
// test's own: good ones, a list changed after signing, the signature of
// another list, another key, a changed trusted comment; and the framing read
// by hand, refused where it is anything else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/desktop/DesktopFiles.h"
#include "core/signature/Ed25519Signature.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

using namespace std::string_literals;

// Gives each test a folder with two lists and two key pairs for each tool. The helpers take names
// relative to that folder, and so do the commands that Shell runs.
class SignedLists : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before anything is made, so a machine without the tools skips the tests and does
        // not fail them.
        if (std::system(
                "command -v minisign >/dev/null && command -v signify-openbsd >/dev/null") != 0)
            GTEST_SKIP() << "minisign or signify-openbsd is not installed (scripts/test installs "
                            "both)";
        m_folder = test::TempDir();
        Put("SHA256SUMS", "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03  "
                          "hello.txt\n");
        Put("OTHER", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  empty\n");
        // The keys are made without a password (-W here, -n for signify), as a prompt would stop
        // the test.
        Shell("minisign -G -W -p a.pub -s a.sec && minisign -G -W -p b.pub -s b.sec");
        Shell("signify-openbsd -G -n -p sig-a.pub -s sig-a.sec -c 'release key'");
        Shell("signify-openbsd -G -n -p sig-b.pub -s sig-b.sec");
    }
    void Put(const std::string& name, const std::string& bytes) {
        test::WriteFileAt(m_folder / name, bytes);
    }
    std::string Read(const std::string& name) { return test::ReadFile(m_folder / name); }
    // A failed ASSERT leaves only this helper and not the test that called it, so the failed
    // command is added to the message to explain what fails later.
    void Shell(const std::string& command) {
        // The parentheses put a whole chain of commands under one redirection; without them only
        // the last command would be silenced.
        ASSERT_EQ(std::system(("cd "s + QuoteShellArgument(m_folder.string()) + " && (" + command +
                               ") >/dev/null 2>&1")
                                  .c_str()),
                  0)
            << command;
    }
    // When the key cannot be read, the test is marked as failed and gets an empty key, so it goes
    // on without reading an empty optional.
    Ed25519PublicKey Key(const std::string& name) {
        std::string error;
        const auto key = ReadPublicKey(Read(name), error);
        EXPECT_TRUE(key) << error;
        return key.value_or(Ed25519PublicKey{});
    }

    std::filesystem::path m_folder;
};

TEST_F(SignedLists, Minisign) {
    // Without -x, minisign writes the signature beside the list, as SHA256SUMS.minisig.
    Shell("minisign -S -s a.sec -m SHA256SUMS -t 'Tamsel 6.0 release'");
    Shell("minisign -S -s a.sec -m OTHER");
    Shell("minisign -S -l -s a.sec -m SHA256SUMS -x legacy.minisig"); // not prehashed
    std::string error;
    const auto signature = ReadMinisignSignature(Read("SHA256SUMS.minisig"), error);
    ASSERT_TRUE(signature) << error;
    EXPECT_TRUE(signature->prehashed);
    EXPECT_EQ(signature->trustedComment, "Tamsel 6.0 release");
    const std::string list = Read("SHA256SUMS");
    const Ed25519PublicKey a = Key("a.pub");
    // minisign writes the key id into the public key's comment, which checks KeyIdText against the
    // tool's own spelling.
    EXPECT_EQ("minisign public key " + KeyIdText(a.keyId), a.comment);

    EXPECT_EQ(VerifyMinisign(*signature, a, list), SignatureVerdict::Good);
    // A line changed after signing, and the signature of another list.
    std::string tampered = list;
    tampered[0] = tampered[0] == '0' ? '1' : '0';
    EXPECT_EQ(VerifyMinisign(*signature, a, tampered), SignatureVerdict::Bad);
    // This signature is by the same key, so the key id matches and only the check against the
    // list's bytes can refuse it.
    EXPECT_EQ(VerifyMinisign(*ReadMinisignSignature(Read("OTHER.minisig"), error), a, list),
              SignatureVerdict::Bad);
    // Another key, and a trusted comment changed after signing.
    EXPECT_EQ(VerifyMinisign(*signature, Key("b.pub"), list), SignatureVerdict::OtherKey);
    // The trusted comment has a signature of its own in the file. The list still matches here, so
    // Bad can only come from checking that second signature.
    MinisignSignature relabelled = *signature;
    relabelled.trustedComment = "Tamsel 9.9 release";
    EXPECT_EQ(VerifyMinisign(relabelled, a, list), SignatureVerdict::Bad);

    // The legacy form signs the list's bytes themselves and not a hash of them, so the verifier
    // has to choose by the prehashed flag.
    const auto legacy = ReadMinisignSignature(Read("legacy.minisig"), error);
    ASSERT_TRUE(legacy) << error;
    EXPECT_FALSE(legacy->prehashed);
    EXPECT_EQ(VerifyMinisign(*legacy, a, list), SignatureVerdict::Good);
    EXPECT_EQ(VerifyMinisign(*legacy, a, tampered), SignatureVerdict::Bad);
}

TEST_F(SignedLists, SignifyEmbeddedAndDetached) {
    Shell("signify-openbsd -S -e -s sig-a.sec -m SHA256SUMS -x SHA256.sig");
    Shell("signify-openbsd -S -s sig-a.sec -m SHA256SUMS -x detached.sig");
    const std::string list = Read("SHA256SUMS");
    const Ed25519PublicKey a = Key("sig-a.pub");
    // signify adds the words "public key" to the comment given with -c.
    EXPECT_EQ(a.comment, "release key public key");
    std::string error;

    const auto embedded = ReadSignifySignature(Read("SHA256.sig"), error);
    ASSERT_TRUE(embedded) << error;
    ASSERT_TRUE(embedded->embedded);
    EXPECT_EQ(*embedded->embedded, list);
    EXPECT_EQ(VerifySignify(*embedded, a, *embedded->embedded), SignatureVerdict::Good);
    // A line added to the embedded list after signing.
    Put("SHA256.sig", Read("SHA256.sig") + "0000  extra\n");
    // Everything after the signature line is the signed list, so the added line still reads well
    // and only the verification finds it.
    const auto grown = ReadSignifySignature(Read("SHA256.sig"), error);
    EXPECT_EQ(VerifySignify(*grown, a, *grown->embedded), SignatureVerdict::Bad);

    const auto detached = ReadSignifySignature(Read("detached.sig"), error);
    ASSERT_TRUE(detached) << error;
    // A detached signature carries no list, so the caller has to pass the bytes it wants checked.
    EXPECT_FALSE(detached->embedded);
    EXPECT_EQ(VerifySignify(*detached, a, list), SignatureVerdict::Good);
    // The key ids differ, which is reported as OtherKey: this says nothing against the list
    // itself.
    EXPECT_EQ(VerifySignify(*detached, Key("sig-b.pub"), list), SignatureVerdict::OtherKey);
}

// The framing, read by hand: anything but the tools' own form is refused,
// never half read.
TEST(SignatureFiles, HostileFramingIsRefused) {
    // The base line must be accepted, or the refusals below would prove nothing. Its 56 base64
    // characters stand for 42 bytes: two letters for the algorithm, 8 bytes of key id and 32 of
    // key.
    const std::string key =
        "untrusted comment: k\nRWQclORvjefu8p1FRHunLnAZbo7GsAY+RPDLV0AQiuGzZifzqu7wJzEI\n";
    std::string error;
    EXPECT_TRUE(ReadPublicKey(key, error));
    // Each text breaks one part of the form: the comment line, the length, the padding, the
    // algorithm letters or the alphabet.
    const std::string hostile[] = {
        "",
        "RWQclORvjefu8p1FRHunLnAZbo7GsAY+RPDLV0AQiuGzZifzqu7wJzEI\n", // no comment line
        "untrusted comment: k\n",                                     // no key
        "untrusted comment: k\nRWQclORvjefu8p1FRHunLnAZbo7GsAY+RPDLV0AQiuGzZifzqu7wJzE\n", // short
        "untrusted comment: k\nRWQclORvjefu8p1FRHunLnAZbo7GsAY+RPDLV0AQiuGzZifzqu7wJzEI=\n",
        "untrusted comment: k\nSWQclORvjefu8p1FRHunLnAZbo7GsAY+RPDLV0AQiuGzZifzqu7wJzEI\n", // not
                                                                                            // "Ed"
        "untrusted comment: k\nRWQclORvjefu8p1FRHunLnAZbo7GsAY+RPDLV0AQiuGzZifzqu7w JzEI\n",
        "comment: k\nRWQclORvjefu8p1FRHunLnAZbo7GsAY+RPDLV0AQiuGzZifzqu7wJzEI\n",
    };
    // Each text goes to all three readers, since keys and signatures share the same frame of a
    // comment line and a base64 line.
    for (const std::string& text : hostile) {
        EXPECT_FALSE(ReadPublicKey(text, error)) << text;
        EXPECT_FALSE(ReadMinisignSignature(text, error)) << text;
        EXPECT_FALSE(ReadSignifySignature(text, error)) << text;
    }
    // A minisign signature without its trusted comment, or with a global
    // signature of the wrong length.
    const std::string line2 =
        "RUQclORvjefu8v+fiw+41WXWOqdRuUXCBeenLEd17OYyCpwgclTLyw6qjwKJdLHFrrXvUpTecr"
        "sGsKcBDRgwtY/4cidFJ++8ewA=";
    EXPECT_FALSE(ReadMinisignSignature("untrusted comment: s\n" + line2 + "\n", error));
    // AAAA is valid base64 but gives 3 bytes, where an Ed25519 signature has 64.
    EXPECT_FALSE(ReadMinisignSignature(
        "untrusted comment: s\n" + line2 + "\ntrusted comment: t\nAAAA\n", error));
}

TEST(DecodeBase64, StrictRfc4648) {
    EXPECT_EQ(DecodeBase64("aGVsbG8="), "hello");
    EXPECT_EQ(DecodeBase64("aGVsbA=="), "hell");
    EXPECT_EQ(DecodeBase64("aGVs"), "hel");
    // Refused are an empty text, a length that is no multiple of four, padding in the wrong place
    // and bytes outside the alphabet. In aGVsbG9= the 9 has the value 61, whose last bit belongs
    // to no byte and must be 0; the 8 in aGVsbG8= is 60 and fits.
    for (const char* bad :
         {"", "aGV", "aGVsbG8", "aGVsbG9=", "aG=s", "a===", "aGVs\n", "aGVsbG\x80="})
        EXPECT_FALSE(DecodeBase64(bad)) << bad;
}

} // namespace
} // namespace tamsel
