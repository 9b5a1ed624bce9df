// The Windows pieces, run under Windows or Wine: the Explorer command in a
// scratch registry key, the command line read back as the program reads it,
// long and non-ASCII paths, devices and pipes, the program file itself.
//
// <windows.h> comes first here, in full, cryptography names and all: the
// program's own headers must not care what came before them.
#include <windows.h>
// (after it, as it wants)
#include <shellapi.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/checksum/CheckRun.h"
#include "core/desktop/WindowsShell.h"
#include "core/hashing/FileDigest.h"
#include "core/hashing/HashText.h"
#include "core/hashing/InputFile.h"
#include "core/io/NativePath.h"
#include "core/process/Process.h"
#include "core/process/WindowsCommandLine.h"
#include "core/report/ReportFile.h"
#include "core/report/Reports.h"
#include "core/verify/ListDiscovery.h"
#include "core/verify/VerifyRules.h"
#include "support/TestEnvironment.h"

namespace tamsel {
namespace {

// The SHA-256 of the six bytes "hello\n", which the tests below write as their sample file. The
// hashing tests compare it as plain text, so a digest in uppercase hex would fail.
const std::string kHelloSha256 = "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";

// What CommandLineToArgvW, the system's own reading, makes of a command line.
std::vector<std::string> SystemSplit(const std::string& commandLine) {
    int count = 0;
    // The widened temporary lives until the end of this statement, which is long enough because
    // the result is a block of its own. For an empty line the system gives the running program's
    // path instead of no arguments, so callers here put at least a program name in front.
    LPWSTR* arguments = CommandLineToArgvW(Widen(commandLine).c_str(), &count);
    std::vector<std::string> split;
    for (int i = 0; i < count; ++i)
        split.push_back(Narrow(arguments[i]));
    // The pointer array and the strings it points at are one allocation, so a single LocalFree
    // releases both. It has to follow the loop, which copies each string out first.
    LocalFree(arguments);
    return split;
}

// Wine's ntdll exports wine_get_version and the one in Windows does not. The module is loaded in
// every process, so a handle lookup is enough and there is nothing to free. Two tests use this to
// skip what Wine does not enforce: the rights of a registry handle and locked byte ranges.
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A key of its own under HKEY_CURRENT_USER, in the place of the classes root.
class ScratchClasses {
public:
    // The process id keeps test runs at the same time apart, and the suffix keeps two keys within
    // one test apart, such as " user" and " machine". If the key cannot be created, Key() stays
    // null.
    explicit ScratchClasses(const std::wstring& which = L"") {
        m_name = L"Software\\Tamsel tests\\" + std::to_wstring(GetCurrentProcessId()) + which;
        RegCreateKeyExW(HKEY_CURRENT_USER, m_name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
    }
    // The tree goes with its subkeys and values. The shared parent is deleted without its tree on
    // purpose: RegDeleteKeyW refuses a key that still has subkeys, so another run's scratch key
    // survives and the last one out removes the parent.
    ~ScratchClasses() {
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_name.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tamsel tests");
    }
    // Only lent: the handle is closed by the destructor, so a caller must not close it or keep it
    // longer than this object.
    HKEY Key() const { return m_key; }
    const std::wstring& Name() const { return m_name; }

private:
    std::wstring m_name;
    HKEY m_key = nullptr;
};

// Explorer's part: the chosen file's path in the place of %1.
std::wstring WithFile(std::wstring command, const std::wstring& file) {
    // Only the first %1 is replaced, and there must be one, since a failed find would make replace
    // throw. The program's path stands before it in the command and so must not contain %1 itself.
    // Text put in is not searched again, so a file name holding a percent sign goes through
    // unchanged.
    command.replace(command.find(L"%1"), 2, file);
    return command;
}

TEST(ExplorerVerb, TheRegisteredCommandGivesBackTheSameFile) {
    ScratchClasses classes;
    ASSERT_NE(classes.Key(), nullptr);
    // A space and letters outside ASCII, so the command has to quote the path and keep it in wide
    // characters.
    const std::wstring program = L"C:\\Program Files\\T\u00e4msel \u6587\\Tamsel.exe";
    ASSERT_TRUE(WriteExplorerVerb(classes.Key(), program));
    const std::wstring command = ReadExplorerVerb(classes.Key());
    EXPECT_EQ(command, L"\"" + program + L"\" \"%1\"");

    // Each name has something a careless reading would damage: an apostrophe, two spaces in a row,
    // an ampersand and a percent sign, a network path, a character that takes two UTF-16 units, or
    // a dash right after the drive.
    for (const wchar_t* file : {
             L"C:\\Downloads\\Setup File.ZIP",
             L"C:\\Downloads\\Ann's  \u00e9t\u00e9 (2) & 100%.iso",
             L"\\\\server\\share\\\u6587\u4ef6\\a b\\c.tar.gz",
             L"D:\\\U0001F600 emoji\\x.bin",
             L"C:\\-starts with a dash.iso",
         }) {
        // Explorer's line is rebuilt here: with "C:\-starts with a dash.iso" chosen, the command
        // ends in that path inside the quotes that stood around %1. WindowsArguments must return
        // that one path without the program's name, while the system's splitter gives the program
        // first and then the file.
        const std::string commandLine = Narrow(WithFile(command, file));
        EXPECT_EQ(WindowsArguments(commandLine), std::vector<std::string>{Narrow(file)})
            << commandLine;
        EXPECT_EQ(SystemSplit(commandLine),
                  (std::vector<std::string>{Narrow(program), Narrow(file)}));
    }

    // Each start writes the command anew; --unregister takes the verb away.
    ASSERT_TRUE(WriteExplorerVerb(classes.Key(), L"C:\\Elsewhere\\Tamsel.exe"));
    // The second write replaces the first command, so a program that has moved is found at its new
    // place.
    EXPECT_EQ(ReadExplorerVerb(classes.Key()), L"\"C:\\Elsewhere\\Tamsel.exe\" \"%1\"");
    EXPECT_TRUE(RemoveExplorerVerb(classes.Key()));
    EXPECT_EQ(ReadExplorerVerb(classes.Key()), L"");
    // With the verb already gone, removal reports false. An empty program path is refused as well,
    // so a command without a program cannot be registered.
    EXPECT_FALSE(RemoveExplorerVerb(classes.Key()));
    EXPECT_FALSE(WriteExplorerVerb(classes.Key(), L""));
}

// The entry is each user's own, in their classes; a machine-wide one
// that Tamsel wrote goes, another program's stays.
TEST(ExplorerVerb, EachUserHasAnEntryOfTheirOwn) {
    ScratchClasses user(L" user");
    ScratchClasses machine(L" machine");
    // The text beside each key is only a label. It comes back as the start of the paths in
    // DesktopRemoval, which is how "USER\*\Shell\Tamsel" arises below.
    const ClassesRoots roots{{user.Key(), "USER"}, {machine.Key(), "MACHINE"}};
    const std::wstring program = L"C:\\Users\\Ann\\Tamsel\\tamsel.exe";
    ASSERT_TRUE(WriteExplorerVerb(machine.Key(), L"C:\\Program Files\\Tamsel\\Tamsel.exe"));
    ASSERT_TRUE(RegisterExplorerVerbIn(roots, program));
    EXPECT_EQ(ReadExplorerVerb(user.Key()), L"\"" + program + L"\" \"%1\"");
    // Registering writes the user's entry and also clears the machine-wide one, because that
    // command has the form Tamsel writes, even though it names a different folder.
    EXPECT_EQ(ReadExplorerVerb(machine.Key()), L"");

    ASSERT_TRUE(WriteExplorerVerb(machine.Key(), L"C:\\Tools\\viewer.exe"));
    ASSERT_TRUE(RegisterExplorerVerbIn(roots, program));
    // The same call leaves viewer.exe in place, since ownership is decided by the command and not
    // by the verb's name.
    EXPECT_EQ(ReadExplorerVerb(machine.Key()), L"\"C:\\Tools\\viewer.exe\" \"%1\"");

    // Both roots are visited and the outcome is split: the user's entry is listed as removed, and
    // the foreign machine entry as kept. The second call further down has nothing of Tamsel's to
    // take, so its removed list is empty.
    const DesktopRemoval removal = UnregisterExplorerVerbIn(roots);
    EXPECT_EQ(removal.removed, std::vector<std::string>{"USER\\*\\Shell\\Tamsel"});
    EXPECT_EQ(removal.kept, std::vector<std::string>{"MACHINE\\*\\Shell\\Tamsel"});
    EXPECT_EQ(ReadExplorerVerb(user.Key()), L"");
    EXPECT_EQ(ReadExplorerVerb(machine.Key()), L"\"C:\\Tools\\viewer.exe\" \"%1\"");
    EXPECT_TRUE(UnregisterExplorerVerbIn(roots).removed.empty());
    // Without a root of its own (a registry that cannot be opened), nothing.
    EXPECT_FALSE(RegisterExplorerVerbIn(ClassesRoots{}, program));
}

TEST(ExplorerVerb, AKeyThatMayOnlyBeReadIsRefused) {
    if (UnderWine())
        GTEST_SKIP() << "Wine does not hold a registry key to the rights it was opened with";
    // As the classes root is for a standard user: the write fails and says so.
    ScratchClasses classes;
    const std::wstring program = L"C:\\Tools\\Tamsel.exe";
    HKEY readOnly = nullptr;
    // A second handle to the same key, opened with read access only. The scratch object keeps its
    // handle with full rights, which is used afterwards to see that the refused write left no
    // command behind.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, classes.Name().c_str(), 0, KEY_READ, &readOnly),
              ERROR_SUCCESS);
    EXPECT_FALSE(WriteExplorerVerb(readOnly, program));
    RegCloseKey(readOnly);
    EXPECT_EQ(ReadExplorerVerb(classes.Key()), L"");
}

TEST(WindowsCommandLine, ReadAsTheSystemReadsIt) {
    for (const char* commandLine : {
             R"("C:\A B\Tamsel.exe" x)",
             R"(Tamsel.exe "a b" c d)",
             R"(Tamsel.exe a\\\"b "c\\" \\server\x\)",
             R"(Tamsel.exe "c""d" e f)",
             R"(Tamsel.exe """" x)",
             R"(Tamsel.exe """""" x "a"b"c)",
             R"("C:\A B\Tamsel.exe"--verify x)",
             "Tamsel.exe\t\"\xC3\xA9 \xE6\x96\x87\"\tz ",
         })
        EXPECT_EQ(SplitWindowsCommandLine(commandLine), SystemSplit(commandLine)) << commandLine;

    // Whatever an argument holds, quoted it comes back whole.
    for (const char* argument : {"", "plain", "a b", R"(end\)", R"(C:\a b\\)", R"(say "hi")",
                                 R"(\\"\"")", "\t", "\xE6\x96\x87 x"}) {
        const std::string commandLine = "Tamsel.exe " + QuoteWindowsArgument(argument);
        EXPECT_EQ(SystemSplit(commandLine), (std::vector<std::string>{"Tamsel.exe", argument}))
            << commandLine;
    }
}

TEST(WindowsShell, TheProgramKnowsItsOwnPath) {
    const std::string path = ProgramPath();
    // This ties the test to the name of its own executable, compared with case. ClassifyPath then
    // shows that the path can be used as well as printed.
    EXPECT_TRUE(path.ends_with("\\tamsel_core_tests.exe")) << path;
    EXPECT_EQ(ClassifyPath(path), PathKind::Readable);
}

// A folder chain whose path is longer than MAX_PATH, with non-ASCII names,
// made through the \\?\ form.
std::wstring MakeLongFolder() {
    std::wstring folder = SystemPath(Narrow(test::TempDir().wstring()));
    if (!folder.starts_with(L"\\\\?\\"))
        folder = L"\\\\?\\" + folder;
    // Each level adds 48 characters: a backslash, seven for the words and spaces, and forty times
    // d. Starting from 60, eight levels give 444, the first length not below 400. The folders are
    // made one at a time because CreateDirectoryW creates only the last part of a path, and each
    // name stays well under the limit of 255 for one part.
    while (folder.size() < 400) {
        folder += L"\\\u00e9t\u00e9 \u6587\u4ef6 " + std::wstring(40, L'd');
        EXPECT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
    }
    return folder;
}

TEST(WindowsPaths, LongAndNonAsciiPathsAreHashedAndReportedInto) {
    const std::wstring folder = MakeLongFolder();
    const std::wstring file = folder + L"\\hello \u00e9.txt";
    test::WriteFileAt(file, "hello\n");
    // Looked up through the prefixed path directly, so a fixture that was not written stops the
    // test here and is not mistaken for a fault in the path handling.
    ASSERT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);

    // As the user gives it: no prefix, and forward slashes too.
    std::string plain = Narrow(file.substr(4));
    ASSERT_GT(plain.size(), MAX_PATH);
    // The prefix cut off above has to be put back exactly, since the system takes a path this long
    // only in that form.
    EXPECT_EQ(SystemPath(plain), file);
    std::string slashed = plain;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    for (const std::string& path : {plain, slashed}) {
        EXPECT_EQ(ClassifyPath(path), PathKind::Readable) << path;
        DigestProgress progress;
        std::string digest;
        EXPECT_EQ(HashFileSha256(path, digest, progress), DigestStatus::Ok) << path;
        EXPECT_EQ(digest, kHelloSha256);
        // HashFileWithProvider is a separate entry point from HashFileSha256, so it is tried with
        // the same long paths. The buffer is reused, and each call has to replace the digest from
        // the one before.
        EXPECT_EQ(HashFileWithProvider(Algorithm::MD5, path, digest, progress), DigestStatus::Ok);
        EXPECT_EQ(digest, "b1946ac92492d2347c6235b4d2611184");
    }
    EXPECT_EQ(ClassifyPath(Narrow(folder.substr(4))), PathKind::Directory);
    // A long path that does not exist must be told apart from one that is merely too long to open
    // without the prefix.
    EXPECT_EQ(ClassifyPath(plain + ".gone"), PathKind::Missing);

    // A report into the same folder, and over it again.
    const std::string report = Narrow(folder.substr(4)) + "\\report \u00e9.txt";
    ReportValues values;
    values.filePath = plain;
    for (int round = 0; round < 2; ++round)
        ASSERT_EQ(WriteReportFile(report, ReportKind::Text, values, "", ""), ReportWrite::Written);
    std::FILE* in = OpenFile(report, "rb");
    ASSERT_NE(in, nullptr);
    // Room for the first 4096 bytes, then cut to what was read, so the search does not run over
    // padding zeros. The path has to appear within that part of the report.
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), in));
    std::fclose(in);
    EXPECT_NE(text.find(plain), std::string::npos) << text;
}

TEST(WindowsPaths, AFileStillOpenForWritingElsewhereIsHashed) {
    const std::string path = test::WriteFile("downloading.iso", "hello\n").string();
    // As a browser holds a download: writing, letting others read.
    HANDLE writer = CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    DigestProgress progress;
    std::string digest;
    // The writer is already open, so the reader's own open has to allow others to write. If it
    // shared only reading, Windows would refuse it with a sharing violation, although the writer
    // permits readers.
    EXPECT_EQ(HashFileSha256(path, digest, progress), DigestStatus::Ok);
    EXPECT_EQ(digest, kHelloSha256);
    EXPECT_EQ(HashFileWithProvider(Algorithm::SHA1, path, digest, progress), DigestStatus::Ok);
    CloseHandle(writer);
}

TEST(WindowsPaths, ALockedFileIsAReadFailureNotAHang) {
    if (UnderWine())
        GTEST_SKIP() << "Wine does not keep other handles out of a locked range";
    const std::string path = test::WriteFile("locked.iso", std::string(100000, 'x')).string();
    // The handle shares both reading and writing, so opening the file elsewhere succeeds and the
    // failure comes from the read itself.
    HANDLE holder = CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // All zero means the range starts at offset 0. The same structure and length are given to
    // UnlockFileEx, which must name exactly the range that was locked.
    OVERLAPPED from{};
    ASSERT_TRUE(
        LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 4096, 0, &from));
    DigestProgress progress;
    std::string digest;
    // The first 4096 bytes are locked, and the lock belongs to the holder's handle, so a read
    // through a different handle fails even within the same process. It fails at once and does not
    // wait, and both hashing functions must pass that on as ReadFailed.
    EXPECT_EQ(HashFileSha256(path, digest, progress), DigestStatus::ReadFailed);
    EXPECT_EQ(HashFileWithProvider(Algorithm::MD5, path, digest, progress),
              DigestStatus::ReadFailed);
    UnlockFileEx(holder, 0, 4096, 0, &from);
    CloseHandle(holder);
}

TEST(WindowsPaths, DevicesAndPipesAreNotRegularFiles) {
    const test::NamedPipe pipe;
    for (const std::string& path : {std::string("NUL"), std::string("CON"), std::string("COM1"),
                                    std::string("nul"), std::string("\\\\.\\NUL"), pipe.Path()}) {
        EXPECT_EQ(ClassifyPath(path), PathKind::Special) << path;
        InputFile input;
        // None of the three calls may connect to the pipe on the way to refusing it, because that
        // would use up the one connection tried after the loop.
        EXPECT_FALSE(input.Open(path)) << path;
        EXPECT_EQ(CheckVerifyInputs(path, kHelloSha256).problem, InputProblem::NotAFile) << path;
    }
    // The pipe was left alone: its one connection is still free.
    HANDLE client = CreateFileW(Widen(pipe.Path()).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                0, nullptr);
    EXPECT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
    if (client != INVALID_HANDLE_VALUE)
        CloseHandle(client);
    EXPECT_NE(std::string(MessageFor(InputProblem::NotAFile)).find("NUL, CON, COM1"),
              std::string::npos);
    // A file in the device namespace's drive form is still a file.
    EXPECT_FALSE(IsDevicePath(L"\\\\.\\C:\\folder\\file.iso"));
    // \\.\C: alone is the volume itself and so a device. Once a folder and a file follow the
    // drive, the path names an ordinary file.
    EXPECT_TRUE(IsDevicePath(L"\\\\.\\C:"));
}

TEST(WindowsPaths, TheBannerGoesToTheUsersOwnFolder) {
    const auto local = test::TempDir();
    test::SetEnvironment("LOCALAPPDATA", local.string());
    const std::string banner = BannerPath();
    // The path is made of LOCALAPPDATA, a Tamsel folder and the banner's file name. The test does
    // not create that folder, so saving has to cope with its absence.
    EXPECT_EQ(banner, Narrow((local / L"Tamsel" / BannerFileName()).wstring()));
    EXPECT_EQ(SaveBannerBitmap(banner, BannerDib()), BannerResult::Written);
    // The second save finds the same bitmap already in place and reports Reused, so the file is
    // not written again.
    EXPECT_EQ(SaveBannerBitmap(banner, BannerDib()), BannerResult::Reused);
    // A folder planted under the name is neither used nor replaced.
    const std::string planted = Narrow((local / L"planted.bmp").wstring());
    ASSERT_TRUE(CreateDirectoryW(SystemPath(planted).c_str(), nullptr));
    EXPECT_EQ(SaveBannerBitmap(planted, BannerDib()), BannerResult::Failed);
    test::SetEnvironment("LOCALAPPDATA", "relative");
    // A relative LOCALAPPDATA would place the banner in whatever folder is current, so it yields
    // an empty path.
    EXPECT_EQ(BannerPath(), "");
}

// The program file as the build made it; a path of the build machine's, when
// that is Linux, reached through Wine's drive for its root.
std::wstring Program() {
    // The build supplies the path as a macro. A path such as /build/x becomes Z:\build\x, while
    // one with a drive letter is passed on as it is.
    std::string path = TAMSEL_PROGRAM;
    if (path.starts_with('/')) {
        path = "Z:" + path;
        std::replace(path.begin(), path.end(), '/', '\\');
    }
    return Widen(path);
}

std::wstring VersionString(const std::vector<char>& block, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    // Version strings are stored under language and code page in hex: 0409 and 04E4 here, the same
    // pair the Translation value is checked for below. A string missing from that table comes back
    // empty and so fails its comparison.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0)
        return {};
    return static_cast<const wchar_t*>(value);
}

TEST(ProgramFile, CarriesItsVersionAndManifest) {
    const std::wstring program = Program();
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
    ASSERT_GT(size, 0u) << Narrow(program);
    std::vector<char> block(size);
    // The pointers that VerQueryValueW hands out below point into this block, so it must stay
    // alive and unchanged until the last of them has been read.
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each half holds two 16-bit numbers with the major one on top: 0x00060000 is 6 and 0, and the
    // zero lower half adds 0 and 0, which agrees with the string 6.0.0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00060000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00060000u);
    EXPECT_EQ(VersionString(block, L"FileVersion"), L"6.0.0.0");
    EXPECT_EQ(VersionString(block, L"ProductVersion"), L"6.0.0.0");
    EXPECT_EQ(VersionString(block, L"FileDescription"), L"Downloaded File Hash Verification Tool");
    EXPECT_EQ(VersionString(block, L"ProductName"), L"Tamsel");
    EXPECT_EQ(VersionString(block, L"CompanyName"), L"Fenwold");
    EXPECT_EQ(VersionString(block, L"InternalName"), L"tamsel-cli.exe");
    EXPECT_EQ(VersionString(block, L"OriginalFilename"), L"tamsel-cli.exe");
    DWORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // The language is in the low word (0409) and the code page in the high word (04E4), the
    // reverse of the order in the string table's name.
    EXPECT_EQ(*translation, 0x04E40409u);

    // As a data file the program is only mapped and none of its code runs, which is enough to read
    // its resources.
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    // Type 24 is a manifest, and number 1 is the one Windows applies to an executable when it
    // starts.
    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr);
    // A resource has no terminating zero, so its length comes from SizeofResource. The text is
    // copied because the mapped bytes are gone after FreeLibrary.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                           SizeofResource(module, manifest));
    for (const char* setting : {R"(level="asInvoker")", ">true</dpiAware>", ">true</longPathAware>",
                                R"(name="tamsel-cli.exe")", "Microsoft.Windows.Common-Controls"})
        EXPECT_NE(text.find(setting), std::string::npos) << setting;
    // Type 14 is an icon group, the entry that lists an icon's sizes.
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(128), MAKEINTRESOURCEW(14)), nullptr)
        << "the icon IDI_APP";
    FreeLibrary(module);
}

// Runs the program with a command line as the system passes it; its exit code.
DWORD RunProgram(const std::wstring& arguments) {
    // The program's path is quoted as the first argument, since it may contain spaces.
    // CreateProcessW is allowed to write into the command line, so it gets a string of its own and
    // not a constant.
    std::wstring commandLine = L"\"" + Program() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // A program that does not start gives 0xFFFFFFFF, which differs from the codes 0, 1 and 2 the
    // tests expect, so it cannot pass for a result.
    if (!CreateProcessW(Program().c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process))
        return 0xFFFFFFFF;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(process.hProcess, &code);
    // The thread handle comes with the process handle and has to be closed as well, though only
    // the process is waited for.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

TEST(ProgramFile, VerifiesAFileWhoseNameIsNotAscii) {
    const std::wstring folder = test::TempDir().wstring() + L"\\a b \u6587";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring file = folder + L"\\Ann's \u00e9t\u00e9.iso";
    test::WriteFileAt(file, "hello\n");
    ASSERT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    const std::wstring quoted = Widen(QuoteWindowsArgument(Narrow(file)));
    const std::wstring report = folder + L"\\r\u00e9port.txt";
    // The runs cover three exit codes: 0 when the digest matches, 1 when it does not (64 zeros),
    // and 2 when the input is not a file, such as NUL. The first also has to leave a report under
    // a name that is not ASCII.
    EXPECT_EQ(RunProgram(L"--verify --report " + Widen(QuoteWindowsArgument(Narrow(report))) +
                         L" " + quoted + L" " + Widen(kHelloSha256)),
              0u);
    EXPECT_NE(GetFileAttributesW(report.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(RunProgram(L"--verify " + quoted + L" " + std::wstring(64, L'0')), 1u);
    EXPECT_EQ(RunProgram(L"--verify NUL " + Widen(kHelloSha256)), 2u);
    EXPECT_EQ(RunProgram(L"--version"), 0u);
}

// GnuPG installed on its own (as Gpg4win installs it) names its folder in
// the registry: its gpgv.exe is the one run, and the one beside Tamsel only
// where the key is missing or names a folder without one.
TEST(HelperProgram, AnInstalledGnuPGsOwnGpgvIsPreferred) {
    const std::string key = "SOFTWARE\\TamselTests\\GnuPG";
    SetGnuPGRegistryKeyForTests(key);
    const std::filesystem::path folder = test::TempDir() / L"Gnu PG \u00e9";
    std::filesystem::create_directories(folder / "bin");
    // Its "gpgv" is a gpg, which says so when asked its version.
    std::filesystem::copy_file(std::filesystem::u8path(ProgramBeside("gpg.exe")),
                               folder / "bin" / "gpgv.exe");
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Widen(key).c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    const std::wstring value = folder.wstring();
    RegSetValueExW(opened, L"Install Directory", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
    auto firstWord = [] {
        const ProgramRun run = tamsel::RunProgram("gpgv", {"--version"});
        EXPECT_TRUE(run.started);
        return run.output.substr(0, run.output.find(' '));
    };
    EXPECT_EQ(firstWord(), "gpg");
    std::filesystem::remove(folder / "bin" / "gpgv.exe");
    EXPECT_EQ(firstWord(), "gpgv");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\TamselTests");
    EXPECT_EQ(firstWord(), "gpgv");
    SetGnuPGRegistryKeyForTests("SOFTWARE\\GnuPG");
}

// The console program as a script meets it in cmd: each run's output
// before the next line of the script, and its exit code in %errorlevel%.
TEST(ConsoleProgram, ExitCodesAndOutputInOrderThroughCmd) {
    const std::filesystem::path folder = test::TempDir();
    const std::string file = Narrow((folder / "hello.txt").wstring());
    const std::string list = Narrow((folder / "SHA256SUMS").wstring());
    test::WriteFileAt(folder / "hello.txt", "hello\n");
    // The same file is listed twice, once with its digest and once with zeros, so one --check run
    // prints both OK and FAILED and ends with code 1.
    test::WriteFileAt(folder / "SHA256SUMS",
                      kHelloSha256 + "  hello.txt\n" + std::string(64, '0') + "  hello.txt\n");
    const std::string program = "\"" + Narrow(Program()) + "\"";
    // Each echo stands on a line of its own because cmd fills in %errorlevel% when it reads a
    // line. Joined to the run before it, it would show the code from before that run.
    const std::string script =
        "@echo off\r\n" + program + " --verify \"" + file + "\" " + kHelloSha256 +
        "\r\necho code %errorlevel%\r\n" + program + " --verify \"" + file + "\" " +
        std::string(64, '0') + "\r\necho code %errorlevel%\r\n" + program + " --check \"" + list +
        "\"\r\necho code %errorlevel%\r\n" + program + " --nonsense\r\necho code %errorlevel%\r\n" +
        program + " \"" + file + "\"\r\necho code %errorlevel%\r\n";
    const std::string batch = Narrow((folder / "run.bat").wstring());
    test::WriteFileAt(folder / "run.bat", script);
    const std::string output = Narrow((folder / "out.txt").wstring());

    // With /s, cmd removes the first and the last quote after /c and keeps the rest, so the quotes
    // around the batch file and the output file survive. Errors are sent to the same file, which
    // puts them in order with the normal output.
    std::wstring commandLine =
        L"cmd.exe /s /c \"\"" + Widen(batch) + L"\" > \"" + Widen(output) + L"\" 2>&1\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                               CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process));
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::string text = test::ReadFile(output);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());

    // Each expected piece, in this order.
    std::size_t at = 0;
    for (const char* piece :
         {"Result: Successful", "code 0", "Result: Failed", "code 1", "hello.txt: OK",
          "hello.txt: FAILED", "code 1", "--nonsense", "Usage: tamsel-cli [--] [FILE]", "code 2",
          // Asked for a window, it starts tamsel.exe beside it and returns.
          "code 0"}) {
        // Each search begins one character after the start of the previous match, so order matters
        // and a repeated piece must be found again: the second "code 1" has to come from the
        // --check run, after its FAILED line.
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " after " << at << " in\n" << text;
        at = found + 1;
    }
}

// A list dropped from a folder whose name is not ASCII is read whole, as the
// window reads it, through the UTF-8 path.
TEST(WindowsPaths, AListInAFolderWithANonAsciiNameIsRead) {
    const std::filesystem::path folder = test::TempDir() / L"Jos\u00e9 \u6587";
    ASSERT_TRUE(CreateDirectoryW(folder.wstring().c_str(), nullptr));
    test::WriteFileAt(folder / L"SHA256SUMS", kHelloSha256 + "  hello.txt\n");
    const std::string list = Narrow((folder / L"SHA256SUMS").wstring());
    EXPECT_EQ(SystemFileSystem().Stat(list).kind, EntryKind::Regular);
    std::string text;
    // An empty return value means success, and a failure would show its text in the test's output.
    EXPECT_EQ(ReadWholeList(list, nullptr, SystemFileSystem(), text), "");
    EXPECT_EQ(text, kHelloSha256 + "  hello.txt\n");
}

// A name from the root in a list ("\dir\file", "/dir/file") is on the
// list's own drive, as the checksum tools on Windows read it.
TEST(WindowsPaths, ANameFromTheRootIsOnTheListsDrive) {
    const std::filesystem::path folder = test::TempDir();
    ASSERT_TRUE(CreateDirectoryW((folder / "sub").wstring().c_str(), nullptr));
    test::WriteFileAt(folder / "sub" / "x.txt", "hello\n");
    std::string fromRoot = Narrow((folder / "sub" / "x.txt").wstring());
    // The next step cuts off two characters, which is right only for a path with a drive letter:
    // C:\t\sub\x.txt becomes \t\sub\x.txt. A temporary folder on a network share stops the test
    // here.
    ASSERT_EQ(fromRoot[1], ':');
    fromRoot.erase(0, 2);
    std::string slashed = fromRoot;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // Both spellings of the name go into one list, so each has to be resolved separately to the
    // same file.
    const std::string list = test::WriteFile("SHA256SUMS", kHelloSha256 + "  " + fromRoot + "\n" +
                                                               kHelloSha256 + "  " + slashed + "\n")
                                 .string();
    std::vector<CheckItem> items;
    CheckSinks sinks;
    sinks.result = [&](CheckItem&& item) { items.push_back(std::move(item)); };
    const CheckListResult result = RunCheckList(list, CheckRunOptions{}, sinks);
    ASSERT_EQ(items.size(), 2u);
    for (const CheckItem& item : items)
        EXPECT_EQ(item.status, CheckStatus::Ok) << item.name << ": " << item.reason;
    EXPECT_EQ(result.counts.ok, 2u);
}

// Past MAX_PATH, a list is found beside its download, and --check's sizes
// and reasons are those of any other path.
TEST(WindowsPaths, ListsInALongFolderAreFoundAndChecked) {
    const std::wstring longFolder = MakeLongFolder();
    // From here on the path is used without its prefix, as a user would give it, and the list
    // found must come back in that same form.
    const std::string folder = Narrow(longFolder.substr(4));
    test::WriteFileAt(longFolder + L"\\x.iso", "hello\n");
    test::WriteFileAt(longFolder + L"\\SHA256SUMS",
                      kHelloSha256 + "  x.iso\n" + kHelloSha256 + "  gone.iso\n");
    const std::vector<std::string> lists = CandidateLists(folder, "x.iso");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], folder + "\\SHA256SUMS");
    EXPECT_EQ(SystemFileSystem().Stat(folder + "\\x.iso").size, 6u);

    std::vector<CheckItem> items;
    CheckSinks sinks;
    sinks.result = [&](CheckItem&& item) { items.push_back(std::move(item)); };
    CheckRunOptions options;
    options.ignoreMissing = true; // told apart from a file that cannot be read
    RunCheckList(lists[0], options, sinks);
    // The absent file is still handed to the sink even with ignoreMissing set, so both entries
    // arrive, in the order of the list.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].status, CheckStatus::Ok);
    EXPECT_EQ(items[0].size, 6u);
    EXPECT_EQ(items[1].status, CheckStatus::Missing);
}

} // namespace
} // namespace tamsel
