#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "cli/CheckCommand.h"
#include "cli/Options.h"
#include "core/desktop/DesktopFiles.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

using namespace std::string_literals;

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Contents(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, count);
    return text;
}

// Runs in the folder while it lives.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder)
        : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_previous); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

// A folder of files and of checksum lists over them, and both programs run
// on the lists from that folder. Every test has the files of every name
// shape and their SHA-256 list (good.sums); MakeMany and MakeEveryList add
// what only some tests use.
class CheckSideBySide : public ::testing::Test {
protected:
    static constexpr const char* kFiles =
        "hello.txt 'a b.txt' 'back\\slash' \"$(printf 'new\\nline')\" big.bin";

    void SetUp() override {
        m_folder = test::TempDir();
        Put("hello.txt", "hello\n");
        Put("a b.txt", "x");
        Put("back\\slash", "y");
        Put("new\nline", "z");
        Put("big.bin", std::string(300000, 'b')); // several chunks
        Put("copy.txt", "hello\n");
        Shell("sha256sum "s + kFiles + " > good.sums");
    }

    // 24 files of growing sizes, listed, then one changed and one removed.
    void MakeMany() {
        for (int i = 0; i < 24; ++i)
            Put("many-"s + std::to_string(i),
                std::string(static_cast<std::size_t>(i) * 37000, 'm'));
        Shell("sha256sum many-* > many.sums && echo changed > many-7 && rm many-12");
    }

