#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <vector>

#include "core/verify/VerifySession.h"
#include "support/Backends.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

const std::string kHelloMd5 = "b1946ac92492d2347c6235b4d2611184"; // md5sum of "hello\n"
const std::string kHelloSha1 = "f572d396fae9206628714fb2ce00f72e94f2258f";

TEST(CheckVerifyInputs, FirstFailingCheckWins) {
    const auto file = test::WriteFile("setup.zip", "hello\n").string();
    const auto folder = test::TempDir();
    struct Case {
        std::string path, hash;
        InputProblem problem;
    };
    std::vector<Case> cases = {
        {"", kHelloMd5, InputProblem::PathTooShort},
        {"C:", kHelloMd5, InputProblem::PathTooShort},
        {"", "", InputProblem::PathTooShort}, // both wrong: the path's message only
        {"<Drag & Drop your downloaded file here>", kHelloMd5, InputProblem::FileMissing},
        {folder.string(), kHelloMd5, InputProblem::FileMissing},
        {file + ".gone\n", kHelloMd5, InputProblem::FileMissing},
        {file, " \t\r\n ", InputProblem::HashEmpty},
        {file, "<Enter MD5 or SHA1 or SHA256 hash for the above download file>",
         InputProblem::HashLength},
        {file, std::string(33, 'a'), InputProblem::HashLength},
        {file, "  " + kHelloSha1 + "\r\n", InputProblem::None},
        {file, std::string(64, 'z'), InputProblem::None}, // not tested for hex digits
    };
    const test::NamedPipe pipe;
    cases.push_back({pipe.Path(), kHelloMd5, InputProblem::NotAFile});
#if defined(_WIN32)
    cases.push_back({"NUL", kHelloMd5, InputProblem::NotAFile});
#else
    cases.push_back({"/dev/zero", kHelloMd5, InputProblem::NotAFile});
#endif
    for (const Case& c : cases)
        EXPECT_EQ(CheckVerifyInputs(c.path, c.hash).problem, c.problem)
            << c.path << " | " << c.hash;

    const InputCheck sha1 = CheckVerifyInputs(file, "  " + kHelloSha1 + "\r\n");
    EXPECT_EQ(sha1.method, Algorithm::SHA1);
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

TEST(CheckVerifyInputs, APastedPathIsTrimmedOnlyWhereItMustBe) {
    const auto file = test::WriteFile("pasted.iso", "hello\n").string();
    EXPECT_EQ(CheckVerifyInputs("  " + file + "\r\n", kHelloMd5).path, file);
    // A name that really ends in a blank is taken as it is.
    const auto blank = test::WriteFile("blank.iso ", "x").string();
    test::WriteFile("blank.iso", "y");
    EXPECT_EQ(CheckVerifyInputs(blank, kHelloMd5).path, blank);
}

TEST(FileLabel, BlankAndTheNameAfterTheLastSeparator) {
    EXPECT_EQ(FileLabel("/home/ann/Downloads/setup file.zip"), " setup file.zip");
    EXPECT_EQ(FileLabel("relative.iso"), " relative.iso");
    EXPECT_EQ(FileLabel("/trailing/"), " ");
}

TEST(ToValidUtf8, ReplacesEachStrayByte) {
    const std::string fffd = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain.iso", "plain.iso"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"caf\xE9.bin", "caf" + fffd + ".bin"},          // Latin-1
        {"\xC0\xAF", fffd + fffd},                       // overlong
        {"\xED\xA0\x80", fffd + fffd + fffd},            // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd}, // above U+10FFFF
        {"end\xE2\x82", "end" + fffd + fffd},            // cut short
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ToValidUtf8(bytes), text) << testing::PrintToString(bytes);
}

// A session from its inputs to what the result area and the reports show.
VerifySession Verified(const std::string& path, const std::string& hashText) {
    VerifySession session = BeginSession(path, hashText);
    DigestProgress progress;
    HashSession(session, progress);
    return session;
}

