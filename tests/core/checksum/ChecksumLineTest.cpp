/*
 * Tests the reading of checksum text at three levels: splitting into lines, parsing one line of a
 * list, and picking the right hash from pasted text. Real tools are run first, so that the parser
 * is held to what they print, and tables of hand-made lines then cover the edges.
 * ChecksumListReader keeps state from line to line, so the tests use a fresh reader wherever lines
 * must not influence one another. HashFromPastedText is given the text, the path of the file to
 * verify and, optionally, the list's folder and the list's own path, each of which can change the
 * answer.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/checksum/ChecksumLine.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

using namespace std::string_literals;

// Digests of "hello\n" and of "x".
const std::string kHelloMd5 = "b1946ac92492d2347c6235b4d2611184";
const std::string kHelloSha1 = "f572d396fae9206628714fb2ce00f72e94f2258f";
const std::string kHelloSha256 = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";
const std::string kHelloSha512 =
    "e7c22b994c59d9cf2b48e549b1e24666636045930d3da7c1acb299d1c3b7f931f94aae41edda2c2b207a36e10f8b"
    "cb8d45223e54878f5b316e7ce3b6bc019629";
const std::string kXSha256 = "2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881";

// The shell's "command -v" prints something for a command it finds and nothing for one it does
// not, so empty output means that the tool is absent.
bool HaveTool(const std::string& name) {
    return !test::RunCommand("command -v "s + name).empty();
}

// The lines a checksum tool prints, run in a folder that holds hello.txt
// ("hello\n") and, each holding "x", "a b.txt", "back\slash" and a name with a
// line break.
class PublishedLines : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp at once and keeps the test body from running, so on Windows no
    // files are made and no tool is called.
    void SetUp() override {
#if defined(_WIN32)
        GTEST_SKIP() << "the checksum tools are the Linux system's";
#endif
        m_folder = test::TempDir();
        test::WriteFileAt(m_folder / "hello.txt", "hello\n");
        for (const char* name : {"a b.txt", "back\\slash", "new\nline"})
            test::WriteFileAt(m_folder / name, "x");
    }
    // The command runs inside the folder so that the tools print bare names such as hello.txt.
    // Their error output is dropped: a command that fails without printing yields no lines, which
    // the callers catch by checking the count.
    std::vector<std::string> Lines(const std::string& command) {
        const std::string output =
            test::RunCommand("cd '"s + m_folder.string() + "' && "s + command + " 2>/dev/null");
        // SplitLines returns views into output, which dies with this function, so each line is
        // copied into a string of its own.
        std::vector<std::string> lines;
        for (std::string_view line : SplitLines(output))
            lines.emplace_back(line);
        return lines;
    }
    std::filesystem::path m_folder;
};

TEST_F(PublishedLines, EveryToolsOutputGivesItsHashNameAndAlgorithm) {
    struct Case {
        const char* tool;
        std::string command;
        std::string hash;
        Algorithm kind;
        bool stated; // the line names its algorithm
        bool binary;
    };
    // Where the line does not state its algorithm, kind has to follow from the number of digits:
    // 32 for MD5, 40 for SHA-1, 64 for SHA-256, 128 for SHA-512. The binary flag is the '*' in
    // front of the name, which "sha256sum -b" and "openssl dgst -r" write; the latter also leaves
    // out the algorithm, unlike openssl's usual form.
    const Case cases[] = {
        {"sha256sum", "sha256sum hello.txt", kHelloSha256, Algorithm::SHA256, false, false},
        {"sha256sum", "sha256sum -b hello.txt", kHelloSha256, Algorithm::SHA256, false, true},
        {"sha256sum", "sha256sum --tag hello.txt", kHelloSha256, Algorithm::SHA256, true, false},
        {"md5sum", "md5sum hello.txt", kHelloMd5, Algorithm::MD5, false, false},
        {"md5sum", "md5sum --tag hello.txt", kHelloMd5, Algorithm::MD5, true, false},
        {"sha1sum", "sha1sum hello.txt", kHelloSha1, Algorithm::SHA1, false, false},
        {"sha512sum", "sha512sum hello.txt", kHelloSha512, Algorithm::SHA512, false, false},
        {"sha512sum", "sha512sum --tag hello.txt", kHelloSha512, Algorithm::SHA512, true, false},
        {"openssl", "openssl dgst -sha256 hello.txt", kHelloSha256, Algorithm::SHA256, true, false},
        {"openssl", "openssl dgst -md5 hello.txt", kHelloMd5, Algorithm::MD5, true, false},
        {"openssl", "openssl dgst -sha1 hello.txt", kHelloSha1, Algorithm::SHA1, true, false},
        {"openssl", "openssl dgst -sha512 hello.txt", kHelloSha512, Algorithm::SHA512, true, false},
        {"openssl", "openssl dgst -sha256 -r hello.txt", kHelloSha256, Algorithm::SHA256, false,
         true},
        {"shasum", "shasum -a 256 hello.txt", kHelloSha256, Algorithm::SHA256, false, false},
        {"shasum", "shasum -a 1 hello.txt", kHelloSha1, Algorithm::SHA1, false, false},
        {"shasum", "shasum -a 256 --tag hello.txt", kHelloSha256, Algorithm::SHA256, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A missing tool fails the test rather than passing unnoticed, but the loop goes on so
        // that the other tools are still tried.
        if (!HaveTool(c.tool)) {
            ADD_FAILURE() << c.tool << " is not installed";
            continue;
        }
        const std::vector<std::string> lines = Lines(c.command);
        ASSERT_EQ(lines.size(), 1U);
        // The same line read from a list and pasted into the window.
        ChecksumListReader reader;
        // Both readings must agree in every field, so one set of expectations serves the two. Read
        // returns an optional, empty for a line to be skipped; a tool's own line is expected to
        // hold a value.
        for (const ChecksumLine& line : {*reader.Read(lines[0]), ParsePastedLine(lines[0])}) {
            EXPECT_TRUE(line.Valid()) << lines[0];
            EXPECT_EQ(line.hash, c.hash);
            EXPECT_EQ(line.kind, c.kind);
            EXPECT_EQ(line.statedKind, c.stated);
            EXPECT_EQ(line.fileName, "hello.txt");
            EXPECT_EQ(line.binary, c.binary);
        }
    }
}

TEST_F(PublishedLines, NamesWithBlanksBackslashesAndLineBreaksComeBackWhole) {
    for (const char* command : {"sha256sum", "sha256sum --tag", "sha256sum -b"}) {
        SCOPED_TRACE(command);
        // Three levels of quoting meet here. The shell gets 'back\slash' in single quotes, which
        // keep the backslash, while printf turns \n into a real line break; the command
        // substitution strips line breaks at the end of its output, not this one in the middle.
        const auto lines = Lines(std::string(command) + " 'a b.txt' 'back\\slash' \"$(printf "
                                                        "'new\\nline')\"");
        // Three names must give three lines although one name holds a line break: the tool writes
        // it as \n and marks the line with a leading backslash. Left raw, it would make a fourth
        // line.
        ASSERT_EQ(lines.size(), 3U);
        // One reader takes all three lines, as it would for a real list, so an escaped line must
        // not upset the reading of the next.
        ChecksumListReader reader;
        const char* names[] = {"a b.txt", "back\\slash", "new\nline"};
        for (std::size_t i = 0; i < 3; ++i) {
            const std::optional<ChecksumLine> line = reader.Read(lines[i]);
            ASSERT_TRUE(line && line->Valid()) << lines[i];
            EXPECT_EQ(line->fileName, names[i]);
            EXPECT_EQ(line->hash, kXSha256);
        }
    }
}

TEST(ChecksumListReader, HandMadeLines) {
    const std::string h = kHelloSha256;
    // Malformed and Disagrees both make a line invalid; Disagrees is set apart by its problem,
    // KindDisagrees, where the stated algorithm and the number of digits do not fit.
    enum Expect { Skipped, Good, Malformed, Disagrees };
    struct Case {
        std::string line;
        Expect expect;
        std::string name;
    };
    const Case cases[] = {
        {"", Skipped, ""},
        {"# "s + h + "  commented.iso", Skipped, ""},
        {h, Malformed, ""},    // no name
        {h + "  ", Good, " "}, // one blank, then a name that is a blank
        {h.substr(1) + "  short.iso", Malformed, ""},
        {"g"s + h.substr(1) + "  nonhex.iso", Malformed, ""},
        {h + "x  glued.iso", Malformed, ""},
        {"  \t"s + h + "  indented.iso", Good, "indented.iso"},
        {h + "  name with  blanks ", Good, "name with  blanks "}, // every byte to the end
        {"\\"s + h + "  two\\nlines\\\\and\\rmore", Good, "two\nlines\\and\rmore"},
        {"\\"s + h + "  bad\\qescape", Malformed, ""},
        {"\\"s + h + "  trailing\\", Malformed, ""},
        {"SHA256 (f.iso) = "s + h, Good, "f.iso"},
        {"SHA256 (odd) name) = "s + h, Good, "odd) name"}, // up to the last ')'
        {"SHA256(f.iso)="s + h, Good, "f.iso"},
        {"SHA256 (f.iso) = "s + kHelloMd5, Disagrees, ""},
        {"MD5 (f.iso) = "s + h, Disagrees, ""},
        {"SHA256 (f.iso) = "s + h + "0", Malformed, ""}, // 65 digits: no algorithm's
        {"SHA256 (f.iso) "s + h, Malformed, ""},
        {"SHA256 f.iso = "s + h, Malformed, ""},
        {"SHA256 () = "s + h, Malformed, ""}, // no name
        {"BLAKE2 (f.iso) = "s + h, Malformed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new reader for each line, since the form of one line can change how the next is read.
        ChecksumListReader reader;
        const std::optional<ChecksumLine> line = reader.Read(c.line);
        // A skipped line gives no value at all, while a malformed one gives a value with Valid()
        // false, so a caller can tell a comment from damage.
        ASSERT_EQ(line.has_value(), c.expect != Skipped);
        if (!line)
            continue;
        EXPECT_EQ(line->Valid(), c.expect == Good);
        EXPECT_EQ(line->problem == ChecksumProblem::KindDisagrees, c.expect == Disagrees);
        if (c.expect == Good) {
            EXPECT_EQ(line->fileName, c.name);
        }
    }
}

// An SFV list, by its name: "name HEX" lines (the name up to the blanks
// before the last word, blanks inside kept), ';' comments, tagged lines.
TEST(ChecksumListReader, SfvLines) {
    // The ending counts in either case, but just on the last part of the path: in the second path
    // the folder ends in .sfv, the list does not.
    EXPECT_TRUE(ListNameSaysSfv("/d/Release.SFV"));
    EXPECT_FALSE(ListNameSaysSfv("/d.sfv/SHA256SUMS"));
    struct Case {
        std::string line;
        std::optional<std::string> name; // nothing: skipped; empty: malformed
        std::string hash;
    };
    // In "disc  two.iso\t 363a3020 \r" the blank and carriage return at the end go first, the last
    // word is the hash, the tab and blank before it are dropped, and the two blanks inside the
    // name stay. A '#' starts a name here, not a comment. The string with the NUL is given its
    // length, 7 + 1 + 8 + 1 + 8 = 25, or it would end at "nul.iso". The byte order mark is a
    // literal of its own because the 'b' of "bom" would otherwise be read as a further digit of
    // \xBF.
    const Case cases[] = {
        {"; Generated by a tool", std::nullopt, ""},
        {"   ", std::nullopt, ""},
        {"disc one.iso 363A3020", "disc one.iso", "363A3020"},
        {"disc  two.iso\t 363a3020 \r", "disc  two.iso", "363a3020"},
        {"#hash.iso 363A3020", "#hash.iso", "363A3020"},
        {"\xEF\xBB\xBF"
         "bom.iso 363A3020",
         "bom.iso", "363A3020"},                                 // Windows tools' first line
        {std::string("nul.iso\0evil.exe 363A3020", 25), "", ""}, // no file's name
        {"CRC32 (tagged.iso) = 363a3020", "tagged.iso", "363a3020"},
        {"\\CRC32 (two\\nlines) = 363a3020", "two\nlines", "363a3020"},
        {"363A3020", "", ""},           // no name
        {"short.iso 363A302", "", ""},  // seven digits
        {"wrong.iso 363A302G", "", ""}, // no hexadecimal
        {"sha.iso " + std::string(kHelloSha256), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The path's ending alone asks for the SFV reading; the line itself comes from the table.
        ChecksumListReader reader = ChecksumListReader::ForList("/d/CHECKSUMS.sfv");
        const std::optional<ChecksumLine> line = reader.Read(c.line);
        ASSERT_EQ(line.has_value(), c.name.has_value());
        if (!line)
            continue;
        EXPECT_EQ(line->Valid(), !c.name->empty());
        if (c.name->empty())
            continue;
        EXPECT_EQ(line->fileName, *c.name);
        EXPECT_EQ(line->hash, c.hash);
        EXPECT_EQ(line->kind, Algorithm::CRC32);
    }
}

TEST(ChecksumListReader, OneBlankOrTheMarkerButNotBothInOneList) {
    const std::string h = kHelloSha256;
    // With one blank and then a letter, "a.iso" fits neither the two-blank form nor the " *"
    // marker, so this first line settles the list as the reversed form, and the reader remembers
    // it.
    ChecksumListReader reversed;
    EXPECT_EQ(reversed.Read(h + " a.iso")->fileName, "a.iso");
    EXPECT_EQ(reversed.Read(h + "\tb.iso")->fileName, "b.iso");
    // After the reversed form, a marker is part of the name.
    EXPECT_EQ(reversed.Read(h + " *c.iso")->fileName, "*c.iso");

    // The other way round: once a line with a marker has been read, a single blank before the name
    // is malformed, where the reader above took the same form as good.
    ChecksumListReader marked;
    EXPECT_EQ(marked.Read(h + " *a.iso")->fileName, "a.iso");
    EXPECT_FALSE(marked.Read(h + " b.iso")->Valid());
}

// An empty line between two others is kept as an empty view, but a line feed at the very end does
// not open another line: "a\n" is one line, and empty text is none.
TEST(SplitLines, LineFeedsWithOrWithoutCarriageReturns) {
    EXPECT_EQ(SplitLines("a\r\nb\n\nc"), (std::vector<std::string_view>{"a", "b", "", "c"}));
    EXPECT_EQ(SplitLines("a\n"), std::vector<std::string_view>{"a"});
    EXPECT_TRUE(SplitLines("").empty());
}

// Kind says what to do with the paste: Unchanged leaves the text as it is, Hash puts one hash in
// its place, and the others give a reason why none was taken.
TEST(HashFromPastedText, WhatTheHashBoxReceives) {
    using Kind = PastedHash::Kind;
    // The UTF-8 bytes of the no-break space, the zero-width space and the byte order mark, which a
    // check for ASCII blanks would not notice.
    const std::string nbsp = "\xC2\xA0", zwsp = "\xE2\x80\x8B", bom = "\xEF\xBB\xBF";
    struct Case {
        std::string text;
        std::string pathFile;
        Kind kind;
        // Empty for every kind but Hash: a refused or unchanged paste must hand back no digest.
        std::string hash;
    };
    // With several lines, the shared parts at the end of the paths are counted. For
    // /dl/arm64/image.img the line amd64/image.img shares one part and arm64/image.img two, so the
    // second wins; a leading "./" does not count. For /dl/image.img both share one part, which is
    // Ambiguous with two different hashes but no trouble when the hashes are equal. Names are
    // compared with their case, so B.ISO is not b.iso.
    const Case cases[] = {
        // A bare hash is pasted as it always was.
        {kHelloMd5, "", Kind::Unchanged, ""},
        {"  "s + kHelloSha256 + "\r\n", "", Kind::Unchanged, ""},
        {"not a hash at all", "", Kind::Unchanged, ""},
        {"line one\nline two", "a.iso", Kind::Unchanged, ""},
        // Unicode blanks from a web page.
        {nbsp + kHelloSha256 + nbsp, "", Kind::Hash, kHelloSha256},
        {bom + zwsp + kHelloMd5 + zwsp + "\n", "", Kind::Hash, kHelloMd5},
        {kHelloSha256 + nbsp + nbsp + "ubuntu.iso", "", Kind::Hash, kHelloSha256},
        // One named line: its hash, unless the path box names another file.
        {kHelloSha256 + "  ubuntu.iso", "", Kind::Hash, kHelloSha256},
        {kHelloSha256 + " *ubuntu.iso\r\n", "/dl/ubuntu.iso", Kind::Hash, kHelloSha256},
        {kHelloSha256 + "  amd64/ubuntu.iso", "/dl/arm64/ubuntu.iso", Kind::Hash, kHelloSha256},
        {kHelloSha256 + " *debian-12.iso\r\n", "/dl/ubuntu.iso", Kind::OtherFile, ""},
        {"SHA256 (ubuntu.iso) = "s + kHelloSha256, "", Kind::Hash, kHelloSha256},
        {"SHA2-256(ubuntu.iso)= "s + kHelloSha256, "", Kind::Hash, kHelloSha256},
        {"MD5 (ubuntu.iso) = "s + kHelloMd5, "", Kind::Hash, kHelloMd5},
        {"sha256:"s + kHelloSha256, "", Kind::Hash, kHelloSha256},
        {"SHA1:"s + kHelloSha1, "", Kind::Hash, kHelloSha1},
        {"Md5:"s + kHelloMd5, "", Kind::Hash, kHelloMd5},
        // Said plainly when the stated algorithm and the hash disagree.
        {"sha256:"s + kHelloMd5, "", Kind::Disagrees, ""},
        {"SHA1 (f) = "s + kHelloSha256, "", Kind::Disagrees, ""},
        // The window verifies four kinds; lines of the others are said to
        // be for --check, and nothing is taken.
        {kHelloSha512 + "  ubuntu.iso", "", Kind::Hash, kHelloSha512},
        {"sha512:"s + kHelloSha512, "", Kind::Hash, kHelloSha512},
        {"BLAKE2b (ubuntu.iso) = "s + kHelloSha512, "", Kind::OtherAlgorithm, ""},
        {"SHA3-256(ubuntu.iso)= "s + kHelloSha256, "", Kind::OtherAlgorithm, ""},
        {"SHA384 (a.iso) = "s + std::string(96, 'a') + "\n" + kHelloMd5 + "  b.iso\n", "/dl/a.iso",
         Kind::NoMatchingLine, ""},
        // Several lines: the one naming the path box's file.
        {kHelloMd5 + "  a.iso\n"s + kHelloSha256 + "  b.iso\n", "b.iso", Kind::Hash, kHelloSha256},
        {"# list\n"s + kHelloMd5 + "  a.iso\r\n"s + kHelloSha1 + " *dir/b.iso\r\n", "b.iso",
         Kind::Hash, kHelloSha1},
        {kHelloMd5 + "  a.iso\n"s + kHelloSha256 + "  b.iso\n", "c.iso", Kind::NoMatchingLine, ""},
        {kHelloMd5 + "  a.iso\n"s + kHelloSha256 + "  b.iso\n", "", Kind::NoMatchingLine, ""},
        {kHelloMd5 + "  a.iso\n"s + kHelloSha256 + "  B.ISO\n", "b.iso", Kind::NoMatchingLine, ""},
        // The same file name in two folders: the line naming more of the
        // path wins; where two fit as well with other hashes, neither.
        {kHelloMd5 + "  amd64/image.img\n"s + kHelloSha256 + "  arm64/image.img\n",
         "/dl/arm64/image.img", Kind::Hash, kHelloSha256},
        {kHelloMd5 + "  ./amd64/image.img\n"s + kHelloSha256 + "  ./arm64/image.img\n",
         "/dl/amd64/image.img", Kind::Hash, kHelloMd5},
        {kHelloMd5 + "  amd64/image.img\n"s + kHelloSha256 + "  image.img\n", "/dl/amd64/image.img",
         Kind::Hash, kHelloMd5},
        {kHelloMd5 + "  amd64/image.img\n"s + kHelloSha256 + "  arm64/image.img\n", "/dl/image.img",
         Kind::Ambiguous, ""},
        {kHelloMd5 + "  a/image.img\n"s + kHelloMd5 + "  b/image.img\n", "/dl/image.img",
         Kind::Hash, kHelloMd5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PastedHash pasted = HashFromPastedText(c.text, c.pathFile);
        EXPECT_EQ(pasted.kind, c.kind);
        EXPECT_EQ(pasted.hash, c.hash);
    }
    // A list that says by its name that it is b2sum's: its untagged lines
    // are BLAKE2b, which the window leaves to --check, never SHA-512.
    EXPECT_EQ(HashFromPastedText(kHelloSha512 + "  ubuntu.iso\n", "/dl/ubuntu.iso", "/dl",
                                 "/dl/b2sums.txt")
                  .kind,
              Kind::OtherAlgorithm);
    // The same text under another list name: BLAKE2b and SHA-512 digests both have 128 digits, so
    // nothing but the list's name tells the two apart.
    EXPECT_EQ(HashFromPastedText(kHelloSha512 + "  ubuntu.iso\n", "/dl/ubuntu.iso", "/dl",
                                 "/dl/SHA512SUMS")
                  .kind,
              Kind::Hash);
    // A dropped list's lines name files relative to its folder: exactly one.
    const std::string list = kHelloMd5 + "  amd64/image.img\n"s + kHelloSha256 +
                             "  arm64/image.img\n" + kHelloSha1 + "  image.img\n";
    // Given the list's folder /srv/dl, a line stands for one full path, so /srv/dl/image.img takes
    // the plain image.img line although all three lines end in that name. The second path reduces
    // to /srv/dl/amd64/image.img before it is compared.
    const struct {
        std::string path;
        std::string hash;
    } dropped[] = {
        {"/srv/dl/arm64/image.img", kHelloSha256},
        {"/srv/dl/./amd64/../amd64/image.img", kHelloMd5},
        {"/srv/dl/image.img", kHelloSha1},
        {"/elsewhere/arm64/image.img", kHelloSha256}, // the list moved: by trailing parts
    };
    // Beside the file, a line for another folder is another file's, as
    // --check reads it; so is one that climbs out of the list's folder.
    const std::string other = kHelloSha256 + "  ../b/x.bin\n"s + kHelloMd5 + "  sub/y.bin\n";
    // From /dl/a the line ../b/x.bin means /dl/b/x.bin, so the equal last part is not enough for
    // /dl/a/x.bin.
    EXPECT_EQ(HashFromPastedText(other, "/dl/a/x.bin", "/dl/a").kind, Kind::NoMatchingLine);
    // The same miss with a single line is OtherFile, not NoMatchingLine, since there is one file
    // the text can be said to belong to.
    EXPECT_EQ(HashFromPastedText(kHelloSha256 + "  ../b/x.bin\n"s, "/dl/a/x.bin", "/dl/a").kind,
              Kind::OtherFile);
    EXPECT_EQ(HashFromPastedText(other, "/dl/a/y.bin", "/dl/a").kind, Kind::NoMatchingLine);
    // The path lies outside the list's folder, yet matching by trailing parts does not accept the
    // line with "..".
    EXPECT_EQ(HashFromPastedText(other, "/elsewhere/x.bin", "/dl/a").kind, Kind::NoMatchingLine);
    // Here the line does resolve to the path itself: /dl/a with ../b/x.bin is /dl/b/x.bin.
    EXPECT_EQ(HashFromPastedText(other, "/dl/b/x.bin", "/dl/a").hash, kHelloSha256);
    EXPECT_EQ(HashFromPastedText(other, "/dl/a/sub/y.bin", "/dl/a").hash, kHelloMd5);
    for (const auto& d : dropped)
        EXPECT_EQ(HashFromPastedText(list, d.path, "/srv/dl").hash, d.hash) << d.path;
    // When the one line is for another file, its name is handed back, so that the user can be told
    // which.
    EXPECT_EQ(HashFromPastedText(kHelloSha256 + " *debian-12.iso"s, "/dl/ubuntu.iso").fileName,
              "debian-12.iso");
    // The message gives both sides of the conflict: the algorithm the text states, and the one
    // that its 32 digits point to.
    EXPECT_EQ(HashFromPastedText("sha256:"s + kHelloMd5, "").message,
              "The text says SHA256, but its hash has 32 digits (MD5)");
}

} // namespace
} // namespace tamsel
