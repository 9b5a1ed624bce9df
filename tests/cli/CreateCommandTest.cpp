#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/TerminalRun.h"
#include "core/io/NativePath.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

namespace fs = std::filesystem;

std::string PathText(const fs::path& path) {
    return Utf8Path(path);
}

// A folder of files with the names lists find hard: blanks, a backslash,
// and (where the system allows them) a line feed, a carriage return and a
// byte that is no UTF-8; or, with plainOnly, only names that need no escape.
fs::path HardNames(bool plainOnly = false) {
    const fs::path folder = test::TempDir() / (plainOnly ? "plain-files" : "files");
    fs::create_directories(folder);
    std::vector<std::string> names = {"a b.iso", "plain", "\xc3\xa9t\xc3\xa9 ISO"};
    if (!plainOnly)
        names.push_back("back\\slash");
#ifndef _WIN32
    if (!plainOnly)
        names.insert(names.end(), {"new\nline", "cr\rreturn",
                                   "bad\xff"
                                   "name"});
#endif
    for (const std::string& name : names)
        test::WriteFileAt(folder / name, "bytes of " + name + "\n");
    return folder;
}

#ifndef _WIN32
// What the tool prints for every file of folder, in byte order.
std::string PeerList(const fs::path& folder, const std::string& tool) {
    const fs::path out = test::TempDir() / "peer.txt";
    const std::string command =
        "cd '" + folder.string() + "' && LC_ALL=C " + tool + " -- * > '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return test::ReadFile(out);
}

// The list Tamsel makes is byte for byte the peer's for the same files, and
// the peer and Tamsel each check it back. Names that need an escape are
// written as coreutils escapes them; b3sum and xxhsum are held to plain
// names only, since they write those others in forms that lose the name
// (xxhsum breaks the line at a line feed, b3sum writes a byte that is no
// UTF-8 as U+FFFD and a carriage return as it is).
TEST(CreateCommand, WritesWhatTheChecksumToolsWrite) {
    const struct {
        std::vector<std::string> options;
        const char* tool;
        const char* checker;
        bool plainNames;
    } cases[] = {
        {{}, "sha256sum", "sha256sum -c", false},
        {{"--tag"}, "sha256sum --tag", "sha256sum -c", false},
        {{"--algorithm", "sha512"}, "sha512sum", "sha512sum -c", false},
        {{"-a", "MD5"}, "md5sum", "md5sum -c", false},
        {{"-a", "blake2b"}, "b2sum", "b2sum -c", false},
        {{"-a", "BLAKE2b", "--tag"}, "b2sum --tag", "b2sum -c", false},
        {{"-a", "blake3"}, "b3sum", "b3sum -c", true},
        {{"-a", "xxh64"}, "xxhsum -H1", "xxhsum -c", true},
        {{"-a", "XXH3"}, "xxhsum -H3", "xxhsum -c", true},
        {{"-a", "xxh128"}, "xxhsum -H2", "xxhsum -c", true},
        {{"-a", "xxh128", "--tag"}, "xxhsum -H2 --tag", "xxhsum -c", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const fs::path folder = HardNames(c.plainNames);
        // The list is named as its tool's lists are, which says what its
        // untagged lines are (b3sum's and xxhsum's share their lengths
        // with SHA-256's and MD5's).
        const std::string listName = std::string(c.tool).starts_with("b3sum")        ? "B3SUMS"
                                     : std::string(c.tool).starts_with("xxhsum -H2") ? "XXH128SUMS"
                                                                                     : "SUMS";
        const fs::path list = test::TempDir() / "list" / listName;
        fs::create_directories(list.parent_path());
        std::vector<std::string> arguments = {"--create"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {"--output", (folder / listName).string(), "--"});
        for (const auto& entry : fs::directory_iterator(folder))
            arguments.push_back(entry.path().string());
        const test::TerminalRun made = test::RunTerminal(arguments);
        ASSERT_EQ(made.code, 0) << made.err;
        EXPECT_EQ(made.out, "");
        // The peer lists the folder without the list in it.
        const std::string written = test::ReadFile(folder / listName);
        fs::rename(folder / listName, list);
        EXPECT_EQ(written, PeerList(folder, c.tool));
        fs::rename(list, folder / listName);
        const std::string check = "cd '" + folder.string() + "' && " + c.checker + " --quiet " +
                                  listName + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(check.c_str()), 0) << check;
        const test::TerminalRun checked =
            test::RunTerminal({"--check", (folder / listName).string()});
        EXPECT_EQ(checked.code, 0) << checked.out << checked.err;
        fs::remove(folder / listName);
    }
}