TEST(VerifySession, OutcomesAndWhatTheyShow) {
    const auto file = test::WriteFile("hello.txt", "hello\n").string();
    struct Case {
        std::string path, hash;
        Outcome outcome;
        const char* verdict;
        StatusRole role;
    };
    std::vector<Case> cases = {
        {file, " B1946AC92492D2347C6235B4D2611184\n", Outcome::Match,
         "Successful => Both Hashes are Identical", StatusRole::Good},
        {file, std::string(40, '0'), Outcome::Mismatch,
         "Failed => Original and Generated Hashes are Different", StatusRole::Bad},
        {file, std::string(64, 'z'), Outcome::Mismatch,
         "Failed => Original and Generated Hashes are Different", StatusRole::Bad},
        {file, "", Outcome::Refused, "", StatusRole::Neutral},
    };
#if !defined(_WIN32)
    cases.push_back({"/proc/self/mem", kHelloMd5, Outcome::Unreadable,
                     "Failed => The download file could not be read", StatusRole::Bad});
#endif
    for (const Case& c : cases) {
        const VerifySession session = Verified(c.path, c.hash);
        EXPECT_EQ(session.outcome, c.outcome) << c.hash;
        EXPECT_EQ(session.Completed(), c.outcome != Outcome::Refused);
        const ResultTexts texts = ResultTextsFor(session);
        EXPECT_EQ(texts.verdict, c.verdict);
        EXPECT_EQ(texts.role, c.role);
        const ReportValues values = ReportValuesFor(session);
        EXPECT_EQ(values.succeeded, c.outcome == Outcome::Match);
        EXPECT_EQ(values.fileRead, c.outcome != Outcome::Unreadable);
        EXPECT_EQ(values.verdictText, c.verdict);
    }

    const VerifySession match = Verified(file, " B1946AC92492D2347C6235B4D2611184\n");
    const ResultTexts texts = ResultTextsFor(match);
    EXPECT_EQ(texts.fileLabel, " hello.txt");
    EXPECT_EQ(texts.methodLabel, " MD5");
    EXPECT_EQ(texts.originalHash, "B1946AC92492D2347C6235B4D2611184");
    EXPECT_EQ(texts.generatedHash, kHelloMd5);
    // The report has the hash text as it was given, and the file verified.
    const ReportValues values = ReportValuesFor(match);
    EXPECT_EQ(values.filePath, file);
    EXPECT_EQ(values.hashMethod, " MD5");
    EXPECT_EQ(values.originalHash, " B1946AC92492D2347C6235B4D2611184\n");
    EXPECT_EQ(values.generatedHash, kHelloMd5);

    // Before it is hashed, a session shows its inputs and no verdict.
    const ResultTexts pending = ResultTextsFor(BeginSession(file, kHelloSha1));
    EXPECT_EQ(pending.methodLabel, " SHA1");
    EXPECT_EQ(pending.originalHash, kHelloSha1);
    EXPECT_EQ(pending.generatedHash, "");
    EXPECT_EQ(pending.verdict, "");
}

TEST(VerifySession, ANameThatIsNotUtf8IsVerifiedAndShownReplaced) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows names are UTF-16: none is ever invalid UTF-8";
#endif
    const auto file = test::WriteFile("caf\xE9.bin", "hello\n").string();
    const VerifySession session = Verified(file, kHelloMd5);
    EXPECT_EQ(session.outcome, Outcome::Match);
    EXPECT_EQ(ResultTextsFor(session).fileLabel, " caf\xEF\xBF\xBD.bin");
    EXPECT_EQ(ReportValuesFor(session).filePath, ToValidUtf8(file));
}

TEST(VerifySession, StoppedRunShowsNothing) {
    const auto file = test::WriteFile("stopped.bin", std::string(200000, 'x')).string();
    VerifySession session = BeginSession(file, kHelloMd5);
    std::stop_source stop;
    stop.request_stop();
    DigestProgress progress;
    HashSession(session, progress, stop.get_token());
    EXPECT_EQ(session.outcome, Outcome::Cancelled);
    EXPECT_FALSE(session.Completed());
    EXPECT_EQ(ResultTextsFor(session).fileLabel, "");
}

// A download still being written while it is read: said so, never a
// mismatch (nor a match) of a digest of no file that exists.
TEST(VerifySession, AFileThatGrowsWhileItIsReadSaysSo) {
    const auto file = test::WriteFile("growing.iso", std::string(4 << 20, 'x'));
    VerifySession session = BeginSession(file.string(), kHelloMd5);
    bool grown = false;
    DigestProgress progress([&](int) {
        if (grown)
            return;
        grown = true;
        std::FILE* more = std::fopen(file.string().c_str(), "ab");
        ASSERT_NE(more, nullptr);
        std::fputs("more\n", more);
        std::fclose(more);
    });
    HashSession(session, progress);
    ASSERT_TRUE(grown);
    EXPECT_EQ(session.outcome, Outcome::Unreadable);
    EXPECT_TRUE(session.fileChanged);
    const ResultTexts texts = ResultTextsFor(session);
    EXPECT_EQ(texts.verdict, std::string("Failed => The download file changed while it was read; "
                                         "verify it again once it is complete"));
    EXPECT_EQ(texts.generatedHash, "");
    EXPECT_EQ(texts.role, StatusRole::Bad);
}

} // namespace
} // namespace tamsel