    // A list of every kind, and of every fault, that the coreutils tools
    // check too.
    void MakeEveryList() {
        MakeMany();
        Put("gone.txt", "soon gone");
        const std::string files = kFiles;
        Shell("sha256sum --tag "s + files + " > tagged.sums");
        Shell("md5sum "s + files + " > good.md5");
        Shell("sha1sum -b "s + files + " > good.sha1");
        Shell("sha512sum "s + files + " > good.sha512");
        // Every algorithm the lists use: by the tools that write them, the
        // BLAKE2b list called as b2sum calls its lists, and one file changed
        // after each was written.
        Shell("sha224sum "s + files + " copy.txt > good.sha224");
        Shell("sha384sum --tag "s + files + " copy.txt > good.sha384");
        Shell("b2sum "s + files + " copy.txt > b2sums.txt");
        Shell("b2sum --tag "s + files + " copy.txt > tagged.b2");
        // Untagged 128 digits under names that do not say whose: either
        // kind is found out by the line that matches.
        Shell("b2sum "s + files + " copy.txt > checksums");
        Shell("sha512sum "s + files + " copy.txt > hashes.txt");
        Shell("cksum -a sha512 "s + files + " copy.txt > cksum-sha512.sums");
        Shell("cksum -a blake2b "s + files + " copy.txt > cksum-blake2b.sums");
        Shell("cksum -a sha224 "s + files + " copy.txt > cksum-sha224.sums");
        Shell("sed 's/$/\\r/' good.sums > crlf.sums");
        Shell("sha256sum hello.txt copy.txt big.bin > corrupt.sums && echo changed > copy.txt");
        Shell("sha256sum hello.txt gone.txt > missing.sums");
        Shell("sha256sum gone.txt > allmissing.sums && rm gone.txt");
        Shell("{ head -1 good.sums; echo 'junk line'; echo; tail -1 good.sums; } > malformed.sums");
        Shell("printf '# nothing here\\n\\n' > comments.sums");
        // A line far longer than any checksum line, as a file that is no
        // list gives them.
        Shell("{ head -c 2100000 /dev/zero | tr '\\0' a; echo; head -1 good.sums; } > long.sums");

        // Beyond the usual: a name under a file (ENOTDIR, no missing file), a
        // name longer than the system takes, a mismatch beside a missing
        // file, malformed lines between files that fail, names that need
        // quoting, a NUL inside a line, "-" and /dev/null, a folder as list.
        const std::string hello =
            "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";
        Put("notdir.sums", hello + "  hello.txt\n" + hello + "  hello.txt/x\n");
        Put("longname.sums",
            hello + "  " + std::string(1100000, 'n') + "\n" + hello + "  hello.txt\n");
        Put("mismatch-missing.sums", hello + "  copy.txt\n" + hello + "  nothere\n");
        Put("warn-order.sums",
            "junk\n" + hello + "  nothere\n\n# note\nmore junk\n" + hello + "  hello.txt\n");
        std::string quoted;
        for (const char* name : {"no'pe", "ta\tb", "a b", "it's $x", "x'y'z", "a:b", "#lead",
                                 "mid#", "~", "{", "a{b}", "q?", "it's\001", "\001'\002", "a@b",
                                 "caf\xC3\xA9 'x", "bad\xFF byte", "d\x7F", "it's\\z"})
            quoted += hello + "  " + name + "\n";
        quoted += "\\" + hello + "  new\\nline's\n";
        Put("quoted.sums", quoted);
        Put("nul.sums", hello + "  hello.txt"s + '\0' + "junk\n" + hello + "  copy.txt\n");
        Put("dash.sums", hello + "  -\n");
        Put("devnull.sums",
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  /dev/null\n");
        std::filesystem::create_directory(m_folder / "folder.sums");
    }

    void Put(const std::string& name, const std::string& bytes) {
        test::WriteFileAt(m_folder / name, bytes);
    }
    void Shell(const std::string& command) {
        ASSERT_EQ(std::system(
                      ("cd "s + QuoteShellArgument(m_folder.string()) + " && "s + command).c_str()),
                  0)
            << command;
    }

    Result RunTool(const std::string& tool, const std::vector<std::string>& arguments,
                   const std::string& input) {
        const auto scratch = test::TempDir();
        test::WriteFileAt(scratch / "in", input);
        std::string command =
            "cd "s + QuoteShellArgument(m_folder.string()) + " && "s + tool + " -c";
        for (const std::string& argument : arguments)
            command += " "s + QuoteShellArgument(argument);
        command += " <"s + QuoteShellArgument((scratch / "in").string()) + " >" +
                   QuoteShellArgument((scratch / "out").string()) + " 2>" +
                   QuoteShellArgument((scratch / "err").string()) + "; echo $?";
        Result result;
        result.exitCode = std::stoi(test::RunCommand(command));
        result.out = test::ReadFile(scratch / "out");
        result.err = test::ReadFile(scratch / "err");
        return result;
    }

    Result RunTamsel(const std::string& tool, std::vector<std::string> arguments,
                     const std::string& input, unsigned jobs = 0) {
        arguments.insert(arguments.begin(), "--check");
        CommandLineRequest request = ParseArguments(arguments);
        EXPECT_EQ(request.action, CommandLineRequest::Action::Check) << request.error;
        request.check.run.jobs = jobs;
        std::FILE* in = std::tmpfile();
        std::fwrite(input.data(), 1, input.size(), in);
        std::rewind(in);
        CheckOutput output;
        output.in = in;
        output.out = std::tmpfile();
        output.err = std::tmpfile();
        output.program = tool.c_str(); // the messages' prefix, as the tool has it
        Result result;
        {
            InFolder here(m_folder);
            result.exitCode = RunCheckCommand(request.lists, request.check, output);
        }
        result.out = Contents(output.out);
        result.err = Contents(output.err);
        for (std::FILE* file : {in, output.out, output.err})
            std::fclose(file);
        return result;
    }

    std::filesystem::path m_folder;
};

TEST_F(CheckSideBySide, SameLinesAndExitStatusAsTheCoreutilsTools) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input = {}; // on standard input
        const char* tool = "sha256sum";
    };
    MakeEveryList();
    const std::string goodList = test::ReadFile(m_folder / "good.sums");
    ASSERT_EQ(goodList.find("5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03  "
                            "hello.txt\n"),
              0U);
    const std::string corruptList = test::ReadFile(m_folder / "corrupt.sums");
    const Case cases[] = {
        {{"good.sums"}},
        {{"tagged.sums"}},
        {{"crlf.sums"}},
        {{"corrupt.sums"}},
        {{"missing.sums"}},
        {{"malformed.sums"}},
        {{"comments.sums"}},
        {{"long.sums"}},
        {{"many.sums"}},
        {{"nonexistent.sums"}},
        {{"good.sums", "missing.sums", "corrupt.sums"}},
        {{"--strict", "malformed.sums"}},
        {{"--strict", "good.sums"}},
        {{"--ignore-missing", "missing.sums"}},
        {{"--ignore-missing", "allmissing.sums"}},
        {{"--quiet", "corrupt.sums"}},
        {{"--quiet", "good.sums"}},
        {{"--status", "corrupt.sums"}},
        {{"--status", "good.sums"}},
        {{"--status", "missing.sums"}},
        {{"--warn", "malformed.sums"}},
        {{"-"}, goodList},
        {{}, corruptList},
        {{"-"}, "junk\n"},
        {{"good.md5"}, {}, "md5sum"},
        {{"good.sha1"}, {}, "sha1sum"},
        {{"good.sha512"}, {}, "sha512sum"},
        {{"good.sha224"}, {}, "sha224sum"},
        {{"good.sha384"}, {}, "sha384sum"},
        {{"b2sums.txt"}, {}, "b2sum"},
        {{"tagged.b2"}, {}, "b2sum"},
        {{"--quiet", "b2sums.txt"}, {}, "b2sum"},
        {{"checksums"}, {}, "b2sum"},
        {{"hashes.txt"}, {}, "sha512sum"},
        {{"cksum-sha512.sums"}, {}, "cksum"},
        {{"cksum-blake2b.sums"}, {}, "cksum"},
        {{"cksum-sha224.sums"}, {}, "cksum"},
        {{"--ignore-missing", "notdir.sums"}},
        {{"longname.sums"}},
        {{"--ignore-missing", "mismatch-missing.sums"}},
        {{"--warn", "warn-order.sums"}},
        {{"warn-order.sums"}},
        {{"quoted.sums"}},
        {{"nul.sums"}},
        {{"dash.sums"}, "hello\n"},
        {{"dash.sums"}, "other\n"},
        {{"devnull.sums"}},
        {{"folder.sums"}},
    };
    for (const Case& c : cases) {
        std::string label = c.tool;
        for (const std::string& argument : c.arguments)
            label += " "s + argument;
        SCOPED_TRACE(label);
        const Result expected = RunTool(c.tool, c.arguments, c.input);
        ASSERT_TRUE(expected.exitCode == 0 || expected.exitCode == 1);
        const Result actual = RunTamsel(c.tool, c.arguments, c.input);
        EXPECT_EQ(actual.exitCode, expected.exitCode);
        EXPECT_EQ(actual.out, expected.out);
        // A list may mix algorithms: the warning names none.
        std::string expectedErr = expected.err;
        for (std::size_t at; (at = expectedErr.find(" SHA256 checksum line")) != std::string::npos;)
            expectedErr.erase(at, 7);
        EXPECT_EQ(actual.err, expectedErr);
    }
}