// CRC-32 lists are SFV lists, as rhash writes them ("name HEX", its
// comments aside), and each tool checks the other's. A name an SFV line
// cannot hold (a line feed in it) makes the list tagged, which escapes it.
TEST(CreateCommand, Crc32ListsAreSfvLists) {
    if (std::system("command -v rhash >/dev/null") != 0)
        GTEST_SKIP() << "rhash is not installed";
    const fs::path folder = HardNames(true);
    const fs::path list = folder / "CHECKSUMS.sfv";
    std::vector<std::string> arguments = {"--create", "-a", "crc32", "-o", list.string(), "--"};
    for (const auto& entry : fs::directory_iterator(folder))
        arguments.push_back(entry.path().string());
    ASSERT_EQ(test::RunTerminal(arguments).code, 0);
    const std::string written = test::ReadFile(list);
    const fs::path aside = test::TempDir() / "CHECKSUMS.sfv";
    fs::rename(list, aside);
    const std::string peer = PeerList(folder, "rhash --crc32");
    fs::rename(aside, list);
    std::string peerLines;
    for (std::size_t at = 0; at < peer.size();) {
        const std::size_t end = peer.find('\n', at) + 1;
        if (peer[at] != ';')
            peerLines += peer.substr(at, end - at);
        at = end;
    }
    EXPECT_EQ(written, peerLines);
    const std::string rhashCheck =
        "cd '" + folder.string() + "' && rhash -c CHECKSUMS.sfv >/dev/null 2>&1";
    EXPECT_EQ(std::system(rhashCheck.c_str()), 0);
    const std::string peerList = (folder / "peer.sfv").string();
    test::WriteFileAt(peerList, peer);
    for (const std::string& checked : {list.string(), peerList}) {
        const test::TerminalRun run = test::RunTerminal({"--check", checked});
        EXPECT_EQ(run.code, 0) << checked << run.out << run.err;
    }

    const fs::path hard = HardNames();
    const std::string hardList = (hard / "hard.sfv").string();
    const test::TerminalRun made =
        test::RunTerminal({"--create", "-a", "crc32", "-r", "-o", hardList, hard.string()});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_NE(made.err.find("tagged"), std::string::npos) << made.err;
    EXPECT_NE(test::ReadFile(hardList).find("\\CRC32 (new\\nline) = "), std::string::npos);
    const test::TerminalRun hardChecked = test::RunTerminal({"--check", hardList});
    EXPECT_EQ(hardChecked.code, 0) << hardChecked.out << hardChecked.err;

    // A name an SFV reader would take for a comment ('#' first) or trim
    // (a blank at an end) is tagged too.
    for (const std::string name : {"#hash", " lead", "trail "}) {
        const fs::path odd = test::TempDir() / "odd";
        fs::create_directories(odd);
        test::WriteFileAt(odd / name, "odd\n");
        const std::string oddList = (odd / "odd.sfv").string();
        const test::TerminalRun oddMade =
            test::RunTerminal({"--create", "-a", "crc32", "-o", oddList, (odd / name).string()});
        ASSERT_EQ(oddMade.code, 0) << oddMade.err;
        EXPECT_NE(oddMade.err.find("an SFV line cannot name"), std::string::npos) << oddMade.err;
        EXPECT_EQ(test::ReadFile(oddList).rfind("CRC32 (" + name + ") = ", 0), 0u)
            << test::ReadFile(oddList);
        EXPECT_EQ(test::RunTerminal({"--check", oddList}).code, 0) << name;
    }
}
#endif

