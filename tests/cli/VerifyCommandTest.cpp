/*
 * Runs the headless verify and compare commands on small files in a temporary folder and holds
 * them to their text and exit status. The verify cases call RunVerifyCommand directly with two
 * temporary streams, under the SHA-256 backend the test parameter picks. The compare cases go
 * through RunTerminal, so the reading of the arguments is tested as well. Both commands share one
 * scheme of statuses: 0 for a match, 1 for a difference, 2 when no verdict could be reached.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/TerminalRun.h"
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

// A call that leaves out the backend runs on the one active at that moment, because the default
// argument is evaluated anew at the call.
Captured Headless(const std::string& path, const std::string& hash,
                  Sha256Backend backend = Sha256ActiveBackend()) {
    // This has to be a named object: a nameless temporary would be destroyed at the end of its own
    // statement, before the command runs.
    const test::UsingSha256Backend using_(backend);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int code = RunVerifyCommand(path, hash, {}, {out, err, false});
    // The stream still stands where the command stopped writing, so ftell gives the length, and it
    // must be asked before rewind sets it to 0. The stream is closed here, so it can be read just
    // once.
    auto read = [](std::FILE* file) {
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

// The caller names no algorithm; the number of digits chooses it. 32 give MD5, 40 SHA-1, 64
// SHA-256 and 128 SHA-512.
TEST_P(VerifyCommand, PrintsTheFiveLinesAndExitsByTheVerdict) {
    const auto file = test::WriteFile("hello.txt", "hello\n").string();
    // The hash is given with a blank in front and in upper case. The report drops the blank but
    // keeps the case as typed, while the generated hash is in lower case, so the verdict has to
    // come from a comparison that ignores case.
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
    // 128 times 'f' is a well-formed hash that is not this file's: the status is 1, not 2, and the
    // file's real digest is still printed.
    const Captured sha512Mismatch = Headless(file, std::string(128, 'f'), GetParam());
    EXPECT_EQ(sha512Mismatch.code, 1);
    EXPECT_NE(sha512Mismatch.out.find("Generated Hash: " + sha512 + "\n"), std::string::npos);

    const Captured mismatch = Headless(file, std::string(40, '0'), GetParam());
    EXPECT_EQ(mismatch.code, 1);
    EXPECT_NE(mismatch.out.find("Generated Hash: " + kHelloSha1 + "\n"), std::string::npos);
    EXPECT_NE(mismatch.out.find("Result: Failed => Original and Generated Hashes are Different"),
              std::string::npos);

#if !defined(_WIN32)
    // On Linux this file can be opened, but a read at its start fails, so the error comes while
    // the bytes are read and not at the open. The report still goes to standard output, with an
    // empty digest, and the status is 2.
    const Captured unreadable = Headless("/proc/self/mem", kHelloMd5);
    EXPECT_EQ(unreadable.code, 2);
    EXPECT_NE(unreadable.out.find("Generated Hash: \nResult: Failed => The download file could "
                                  "not be read\n"),
              std::string::npos);
#endif

    // Blanks alone count as no hash. The command refuses before it prints any of the report, so
    // standard output stays empty.
    const Captured refused = Headless(file, "   ");
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "Please enter the valid MD5/SHA1/SHA256 hash for the above download file.\n");

    // A fixed digest holds the backends to a known value, not merely to agreement with one
    // another.
    const std::string helloSha256 =
        "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";
    const Captured sha256 = Headless(file, helloSha256, GetParam());
    EXPECT_EQ(sha256.code, 0);
    EXPECT_NE(sha256.out.find("Generated Hash: " + helloSha256 + "\n"), std::string::npos);
    const Captured sha256Mismatch = Headless(file, std::string(64, 'f'), GetParam());
    EXPECT_EQ(sha256Mismatch.code, 1);
}

// A TEST_P body runs through an instantiation: this makes one test for each value
// AvailableBackends() yields, and BackendName supplies the ending of its name.
INSTANTIATE_TEST_SUITE_P(Sha256, VerifyCommand, test::AvailableBackends(), test::BackendName);

// "tamsel --compare A B": both digests and the verdict, the exit status by
// it; files of different sizes are told apart unread (the digest lines
// give their sizes); a missing or unreadable file is status 2.
TEST(CompareCommand, SameDifferentAndUnreadable) {
    const std::filesystem::path folder = test::TempDir();
    test::WriteFileAt(folder / "a", "hello\n");
    test::WriteFileAt(folder / "same", "hello\n");
    // Same size as "a", 6 bytes, and one letter apart, so the size cannot decide and both files
    // have to be hashed.
    test::WriteFileAt(folder / "other", "hellO\n");
    {
        std::FILE* huge = std::fopen((folder / "huge").string().c_str(), "wb");
        ASSERT_NE(huge, nullptr);
        std::fclose(huge);
        // The file is created empty and then stretched to 1 << 20 = 1048576 bytes, the number the
        // "huge" case expects in its second hash line.
        std::filesystem::resize_file(folder / "huge", std::uintmax_t{1} << 20);
    }
    const std::string a = (folder / "a").string();
    const std::string helloSha256 =
        "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";
    const struct {
        const char* other;
        int code;
        std::string firstHash, secondHash, result;
    } cases[] = {
        {"same", 0, helloSha256, helloSha256, "Successful => Both Files are Identical"},
        {"other", 1, helloSha256,
         "0655937a5582c55b9ac610ed7ce474ed9be0a0fbefe9afcba31b36040be5530b",
         "Failed => The Two Files are Different"},
        {"huge", 1, "not read: 6 bytes", "not read: 1048576 bytes",
         "Failed => The Two Files are Different"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other);
        const std::string other = (folder / c.other).string();
        const test::TerminalRun run = test::RunTerminal({"--compare", a, other});
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.out, "First File: " + a + "\nSecond File: " + other +
                               "\nHash Method:  SHA256\nFirst Hash: " + c.firstHash +
                               "\nSecond Hash: " + c.secondHash + "\nResult: " + c.result + "\n");
        EXPECT_EQ(run.err, "");
    }
    // The first list spells out its type so that the element type of the range can be deduced; the
    // bare braces after it convert to that type.
    for (const std::vector<std::string>& refused :
         {std::vector<std::string>{"--compare", a, (folder / "missing").string()},
          {"--compare", a, folder.string()},
          {"--compare", (folder / "missing").string(), a}}) {
        const test::TerminalRun run = test::RunTerminal(refused);
        EXPECT_EQ(run.code, 2) << refused[2];
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "");
    }
    EXPECT_EQ(test::RunTerminal({"--compare", a}).code, 2);
    // A file compared with itself would give 0, so the 2 here comes from the extra argument.
    EXPECT_EQ(test::RunTerminal({"--compare", a, a, "--quiet"}).code, 2);
}

} // namespace
} // namespace tamsel