// What could block or never end is refused, where sha256sum would wait or
// read forever: a FIFO nobody writes to, and a device that never ends.
TEST_F(CheckSideBySide, FifosAndEndlessDevicesAreRefusedNotWaitedFor) {
    test::NamedPipe pipe;
    const std::string hash(64, '0');
    Put("endless.sums", hash + "  " + pipe.Path() + "\n" + hash + "  /dev/zero\n");
    const Result result = RunTamsel("sha256sum", {"endless.sums"}, "");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, pipe.Path() + ": FAILED open or read\n/dev/zero: FAILED open or read\n");
    EXPECT_NE(result.err.find("/dev/zero: Not a regular file"), std::string::npos);
}

// A list that comes through a pipe, as "tamsel --check <(sha256sum ...)"
// gives it, is read once, whole.
TEST_F(CheckSideBySide, AListThroughAPipeIsReadOnce) {
    const std::string fifo = (test::TempDir() / "list").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string list = test::ReadFile(m_folder / "good.sums");
    std::thread writer([&] {
        std::FILE* out = std::fopen(fifo.c_str(), "w");
        if (out != nullptr) {
            std::fwrite(list.data(), 1, list.size(), out);
            std::fclose(out);
        }
    });
    const Result result = RunTamsel("sha256sum", {fifo}, "");
    writer.join();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, RunTool("sha256sum", {"good.sums"}, "").out);
}