// A folder with --recursive: every file below it, named from the list's
// folder, sorted; a link to a file is listed, a link to a folder is not
// followed; the list and its signature are never in it; and what it wrote
// checks back.
TEST(CreateCommand, AFolderWalkedIntoAListBesideIt) {
    const fs::path folder = HardNames();
    fs::create_directories(folder / "sub" / "deep");
    test::WriteFileAt(folder / "sub" / "deep" / "inner.txt", "inner\n");
    test::WriteFileAt(folder / "SHA256SUMS.asc", "an old signature\n");
    test::WriteFileAt(folder / "SHA256SUMS", "an old list\n");
    std::error_code error;
    fs::create_directory_symlink(test::TempDir(), folder / "loop", error);
    fs::create_symlink(folder / "plain", folder / "sub" / "to-plain", error);
    const bool fileLinked = !error;

    const std::string list = PathText(folder / "SHA256SUMS");
    const test::TerminalRun made =
        test::RunTerminal({"--create", "--recursive", "--output", list, PathText(folder)});
    ASSERT_EQ(made.code, 0) << made.err;
    const std::string written = test::ReadFile(folder / "SHA256SUMS");
    EXPECT_EQ(written.find("SHA256SUMS"), std::string::npos) << written;
    EXPECT_EQ(written.find("loop/"), std::string::npos) << written;
    EXPECT_NE(written.find("  sub/deep/inner.txt\n"), std::string::npos) << written;
    EXPECT_EQ(fileLinked, written.find("  sub/to-plain\n") != std::string::npos) << written;
    // Sorted by name, byte for byte.
    std::vector<std::string> names;
    for (std::size_t at = 0; at < written.size();) {
        const std::size_t end = written.find('\n', at);
        names.push_back(written.substr(at + 66 + (written[at] == '\\'), end - at - 66));
        at = end + 1;
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    fs::remove(folder / "SHA256SUMS.asc"); // no signature, so --check reads the list
    const test::TerminalRun checked = test::RunTerminal({"--check", list});
    EXPECT_EQ(checked.code, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out.find("FAILED"), std::string::npos);

    // A list written through a link to the folder names the files from
    // where they are, and leaves itself out the next time.
    const fs::path link = test::TempDir() / "link";
    fs::create_directory_symlink(folder, link, error);
    if (!error) {
        const std::string linked = PathText(link / "LINKSUMS");
        for (int time = 0; time < 2; ++time)
            ASSERT_EQ(
                test::RunTerminal({"--create", "-r", "-o", linked, PathText(folder / "sub")}).code,
                0);
        EXPECT_EQ(test::ReadFile(folder / "LINKSUMS").find("LINKSUMS"), std::string::npos);
        const test::TerminalRun throughLink = test::RunTerminal({"--check", linked});
        EXPECT_EQ(throughLink.code, 0) << throughLink.out << throughLink.err;
    }
}

// A list is written so that --check reads it back as made: untagged lines
// whose length its name would read as another kind are tagged instead, and
// a name that says SHA-256 is read as SHA-256 whatever else it says.
TEST(CreateCommand, EveryListMadeChecksBackByItsName) {
    const fs::path folder = HardNames(true);
    const std::string file = PathText(folder / "plain");
    const struct {
        const char* algorithm;
        const char* list;
        bool tagged;
    } cases[] = {
        {"blake3", "B3SUMS", false},   {"blake3", "SUMS", true},
        {"sha3-256", "SUMS", true},    {"xxh128", "XXH128SUMS", false},
        {"xxh128", "checksums", true}, {"sha256", "blake3-1.5.0.SHA256SUMS", false},
        {"blake2b", "SUMS", false},    {"crc32", "CHECKSUMS.sfv", false},
        {"crc32", "CRC32SUMS", false}, {"sha256", "x.sfv", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.algorithm) + " " + c.list);
        const std::string list = PathText(folder / c.list);
        const test::TerminalRun made =
            test::RunTerminal({"--create", "-a", c.algorithm, "-o", list, file});
        ASSERT_EQ(made.code, 0) << made.err;
        EXPECT_EQ(test::ReadFile(list).find(" (plain) = ") != std::string::npos, c.tagged);
        const test::TerminalRun checked = test::RunTerminal({"--check", list});
        EXPECT_EQ(checked.code, 0) << checked.out << checked.err;
        fs::remove(list);
    }
}

