/*
 * Runs the verify command with temporary files in place of the terminal and checks both the exit
 * status and the text left on each stream. Status 0 stands for a match, 1 for a mismatch, and 2
 * for a file that can't be read or a hash that is refused. The length of the hash chooses the
 * algorithm, so the cases pass strings of 32, 40, 64 and 128 digits over one small file. The suite
 * is repeated for the SHA-256 backends that the support code lists as available.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/VerifyCommand.h"
#include "support/Backends.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

const std::string kHelloMd5 = "b1946ac92492d2347c6235b4d2611184"; // "hello\n"
const std::string kHelloSha1 = "f572d396fae9206628714fb2ce00f72e94f2258f";

struct Captured {
    int code;
    std::string out, err;
};

Captured Headless(const std::string& path, const std::string& hash,
                  Sha256Backend backend = Sha256ActiveBackend()) {
    // Holds for this scope only, so the backend chosen for one call doesn't carry over into the
    // next.
    const test::UsingSha256Backend using_(backend);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int code = RunVerifyCommand(path, hash, {}, {out, err, false});
    auto read = [](std::FILE* file) {
        // The command has only written to the stream, so its position is the number of bytes
        // written; the size must be taken before the rewind sets it back to 0.
        std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
        std::rewind(file);
        text.resize(std::fread(text.data(), 1, text.size(), file));
        std::fclose(file);
        return text;
    };
    return {code, read(out), read(err)};
}

// "tamsel --verify" runs once on each SHA-256 backend.
class VerifyCommand : public ::testing::TestWithParam<Sha256Backend> {};

TEST_P(VerifyCommand, PrintsTheFiveLinesAndExitsByTheVerdict) {
    const auto file = test::WriteFile("hello.txt", "hello\n").string();
    // The leading blank must be gone from the printed hash while its capitals stay; the comparison
    // itself ignores case.
    const Captured match =
        Headless(file, std::string(" B1946AC92492D2347C6235B4D2611184"), GetParam());
    EXPECT_EQ(match.code, 0);
    EXPECT_EQ(match.out, "File name:  hello.txt\n"
                         "Hash Method:  MD5\n"
                         "Original Hash: B1946AC92492D2347C6235B4D2611184\n"
                         "Generated Hash: b1946ac92492d2347c6235b4d2611184\n"
                         "Result: Successful => Both Hashes are Identical\n");
    EXPECT_EQ(match.err, "");

    // SHA-512, as the three older kinds.
    const std::string sha512 = "e7c22b994c59d9cf2b48e549b1e24666636045930d3da7c1acb299d1c3b7f931"
                               "f94aae41edda2c2b207a36e10f8bcb8d45223e54878f5b316e7ce3b6bc019629";
    const Captured sha512Match = Headless(file, sha512, GetParam());
    EXPECT_EQ(sha512Match.code, 0);
    EXPECT_NE(sha512Match.out.find("Hash Method:  SHA512\n"), std::string::npos);
    // 128 digits still select SHA-512, so this is a mismatch and not a refused hash.
    const Captured sha512Mismatch = Headless(file, std::string(128, 'f'), GetParam());
    EXPECT_EQ(sha512Mismatch.code, 1);
    EXPECT_NE(sha512Mismatch.out.find("Generated Hash: " + sha512 + "\n"), std::string::npos);

    // 40 zeros are a well-formed SHA-1 hash, so the file is hashed and the true digest is printed
    // beside the failure.
    const Captured mismatch = Headless(file, std::string(40, '0'), GetParam());
    EXPECT_EQ(mismatch.code, 1);
    EXPECT_NE(mismatch.out.find("Generated Hash: " + kHelloSha1 + "\n"), std::string::npos);
    EXPECT_NE(mismatch.out.find("Result: Failed => Original and Generated Hashes are Different"),
              std::string::npos);

#if !defined(_WIN32)
    // Linux lets a process open this file, but reading at address 0 fails, which gives a read
    // error after a successful open.
    const Captured unreadable = Headless("/proc/self/mem", kHelloMd5);
    EXPECT_EQ(unreadable.code, 2);
    EXPECT_NE(unreadable.out.find("Generated Hash: \nResult: Failed => The download file could "
                                  "not be read\n"),
              std::string::npos);
#endif

    // Blanks alone leave no hash to compare: the message goes to standard error, and standard
    // output stays empty for a script that reads it.
    const Captured refused = Headless(file, "   ");
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "Please enter the valid MD5/SHA1/SHA256 hash for the above download file.\n");

    const std::string helloSha256 =
        "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";
    const Captured sha256 = Headless(file, helloSha256, GetParam());
    EXPECT_EQ(sha256.code, 0);
    EXPECT_NE(sha256.out.find("Generated Hash: " + helloSha256 + "\n"), std::string::npos);
    const Captured sha256Mismatch = Headless(file, std::string(64, 'f'), GetParam());
    EXPECT_EQ(sha256Mismatch.code, 1);
}

INSTANTIATE_TEST_SUITE_P(Sha256, VerifyCommand, test::AvailableBackends(), test::BackendName);

} // namespace
} // namespace tamsel