// A list that comes slowly through a pipe is checked as it comes: the first
// result is out before the rest of the list is even written. (Without that,
// the wait below would never end; its bound only keeps a fault from hanging
// the suite.)
TEST_F(CheckSideBySide, AListThroughASlowPipeIsCheckedAsItComes) {
    int listPipe[2], outPipe[2];
    ASSERT_EQ(::pipe(listPipe), 0);
    ASSERT_EQ(::pipe(outPipe), 0);
    CheckOutput output;
    output.in = ::fdopen(listPipe[0], "r");
    output.out = ::fdopen(outPipe[1], "w");
    output.err = std::tmpfile();
    int code = -1;
    std::thread run([&] {
        code = RunCheckCommand({"-"}, {}, output);
        std::fclose(output.out);
    });
    const auto line = [&](const char* name) {
        return test::RunCommand("cd " + QuoteShellArgument(m_folder.string()) + " && sha256sum " +
                                QuoteShellArgument((m_folder / name).string()));
    };
    const std::string first = line("hello.txt");
    ASSERT_EQ(::write(listPipe[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    // The first result, read while the list's writer still holds the rest.
    std::string seen;
    pollfd ready{outPipe[0], POLLIN, 0};
    while (seen.find('\n') == std::string::npos && ::poll(&ready, 1, 60000) == 1) {
        char buffer[256];
        const ssize_t count = ::read(outPipe[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        seen.append(buffer, static_cast<std::size_t>(count));
    }
    EXPECT_EQ(seen, (m_folder / "hello.txt").string() + ": OK\n");
    const std::string rest = line("a b.txt");
    ASSERT_EQ(::write(listPipe[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ::close(listPipe[1]);
    char buffer[256];
    for (ssize_t count; (count = ::read(outPipe[0], buffer, sizeof buffer)) > 0;)
        seen.append(buffer, static_cast<std::size_t>(count));
    run.join();
    ::close(outPipe[0]);
    std::fclose(output.in);
    std::fclose(output.err);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen, (m_folder / "hello.txt").string() + ": OK\n" + (m_folder / "a b.txt").string() +
                        ": OK\n");
}

// A list that never ends (a device named as the list) is read until the run
// is stopped, and no further: the list window's Stop and close rely on it.
// (Were it read on, the join below would never return.)
TEST(CheckRun, AStoppedRunReadsNoFurtherInAListThatNeverEnds) {
    std::stop_source stop;
    std::atomic<bool> returned{false};
    std::thread run([&] {
        RunCheckList("/dev/zero", {}, {}, stop.get_token());
        returned = true;
    });
    while (!returned && !stop.stop_requested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.request_stop();
    }
    run.join();
    EXPECT_TRUE(returned);
}

TEST_F(CheckSideBySide, ResultsKeepTheListsOrderWhateverTheNumberOfWorkers) {
    MakeMany();
    const Result expected = RunTool("sha256sum", {"many.sums"}, "");
    ASSERT_NE(expected.out.find("many-7: FAILED"), std::string::npos);
    for (unsigned jobs : {1U, 3U, 8U, 64U}) {
        SCOPED_TRACE(jobs);
        const Result actual = RunTamsel("sha256sum", {"many.sums"}, "", jobs);
        EXPECT_EQ(actual.out, expected.out);
        EXPECT_EQ(actual.err, expected.err);
        EXPECT_EQ(actual.exitCode, 1);
    }
}

TEST_F(CheckSideBySide, NamesAreReadBesideTheirListAndAlgorithmsMixPerLine) {
    // A list that mixes algorithms, called from another folder.
    Shell("mkdir sub && cd sub && { md5sum ../hello.txt; sha1sum ../big.bin; "
          "sha512sum --tag ../copy.txt; sha256sum \"$PWD/../a b.txt\"; } > mixed.sums");
    const auto elsewhere = test::TempDir();
    InFolder there(elsewhere);
    CheckOutput output;
    output.out = std::tmpfile();
    output.err = std::tmpfile();
    EXPECT_EQ(RunCheckCommand({(m_folder / "sub" / "mixed.sums").string()}, {}, output), 0);
    const std::string absolute = (m_folder / "sub").string() + "/../a b.txt";
    EXPECT_EQ(Contents(output.out),
              "../hello.txt: OK\n../big.bin: OK\n../copy.txt: OK\n" + absolute + ": OK\n");
    EXPECT_EQ(Contents(output.err), "");
    std::fclose(output.out);
    std::fclose(output.err);
}

TEST(QuoteForMessage, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(QuoteForMessage("ubuntu-24.04_amd64.iso"), "ubuntu-24.04_amd64.iso");
    EXPECT_EQ(QuoteForMessage("a b.txt"), "'a b.txt'");
    EXPECT_EQ(QuoteForMessage("it's"), "\"it's\"");
    EXPECT_EQ(QuoteForMessage("it's $x"), "'it'\\''s $x'");
    EXPECT_EQ(QuoteForMessage("ta\tb"), "'ta'$'\\t''b'");
    EXPECT_EQ(QuoteForMessage(""), "''");
}

} // namespace
} // namespace tamsel
