#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/TestEnvironment.h"
#include "verify/HeadlessVerify.h"
#include "verify/VerifyRules.h"

namespace tamsel {
namespace {

const std::string kHelloMd5 = "b1946ac92492d2347c6235b4d2611184"; // md5sum of "hello\n"
const std::string kHelloSha1 = "f572d396fae9206628714fb2ce00f72e94f2258f";

TEST(CheckVerifyInputs, FirstFailingCheckWins) {
    const auto file = test::WriteFile("setup.zip", "hello\n").string();
    const auto folder = test::TempDir();
    const auto fifo = (folder / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path, hash;
        InputProblem problem;
    };
    const Case cases[] = {
        {"", kHelloMd5, InputProblem::PathTooShort},
        {"C:", kHelloMd5, InputProblem::PathTooShort},
        {"", "", InputProblem::PathTooShort}, // both wrong: the path's message only
        {"<Drag & Drop your downloaded file here>", kHelloMd5, InputProblem::FileMissing},
        {folder.string(), kHelloMd5, InputProblem::FileMissing},
        {file + "\n", kHelloMd5, InputProblem::FileMissing}, // the path is not trimmed
        {fifo, kHelloMd5, InputProblem::NotAFile},
        {"/dev/zero", kHelloMd5, InputProblem::NotAFile},
        {file, " \t\r\n ", InputProblem::HashEmpty},
        {file, "<Enter MD5 or SHA1 or SHA256 hash for the above download file>",
         InputProblem::HashLength},
        {file, std::string(33, 'a'), InputProblem::HashLength},
        {file, "  " + kHelloSha1 + "\r\n", InputProblem::None},
        {file, std::string(64, 'z'), InputProblem::None}, // not tested for hex digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckVerifyInputs(c.path, c.hash).problem, c.problem)
            << c.path << " | " << c.hash;

    const InputCheck sha1 = CheckVerifyInputs(file, "  " + kHelloSha1 + "\r\n");
    EXPECT_EQ(sha1.method, HashMethod::SHA1);
    EXPECT_EQ(sha1.originalHash, kHelloSha1);
}

TEST(CheckVerifyInputs, MessagesAreTheProgramsOwn) {
    EXPECT_STREQ(MessageFor(InputProblem::PathTooShort),
                 "Please enter the full path for the download file");
    EXPECT_STREQ(MessageFor(InputProblem::FileMissing),
                 "Download file you have specified does not exist.\n\nMake sure that file exists "
                 "and you have entered full path of the file.");
    EXPECT_STREQ(MessageFor(InputProblem::HashEmpty),
                 "Please enter the valid MD5/SHA1/SHA256 hash for the above download file.");
    EXPECT_STREQ(MessageFor(InputProblem::HashLength),
                 "Input hash text is Invalid. Please enter the valid MD5/SHA1/SHA256 hash for "
                 "the above download file.");
}

TEST(FileLabel, BlankAndTheNameAfterTheLastSeparator) {
    EXPECT_EQ(FileLabel("/home/ann/Downloads/setup file.zip"), " setup file.zip");
    EXPECT_EQ(FileLabel("relative.iso"), " relative.iso");
    EXPECT_EQ(FileLabel("/trailing/"), " ");
}

TEST(JudgeRun, VerdictTextColourAndFlag) {
    const Verdict same = JudgeRun(DigestStatus::Ok, "abcdef", "ABCDEF");
    EXPECT_STREQ(same.text, "Successful => Both Hashes are Identical");
    EXPECT_EQ(same.color, 0x006600u);
    EXPECT_TRUE(same.succeeded);
    const Verdict other = JudgeRun(DigestStatus::Ok, "abcdef", "abcdee");
    EXPECT_STREQ(other.text, "Failed => Original and Generated Hashes are Different");
    EXPECT_EQ(other.color, 0x0000FFu);
    EXPECT_FALSE(other.succeeded);
    for (DigestStatus status :
         {DigestStatus::OpenFailed, DigestStatus::ReadFailed, DigestStatus::ProviderFailed}) {
        const Verdict unread = JudgeRun(status, "", "");
        EXPECT_STREQ(unread.text, "Failed => The download file could not be read");
        EXPECT_EQ(unread.color, 0x0000FFu);
        EXPECT_FALSE(unread.succeeded);
        EXPECT_FALSE(unread.fileRead);
    }
}

struct Captured {
    int code;
    std::string out, err;
};

Captured Headless(const std::string& path, const std::string& hash) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int code = RunHeadlessVerify(path, hash, {}, {out, err, false});
    auto read = [](std::FILE* file) {
        std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
        std::rewind(file);
        text.resize(std::fread(text.data(), 1, text.size(), file));
        std::fclose(file);
        return text;
    };
    return {code, read(out), read(err)};
}

TEST(HeadlessVerify, PrintsTheFiveLinesAndExitsByTheVerdict) {
    const auto file = test::WriteFile("hello.txt", "hello\n").string();
    const Captured match = Headless(file, " " + std::string("B1946AC92492D2347C6235B4D2611184"));
    EXPECT_EQ(match.code, 0);
    EXPECT_EQ(match.out, "File name:  hello.txt\n"
                         "Hash Method:  MD5\n"
                         "Original Hash: B1946AC92492D2347C6235B4D2611184\n"
                         "Generated Hash: b1946ac92492d2347c6235b4d2611184\n"
                         "Result: Successful => Both Hashes are Identical\n");
    EXPECT_EQ(match.err, "");

    const Captured mismatch = Headless(file, std::string(40, '0'));
    EXPECT_EQ(mismatch.code, 1);
    EXPECT_NE(mismatch.out.find("Generated Hash: " + kHelloSha1 + "\n"), std::string::npos);
    EXPECT_NE(mismatch.out.find("Result: Failed => Original and Generated Hashes are Different"),
              std::string::npos);

    const Captured unreadable = Headless("/proc/self/mem", kHelloMd5);
    EXPECT_EQ(unreadable.code, 2);
    EXPECT_NE(unreadable.out.find("Generated Hash: \nResult: Failed => The download file could "
                                  "not be read\n"),
              std::string::npos);

    const Captured refused = Headless(file, "   ");
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "Please enter the valid MD5/SHA1/SHA256 hash for the above download file.\n");
}

} // namespace
} // namespace tamsel
