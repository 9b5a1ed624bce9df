/*
 * Checks how the menu entries for Linux file managers are built, planned, written and removed.
 * ExplorerVerbFiles turns a program path into twelve texts, each with its path relative to a data
 * folder. PlanDesktopFiles sorts those paths into ones to write and ones to remove, and
 * WriteDesktopFile and RemoveOwnDesktopFiles then act on the disk. IsOwnDesktopFile draws the line
 * between Tamsel's text and the user's. The tests pick files by index, so the order of the twelve
 * is a contract they share. The tests that put entries into a home folder are built only off
 * Windows.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "core/desktop/DesktopFiles.h"
#include "core/verify/ListDiscovery.h"
#include "core/verify/ListMaking.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

TEST(DesktopFiles, QuotingKeepsTheProgramPathOneArgument) {
    // Two layers of escaping meet in an Exec value: the quoted argument needs a backslash before a
    // quote, dollar, backtick or backslash, and the entry's string value then doubles each
    // backslash. So one quote gets two backslashes before it, and a single backslash ends up as
    // four. A percent sign is doubled because it would otherwise start a field code such as %f.
    const std::pair<const char*, const char*> desktop[] = {
        {"/opt/tamsel/bin/tamsel", "\"/opt/tamsel/bin/tamsel\""},
        {"/home/a b/tamsel", "\"/home/a b/tamsel\""},
        {"/x/\"q\"/t", "\"/x/\\\\\"q\\\\\"/t\""},
        {"/x/$HOME/`id`", "\"/x/\\\\$HOME/\\\\`id\\\\`\""},
        {"/x/back\\slash", "\"/x/back\\\\\\\\slash\""},
        {"/x/100%/t", "\"/x/100%%/t\""},
    };
    for (const auto& [path, quoted] : desktop)
        EXPECT_EQ(QuoteDesktopExecArgument(path), quoted) << path;
    // Nothing can be escaped inside shell single quotes, so the apostrophe closes the string,
    // follows as \' and opens a new string; the shell joins the three parts into one argument.
    EXPECT_EQ(QuoteShellArgument("/home/ann's/t m"), "'/home/ann'\\''s/t m'");
}

TEST(DesktopFiles, OneFileForEachFileManager) {
    const auto files = ExplorerVerbFiles("/home/a b/tamsel");
    // An assertion that stops the test, as the indexes up to 11 below would read past the end of a
    // shorter vector.
    ASSERT_EQ(files.size(), 12u);
    EXPECT_EQ(files[0].relativePath, "applications/tamsel-open-with.desktop");
    // The newlines at both ends make the search match a whole line, so extra words before or after
    // the command fail it. The -- keeps a file name that starts with a dash from being read as an
    // option.
    EXPECT_NE(files[0].contents.find("\nExec=\"/home/a b/tamsel\" -- %f\n"), std::string::npos);
    EXPECT_NE(files[0].contents.find("\nMimeType=application/octet-stream;\n"), std::string::npos);
    EXPECT_EQ(files[1].relativePath, "kio/servicemenus/tamsel.desktop");
    EXPECT_TRUE(files[1].executable);
    EXPECT_NE(files[1].contents.find("\nMimeType=all/allfiles;\n"), std::string::npos);
    EXPECT_EQ(files[2].relativePath, "nautilus/scripts/Tamsel");
    EXPECT_TRUE(files[2].executable);
    // Nemo and Nautilus texts hold the path in shell single quotes, while the .desktop files use
    // the double-quoted form. The two quoting functions are not interchangeable here.
    EXPECT_NE(files[2].contents.find("\nexec '/home/a b/tamsel' -- \"$1\"\n"), std::string::npos);
    EXPECT_EQ(files[3].relativePath, "nemo/actions/tamsel.nemo_action");
    EXPECT_NE(files[3].contents.find("\nExec='/home/a b/tamsel' -- %F\n"), std::string::npos);

    // Checksum lists open the list window, from their own type.
    EXPECT_EQ(files[4].relativePath, "applications/tamsel-list.desktop");
    EXPECT_EQ(files[5].relativePath, "kio/servicemenus/tamsel-list.desktop");
    for (const DesktopFile& file : {files[4], files[5]}) {
        EXPECT_NE(file.contents.find("\nExec=\"/home/a b/tamsel\" --list -- %f\n"),
                  std::string::npos);
        EXPECT_NE(file.contents.find("\nMimeType=text/x-checksum-list;\n"), std::string::npos);
        EXPECT_NE(file.contents.find("\nName=Check the files listed here\n"), std::string::npos);
    }
    EXPECT_EQ(files[6].relativePath, "nemo/actions/tamsel-list.nemo_action");
    EXPECT_NE(files[6].contents.find("\nExec='/home/a b/tamsel' --list -- %F\n"),
              std::string::npos);
    EXPECT_EQ(files[7].relativePath, "mime/packages/tamsel-checksum-list.xml");
    // The type definition must not hold the program path: it is the same for every installation,
    // which lets a later test compare it with the packaged file.
    EXPECT_EQ(files[7].contents.find("tamsel\""), std::string::npos);

    // Folders, and any files and folders selected, make a list in the list
    // window: every path selected is passed.
    EXPECT_EQ(files[8].relativePath, "applications/tamsel-make.desktop");
    EXPECT_NE(files[8].contents.find("\nMimeType=inode/directory;\n"), std::string::npos);
    EXPECT_EQ(files[9].relativePath, "kio/servicemenus/tamsel-make.desktop");
    EXPECT_NE(files[9].contents.find("\nMimeType=inode/directory;all/allfiles;\n"),
              std::string::npos);
    for (const DesktopFile& file : {files[8], files[9]}) {
        EXPECT_NE(file.contents.find("\nExec=\"/home/a b/tamsel\" --make -- %F\n"),
                  std::string::npos);
        EXPECT_NE(file.contents.find("\nName=Make a checksum list with Tamsel\n"),
                  std::string::npos);
    }
    EXPECT_EQ(files[10].relativePath, "nautilus/scripts/Make a checksum list with Tamsel");
    EXPECT_TRUE(files[10].executable);
    // "$@" hands over each selected path as its own argument, spaces kept, where the script that
    // opens a single file passes just "$1".
    EXPECT_NE(files[10].contents.find("\nexec '/home/a b/tamsel' --make -- \"$@\"\n"),
              std::string::npos);
    EXPECT_EQ(files[11].relativePath, "nemo/actions/tamsel-make.nemo_action");
    EXPECT_NE(files[11].contents.find("\nExec='/home/a b/tamsel' --make -- %F\n"),
              std::string::npos);
    EXPECT_NE(files[11].contents.find("\nSelection=notnone\n"), std::string::npos);
}

// The file type the desktop gives lists, and the Nemo action's name ends,
// take a file for a list only where the program does too; the installed
// package carries the same definitions.
TEST(DesktopFiles, TheListFileTypeAgreesWithTheProgramsOwnRule) {
    // Models how a desktop matches names: case is dropped, then the name must equal one of three
    // whole names or end in a listed suffix. "SHA256.sig" becomes "sha256.sig" and matches whole,
    // while "other.sig" matches neither way.
    auto typed = [](std::string name) {
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "checksum" || name == "sha256.sig" || name == "sha512.sig")
            return true;
        // The suffixes come from the program's own table, so a new one is tested here without an
        // edit. They must be lower case, as the name has been lowered by now.
        for (std::string_view suffix : kChecksumListSuffixes) {
            if (name.ends_with(suffix))
                return true;
        }
        return false;
    };
    const std::pair<const char*, bool> names[] = {
        {"SHA256SUMS", true},
        {"sha512sums.txt", true},
        {"B2SUMS", true},
        {"CHECKSUM", true},
        {"release.checksum.txt", true},
        {"x.iso.sha256", true},
        {"x.iso.SHA512", true},
        {"tool.md5", true},
        {"foo.DIGESTS", true},
        {"SHA256.sig", true},
        {"SHA256SUMS.asc", false},
        {"SHA256SUMS.gpg", false},
        {"SHA256SUMS.sign", false},
        {"x.iso.sha256.minisig", false},
        {"x.iso", false},
        {"readme.txt", false},
        {"other.sig", false},
        // Where the name only holds the words, neither takes it for a list.
        {"sums-tool.tar.gz", false},
        {"checksummer.iso", false},
        {"SHA256SUMS.old", false},
    };
    for (const auto& [name, list] : names) {
        // Both rules are held against the expected value and not just against each other, so a
        // mistake they share still shows.
        EXPECT_EQ(typed(name), list) << name;
        EXPECT_EQ(IsChecksumListName(name), list) << name;
    }
    // Every list Tamsel makes is taken for one.
    for (const AlgorithmInfo& info : Algorithms()) {
        // Covers both forms of the name, with and without a file it is made for, for each
        // algorithm in the table.
        for (const std::string& made :
             {ListNameFor(info.algorithm), ListNameFor(info.algorithm, "disc.iso")}) {
            EXPECT_TRUE(typed(made)) << made;
            EXPECT_TRUE(IsChecksumListName(made)) << made;
        }
    }

    const std::string package = ChecksumListMimePackage();
    // The installed copy has to equal the generated text in full, so a change to the generator
    // needs the same change in the packaging folder. TAMSEL_PACKAGING must be a string literal for
    // the joining to compile.
    EXPECT_EQ(test::ReadFile(TAMSEL_PACKAGING "/tamsel-checksum-list.xml"), package);
    for (std::string_view suffix : kChecksumListSuffixes)
        EXPECT_NE(package.find("<glob pattern=\"*" + std::string(suffix) + "\"/>"),
                  std::string::npos);
    // Index 6 is the Nemo action for lists. Its text from the Extensions line to the end must
    // stand unbroken in the packaged template; what comes before that line is not compared.
    // Without such a line substr throws and the test fails.
    const std::string nemo = ExplorerVerbFiles("/usr/bin/tamsel")[6].contents;
    const std::string extensions = nemo.substr(nemo.find("\nExtensions="));
    EXPECT_NE(test::ReadFile(TAMSEL_PACKAGING "/tamsel-list.nemo_action.in").find(extensions),
              std::string::npos);
}

TEST(DesktopFiles, InstalledEntriesTakeThePlaceOfTheUsersOwn) {
    const auto root = test::TempDir();
    // The first member is the user's own data folder, the second the list of system-wide ones.
    // Nothing is put under home in this test, so the removals planned below follow from what is
    // installed and not from what the user has.
    const DataFolders folders{(root / "home").string(), {(root / "usr").string()}};
    auto relativePaths = [](const std::vector<DesktopFile>& files) {
        std::vector<std::string> paths;
        for (const DesktopFile& file : files)
            paths.push_back(file.relativePath);
        return paths;
    };
    using Paths = std::vector<std::string>;
    // The same order as ExplorerVerbFiles gives; the expectations below pick from it by index.
    const Paths all = {"applications/tamsel-open-with.desktop",
                       "kio/servicemenus/tamsel.desktop",
                       "nautilus/scripts/Tamsel",
                       "nemo/actions/tamsel.nemo_action",
                       "applications/tamsel-list.desktop",
                       "kio/servicemenus/tamsel-list.desktop",
                       "nemo/actions/tamsel-list.nemo_action",
                       "mime/packages/tamsel-checksum-list.xml",
                       "applications/tamsel-make.desktop",
                       "kio/servicemenus/tamsel-make.desktop",
                       "nautilus/scripts/Make a checksum list with Tamsel",
                       "nemo/actions/tamsel-make.nemo_action"};
    EXPECT_EQ(relativePaths(PlanDesktopFiles("/t", folders).write), all);

    // The installed desktop entry puts Tamsel into every Open With list, the
    // one Nautilus shows among them.
    std::filesystem::create_directories(root / "usr/applications");
    test::WriteFileAt(root / "usr/applications/tamsel.desktop", "[Desktop Entry]\n");
    DesktopPlan plan = PlanDesktopFiles("/t", folders);
    // One installed entry takes 0 and 2 off the list, the Open With entry and the Nautilus script,
    // and leaves ten to write. The extra parentheses keep the macro from splitting the braced list
    // at its commas.
    EXPECT_EQ(relativePaths(plan.write), (Paths{all[1], all[3], all[4], all[5], all[6], all[7],
                                                all[8], all[9], all[10], all[11]}));
    EXPECT_EQ(relativePaths(plan.remove), (Paths{all[0], all[2]}));

    for (const char* folder : {"kio/servicemenus", "nemo/actions", "mime/packages"})
        std::filesystem::create_directories(root / "usr" / folder);
    // Left out are 0 and 2, already covered by tamsel.desktop, and 10, the second Nautilus script.
    // That script is still expected among the removals, so the other installed entries are enough
    // to replace it. The same dummy text goes into each file, as its presence is what counts.
    for (std::size_t i : {1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 11u})
        test::WriteFileAt(root / "usr" / all[i], "[Desktop Entry]\n");
    plan = PlanDesktopFiles("/t", folders);
    EXPECT_TRUE(plan.write.empty());
    EXPECT_EQ(relativePaths(plan.remove), all);
}

TEST(DesktopFiles, OwnTextsAreKnownWhateverTheProgramPath) {
    // The second path holds an apostrophe, space, double quotes, dollar, percent, backslash and
    // tab, so every quoting rule has to be undone correctly for the text to be recognised.
    const std::string programs[] = {"/usr/bin/tamsel", "/home/ann's/b \"x\" $y/100%/t\\a\tb"};
    for (const std::string& program : programs) {
        for (const DesktopFile& file : ExplorerVerbFiles(program)) {
            // No program path is passed in, so ownership has to be decided from the text and the
            // relative path alone.
            EXPECT_TRUE(IsOwnDesktopFile(file.relativePath, file.contents)) << file.relativePath;
            // An earlier version's file, without the first comment (the
            // list type came with it).
            std::string earlier = file.contents;
            const std::size_t comment = earlier.find("# Written by");
            if (comment == std::string::npos)
                continue;
            // The + 1 takes the newline too: with the comment at 10 and its newline at 50, 41
            // characters go and no blank line stays behind.
            earlier.erase(comment, earlier.find("\n", comment) - comment + 1);
            if (file.relativePath.starts_with("nautilus/"))
                earlier.insert(
                    10, "# Opens the selected file in Tamsel; written by Tamsel at each start.\n");
            EXPECT_TRUE(IsOwnDesktopFile(file.relativePath, earlier)) << file.relativePath;
        }
    }
    // Any change of the user's, the Exec line and comments included, makes
    // the file theirs; so does a path quoted otherwise than Tamsel quotes.
    const DesktopFile nemo = ExplorerVerbFiles("/opt/t")[3];
    std::string wrapper = nemo.contents;
    // Eight characters are the six of /opt/t and its two quotes. The result is a well-formed
    // command that runs another program first, which must count as the user's.
    wrapper.replace(wrapper.find("'/opt/t'"), 8, "'/opt/wrap' '/opt/t'");
    std::string unquoted = nemo.contents;
    unquoted.replace(unquoted.find("'/opt/t'"), 8, "/opt/t");
    std::string commented = nemo.contents;
    commented.insert(commented.find("Exec="), "# mine\n");
    for (const std::string& changed :
         {wrapper, unquoted, commented, nemo.contents + "Quote=double\n", nemo.contents.substr(1),
          std::string()})
        EXPECT_FALSE(IsOwnDesktopFile(nemo.relativePath, changed)) << changed;
    // Tamsel's own text under another entry's path is not recognised: contents are judged against
    // what belongs at that path.
    EXPECT_FALSE(IsOwnDesktopFile("applications/tamsel-open-with.desktop", nemo.contents));
}

#if !defined(_WIN32)
TEST(DesktopFiles, OnlyTheFilesTamselWroteAreRemoved) {
    const auto home = test::TempDir();
    // The entries name an old build, while the removal below is given files made for an empty
    // program path. Entries are thus found by their place and form, whatever program they name.
    const auto written = ExplorerVerbFiles("/home/ann/old build/tamsel");
    for (const DesktopFile& file : written) {
        std::filesystem::create_directories((home / file.relativePath).parent_path());
        test::WriteFileAt(home / file.relativePath, file.contents);
    }
    // A file the user changed is theirs now (an edited Exec line too); so is
    // a link.
    std::string wrapped = written[0].contents;
    // Five is the length of "Exec=", and replacing zero characters inserts the wrapper right
    // before the quoted program.
    wrapped.replace(wrapped.find("Exec=") + 5, 0, "/usr/bin/wrapper ");
    test::WriteFileAt(home / written[0].relativePath, wrapped);
    test::WriteFileAt(home / written[3].relativePath, written[3].contents + "Quote=double\n");
    // The file has to go first, as create_symlink fails where something already exists. The link
    // then points to one of Tamsel's own files, and must still be kept.
    std::filesystem::remove(home / written[1].relativePath);
    std::filesystem::create_symlink(home / written[2].relativePath, home / written[1].relativePath);

    auto path = [&](std::size_t i) { return (home / written[i].relativePath).string(); };
    const DesktopRemoval result = RemoveOwnDesktopFiles(home.string(), ExplorerVerbFiles(""));
    EXPECT_EQ(result.removed, (std::vector<std::string>{path(2), path(4), path(5), path(6), path(7),
                                                        path(8), path(9), path(10), path(11)}));
    // The three kept and nine removed make up all twelve, so every file is reported once.
    EXPECT_EQ(result.kept, (std::vector<std::string>{path(0), path(1), path(3)}));
    EXPECT_EQ(test::ReadFile(path(0)), wrapped);
    // The link's target, file 2, has just been removed. is_symlink looks at the link itself, so it
    // holds for a dangling one, where exists would say false.
    EXPECT_TRUE(std::filesystem::is_symlink(path(1)));
    EXPECT_EQ(RemoveOwnDesktopFiles(home.string(), ExplorerVerbFiles("")).removed.size(), 0u);
}

// A start writes where nothing is, replaces only Tamsel's own text, and
// leaves the user's files and links (and what they point to) alone.
TEST(DesktopFiles, AStartWritesNeitherOverTheUsersFilesNorThroughLinks) {
    const auto home = test::TempDir();
    const auto outside = test::WriteFile("my-script.sh", "#!/bin/sh\necho mine\n");
    const auto files = ExplorerVerbFiles("/opt/new/tamsel");
    const auto old = ExplorerVerbFiles("/opt/old/tamsel");
    for (const DesktopFile& file : files)
        std::filesystem::create_directories((home / file.relativePath).parent_path());
    std::string edited = old[0].contents;
    // Eleven is the length of "Name=Tamsel". One changed label is enough to make the whole entry
    // the user's.
    edited.replace(edited.find("Name=Tamsel"), 11, "Name=Check it");
    test::WriteFileAt(home / files[0].relativePath, edited);
    test::WriteFileAt(home / files[1].relativePath, old[1].contents);
    std::filesystem::create_symlink(outside, home / files[2].relativePath);
    // files[3]: nothing there yet.

    EXPECT_EQ(WriteDesktopFile(home.string(), files[0]), EntryWrite::KeptUsers);
    // This file holds Tamsel's own text for another program path, so it is replaced and now names
    // the new program.
    EXPECT_EQ(WriteDesktopFile(home.string(), files[1]), EntryWrite::Written);
    EXPECT_EQ(WriteDesktopFile(home.string(), files[2]), EntryWrite::KeptUsers);
    EXPECT_EQ(WriteDesktopFile(home.string(), files[3]), EntryWrite::Written);
    // The call before wrote exactly this text, so a repeated start reports that there was nothing
    // to do.
    EXPECT_EQ(WriteDesktopFile(home.string(), files[3]), EntryWrite::Unchanged);

    EXPECT_EQ(test::ReadFile(home / files[0].relativePath), edited);
    EXPECT_EQ(test::ReadFile(home / files[1].relativePath), files[1].contents);
    EXPECT_TRUE(std::filesystem::is_symlink(home / files[2].relativePath));
    EXPECT_EQ(test::ReadFile(outside), "#!/bin/sh\necho mine\n");
    EXPECT_EQ(test::ReadFile(home / files[3].relativePath), files[3].contents);
    // Just the two entries written here are looked at. The owner's execute bit must match the
    // executable flag both ways: set where it is asked for, absent where not.
    for (std::size_t i : {1u, 3u}) {
        const auto perms = std::filesystem::status(home / files[i].relativePath).permissions();
        EXPECT_EQ((perms & std::filesystem::perms::owner_exec) != std::filesystem::perms::none,
                  files[i].executable);
    }
    // Nothing half-written is left beside them.
    for (const DesktopFile& file : std::vector(files.begin(), files.begin() + 4)) {
        // The first four files lie in four different folders, so each folder should hold one
        // entry; a leftover temporary file would make it two.
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator((home / file.relativePath).parent_path()))
            ++count;
        EXPECT_EQ(count, 1u) << file.relativePath;
    }
}

// Entries are written through the file-system seam: on a full disk neither
// part of a new entry nor a changed earlier one is left.
TEST(DesktopFiles, AFailedWriteLeavesWhatWasThere) {
    // Fails each write and inherits the rest from FileSystem, so an entry gets as far as writing
    // its contents before it fails.
    class FullDisk : public FileSystem {
    public:
        std::int64_t Write(FileHandle, const void*, std::size_t) override { return -1; }
    } full;
    const auto home = test::TempDir();
    const auto files = ExplorerVerbFiles("/opt/new/tamsel");
    const auto old = ExplorerVerbFiles("/opt/old/tamsel");
    const auto folder = [&](std::size_t i) { return (home / files[i].relativePath).parent_path(); };
    // Only the folder of file 1 is made beforehand. is_empty throws on a missing path, so the
    // check on folder 0 also relies on WriteDesktopFile having made that folder before the write
    // failed.
    std::filesystem::create_directories(folder(1));
    test::WriteFileAt(home / files[1].relativePath, old[1].contents);

    EXPECT_EQ(WriteDesktopFile(home.string(), files[0], full), EntryWrite::Failed);
    EXPECT_EQ(WriteDesktopFile(home.string(), files[1], full), EntryWrite::Failed);
    EXPECT_TRUE(std::filesystem::is_empty(folder(0)));
    EXPECT_EQ(test::ReadFile(home / files[1].relativePath), old[1].contents);
    // The empty braces become the end iterator, so this counts the folder's entries: the earlier
    // file and no temporary one beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder(1)), {}), 1);
}
#endif

TEST(DesktopFiles, AProgramInTheTemporaryFolderIsNotRegistered) {
#if defined(TAMSEL_INSTRUMENTED)
    // In an instrumented build even an installed path counts as temporary, so such a build does
    // not register itself.
    EXPECT_TRUE(IsTemporaryProgram("/usr/bin/tamsel"));
#else
    // The program lies a folder deeper than the temporary folder itself, so the check has to cover
    // everything below it and not just direct children.
    EXPECT_TRUE(IsTemporaryProgram((std::filesystem::temp_directory_path() / "b/tamsel").string()));
    EXPECT_FALSE(IsTemporaryProgram("/usr/bin/tamsel"));
    EXPECT_FALSE(IsTemporaryProgram("/opt/tamsel"));
#endif
}

} // namespace
} // namespace tamsel