// A path that names nothing to list is said, the rest listed, status 1; a
// folder without --recursive is refused as sha256sum refuses it; a wrong
// command line lists nothing.
TEST(CreateCommand, WhatCannotBeListedIsSaid) {
    const fs::path folder = HardNames();
    const test::TerminalRun run = test::RunTerminal(
        {"--create", PathText(folder / "plain"), PathText(folder / "missing"), PathText(folder)});
    EXPECT_EQ(run.code, 1);
    // Named as given (with forward slashes on Windows).
    std::string plain = PathText(folder / "plain");
    std::replace(plain.begin(), plain.end(), '\\', '/');
    EXPECT_NE(run.out.find("  " + plain + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("missing"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(": Is a directory"), std::string::npos) << run.err;
#ifndef _WIN32
    // A list that cannot be written whole is said, and fails.
    {
        Terminal full;
        full.out = std::fopen("/dev/full", "w");
        full.err = std::tmpfile();
        WindowRequest window;
        ASSERT_NE(full.out, nullptr);
        EXPECT_EQ(RunCommandLine({"--create", PathText(folder / "plain")}, window, full), 2);
        std::fclose(full.out);
        std::fclose(full.err);
    }
#endif
    for (const std::vector<std::string>& wrong : {
             std::vector<std::string>{"--create"},
             {"--create", "--algorithm", "crc64", PathText(folder / "plain")},
             {"--create", "--quiet", PathText(folder / "plain")},
             // The list would take the place of a file it lists.
             {"--create", "-o", PathText(folder / "plain"), PathText(folder / "plain"),
              PathText(folder / "a b.iso")},
             {"--check", "--tag", PathText(folder / "plain")},
         }) {
        const test::TerminalRun refused = test::RunTerminal(wrong);
        EXPECT_EQ(refused.code, 2) << wrong.back();
        EXPECT_EQ(refused.out, "");
    }
}

// "--check --unlisted": the files beside the list that it does not name,
// after its results, fail the check; the list, other lists and their
// signatures are no such files; sub-folders count once a name has a folder.
TEST(CheckUnlisted, NamesTheFilesBesideTheListThatItDoesNotName) {
    const fs::path folder = test::TempDir() / "release";
    fs::create_directories(folder / "sub");
    for (const char* name :
         {"a.iso", "b.iso", "extra.iso", "sub/c.iso", "SHA512SUMS", "SHA512SUMS.asc"})
        test::WriteFileAt(folder / name, std::string(name) + "\n");
    const std::string list = PathText(folder / "SHA256SUMS");
    ASSERT_EQ(test::RunTerminal(
                  {"--create", "-o", list, PathText(folder / "a.iso"), PathText(folder / "b.iso")})
                  .code,
              0);
    test::TerminalRun run = test::RunTerminal({"--check", "--unlisted", list});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "a.iso: OK\nb.iso: OK\nextra.iso: UNLISTED\n");
    EXPECT_NE(run.err.find("WARNING: 1 file beside the list is not in it"), std::string::npos)
        << run.err;
    EXPECT_EQ(test::RunTerminal({"--check", list}).code, 0); // only when asked

    // A list naming a file in a sub-folder: the sub-folders are looked at.
    fs::remove(folder / "extra.iso");
    test::WriteFileAt(folder / "sub" / "d.iso", "d\n");
    ASSERT_EQ(test::RunTerminal({"--create", "-o", list, PathText(folder / "a.iso"),
                                 PathText(folder / "b.iso"), PathText(folder / "sub" / "c.iso")})
                  .code,
              0);
    run = test::RunTerminal({"--check", "--unlisted", list});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "a.iso: OK\nb.iso: OK\nsub/c.iso: OK\nsub/d.iso: UNLISTED\n");
    fs::remove(folder / "sub" / "d.iso");
    run = test::RunTerminal({"--check", "--unlisted", list});
    EXPECT_EQ(run.code, 0) << run.out << run.err;
}

} // namespace
} // namespace tamsel
