#include "core/desktop/DesktopFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include "core/io/FileSystem.h"

namespace tamsel {
namespace {

// The first comment of each file, so that whoever finds one knows where it
// came from and how it goes.
constexpr char kWrittenBy[] =
    "# Written by Tamsel at each start; \"tamsel --unregister\" removes it.\n";
// XML comments may not hold "--".
constexpr char kWrittenByXml[] = "<!-- Written by Tamsel at each start; tamsel's unregister "
                                 "option removes it. -->\n";

constexpr std::string_view kCheckListedFiles = "Check the files listed here";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

std::string QuoteDesktopExecArgument(std::string_view argument) {
    // First the Exec quoting: inside double quotes, a backslash goes before
    // '"', '`', '$' and '\'; a literal '%' is written '%%'.
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // Then the escapes of a string value, which are undone before the above.
    std::string escaped;
    for (char c : quoted) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string QuoteShellArgument(std::string_view argument) {
    std::string quoted = "'";
    for (char c : argument) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string ChecksumListMimePackage() {
    std::string globs;
    for (std::string_view suffix : kChecksumListSuffixes)
        globs += "    <glob pattern=\"*" + std::string(suffix) + "\"/>\n";
    // A list called CHECKSUM is one, though some readers want more than
    // "*checksum" names. OpenBSD's lists are signify signatures holding the
    // list; a literal name goes before the "*.sig" of OpenPGP signatures.
    globs += "    <glob pattern=\"CHECKSUM\"/>\n";
    for (std::string_view name : {"SHA256.sig", "SHA512.sig"})
        globs += "    <glob pattern=\"" + std::string(name) + "\" case-sensitive=\"true\"/>\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           std::string(kChecksumListMimeType) +
           "\">\n"
           "    <comment>Checksum list</comment>\n"
           "    <sub-class-of type=\"text/plain\"/>\n" +
           globs +
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::vector<DesktopFile> ExplorerVerbFiles(std::string_view programPath) {
    using namespace std::string_literals;
    const std::string desktopExec = QuoteDesktopExecArgument(programPath) + " -- %f";
    const std::string desktopListExec = QuoteDesktopExecArgument(programPath) + " --list -- %f";
    const std::string shellProgram = QuoteShellArgument(programPath);
    std::string nemoSuffixes;
    for (std::string_view suffix : kChecksumListSuffixes)
        nemoSuffixes += std::string(suffix.starts_with('.') ? suffix.substr(1) : suffix) + ";";
    std::string mimePackage = ChecksumListMimePackage();
    mimePackage.insert(mimePackage.find('\n') + 1, kWrittenByXml);
    return {
        {"applications/tamsel-open-with.desktop",
         kWrittenBy +
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Tamsel\n"
             "GenericName=Download Verifier\n"
             "Comment=Check a downloaded file against the hash its publisher gave\n"
             "Exec="s +
             desktopExec +
             "\n"
             "Icon=tamsel\n"
             "Terminal=false\n"
             "NoDisplay=true\n"
             "MimeType=application/octet-stream;\n",
         false, "applications/tamsel.desktop"},
        {"kio/servicemenus/tamsel.desktop",
         kWrittenBy +
             "[Desktop Entry]\n"
             "Type=Service\n"
             "MimeType=all/allfiles;\n"
             "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
             "Actions=verifyWithTamsel;\n"
             "\n"
             "[Desktop Action verifyWithTamsel]\n"
             "Name=Tamsel\n"
             "Icon=tamsel\n"
             "Exec="s +
             desktopExec + "\n",
         // Dolphin runs service menus from the user's folder only when they
         // are executable.
         true, "kio/servicemenus/tamsel.desktop"},
        // Nautilus has no system folder for scripts: an installed Tamsel is
        // in its Open With list through the installed desktop entry instead.
        {"nautilus/scripts/Tamsel",
         "#!/bin/sh\n"s + kWrittenBy + "exec " + shellProgram + " -- \"$1\"\n", true,
         "applications/tamsel.desktop"},
        {"nemo/actions/tamsel.nemo_action",
         kWrittenBy +
             "[Nemo Action]\n"
             "Name=Tamsel\n"
             "Comment=Check the file against the hash its publisher gave\n"
             "Exec="s +
             shellProgram +
             " -- %F\n"
             "Icon-Name=tamsel\n"
             "Selection=s\n"
             "Extensions=any;\n",
         false, "nemo/actions/tamsel.nemo_action"},
        // The same for checksum lists: their own type, an Open With entry
        // and an action each that open the list window. Nautilus offers
        // scripts for every file alike, so it reaches lists by Open With.
        {"applications/tamsel-list.desktop",
         kWrittenBy +
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name="s +
             std::string(kCheckListedFiles) +
             "\n"
             "Comment=Check every file a checksum list names, in Tamsel\n"
             "Exec="s +
             desktopListExec +
             "\n"
             "Icon=tamsel\n"
             "Terminal=false\n"
             "NoDisplay=true\n"
             "MimeType=" +
             std::string(kChecksumListMimeType) + ";\n",
         false, "applications/tamsel-list.desktop"},
        {"kio/servicemenus/tamsel-list.desktop",
         kWrittenBy +
             "[Desktop Entry]\n"
             "Type=Service\n"
             "Name="s +
             std::string(kCheckListedFiles) +
             "\n"
             "MimeType=" +
             std::string(kChecksumListMimeType) +
             ";\n"
             "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
             "Actions=checkListWithTamsel;\n"
             "\n"
             "[Desktop Action checkListWithTamsel]\n"
             "Name=" +
             std::string(kCheckListedFiles) +
             "\n"
             "Icon=tamsel\n"
             "Exec=" +
             desktopListExec + "\n",
         true, "kio/servicemenus/tamsel-list.desktop"},
        // Nemo matches the ends of names, whatever their case.
        {"nemo/actions/tamsel-list.nemo_action",
         kWrittenBy +
             "[Nemo Action]\n"
             "Name="s +
             std::string(kCheckListedFiles) +
             "\n"
             "Comment=Check every file this checksum list names, in Tamsel\n"
             "Exec=" +
             shellProgram +
             " --list -- %F\n"
             "Icon-Name=tamsel\n"
             "Selection=s\n"
             "Extensions=" +
             nemoSuffixes + "\n",
         false, "nemo/actions/tamsel-list.nemo_action"},
        {std::string(kChecksumListMimeFile), std::move(mimePackage), false,
         std::string(kChecksumListMimeFile)},
    };
}

DataFolders DataFoldersFromEnvironment() {
    // Relative entries are to be ignored, by the base directory rules.
    auto usable = [](const std::string& path) { return !path.empty() && path.front() == '/'; };
    DataFolders folders;
    folders.home = UserBaseFolder("XDG_DATA_HOME", ".local/share");
    const std::string dataDirs = Environment("XDG_DATA_DIRS");
    std::string_view dirs = dataDirs;
    while (!dirs.empty()) {
        const std::size_t end = dirs.find(':');
        const std::string dir(dirs.substr(0, end));
        dirs.remove_prefix(end == std::string_view::npos ? dirs.size() : end + 1);
        if (usable(dir))
            folders.system.push_back(dir);
    }
    if (folders.system.empty())
        folders.system = {"/usr/local/share", "/usr/share"};
    return folders;
}

DesktopPlan PlanDesktopFiles(std::string_view programPath, const DataFolders& folders) {
    const std::filesystem::path home(folders.home);
    DesktopPlan plan;
    for (DesktopFile& file : ExplorerVerbFiles(programPath)) {
        bool installed = false;
        for (const std::string& system : folders.system) {
            std::error_code error;
            if (!std::filesystem::equivalent(system, home, error))
                installed |= IsRegularFile(std::filesystem::path(system) / file.systemCounterpart);
        }
        (installed ? plan.remove : plan.write).push_back(std::move(file));
    }
    return plan;
}

bool IsTemporaryProgram(const std::string& programPath) {
#if defined(TAMSEL_INSTRUMENTED)
    (void)programPath;
    return true;
#else
    std::error_code error;
    const std::filesystem::path temporary =
        std::filesystem::weakly_canonical(std::filesystem::temp_directory_path(error), error);
    if (error || temporary.empty())
        return false;
    const std::filesystem::path program = std::filesystem::weakly_canonical(programPath, error);
    const auto [end, unused] =
        std::mismatch(temporary.begin(), temporary.end(), program.begin(), program.end());
    return end == temporary.end();
#endif
}

namespace {

// The program path that a Tamsel-quoted argument stands for; nothing when the
// text is not exactly what QuoteShellArgument would write.
std::optional<std::string> UnquoteShellArgument(std::string_view quoted) {
    if (quoted.size() < 2 || quoted.front() != '\'' || quoted.back() != '\'')
        return std::nullopt;
    std::string argument;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] != '\'')
            argument += quoted[i];
        else if (quoted.substr(i, 4) == "'\\''")
            argument += '\'', i += 3;
        else
            return std::nullopt;
    }
    return QuoteShellArgument(argument) == quoted ? std::optional(argument) : std::nullopt;
}

// The same for QuoteDesktopExecArgument.
std::optional<std::string> UnquoteDesktopExecArgument(std::string_view quoted) {
    std::string unescaped;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != '\\' || i + 1 == quoted.size()) {
            unescaped += quoted[i];
            continue;
        }
        const char next = quoted[++i];
        unescaped += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    if (unescaped.size() < 2 || unescaped.front() != '"' || unescaped.back() != '"')
        return std::nullopt;
    std::string argument;
    for (std::size_t i = 1; i + 1 < unescaped.size(); ++i) {
        char c = unescaped[i];
        if ((c == '\\' || c == '%') && i + 2 < unescaped.size())
            c = unescaped[++i];
        argument += c;
    }
    return QuoteDesktopExecArgument(argument) == quoted ? std::optional(argument) : std::nullopt;
}

// A file as the versions before the first comment wrote it.
DesktopFile EarlierVersion(DesktopFile file) {
    std::string& text = file.contents;
    if (const std::size_t marker = text.find(kWrittenBy); marker != std::string::npos)
        text.erase(marker, std::char_traits<char>::length(kWrittenBy));
    if (text.starts_with("#!/bin/sh\n"))
        text.insert(10, "# Opens the selected file in Tamsel; written by Tamsel at each start.\n");
    return file;
}

// Every text that some version of Tamsel wrote at relativePath for program.
std::vector<std::string> TextsFor(std::string_view relativePath, std::string_view program) {
    std::vector<std::string> texts;
    for (DesktopFile& file : ExplorerVerbFiles(program)) {
        if (file.relativePath == relativePath) {
            texts.push_back(EarlierVersion(file).contents);
            texts.push_back(std::move(file.contents));
        }
    }
    return texts;
}

constexpr std::string_view kProgramStandIn = "/tamsel-program-stand-in";

} // namespace

bool IsOwnDesktopFile(std::string_view relativePath, std::string_view contents) {
    // Each text holds the program path once, quoted: what stands around the
    // stand-in's place must match to the byte, and what stands in it must be
    // a path exactly as Tamsel quotes one.
    const bool shellQuoted =
        relativePath.starts_with("nautilus/") || relativePath.starts_with("nemo/");
    const std::string quotedStandIn = shellQuoted ? QuoteShellArgument(kProgramStandIn)
                                                  : QuoteDesktopExecArgument(kProgramStandIn);
    for (const std::string& text : TextsFor(relativePath, kProgramStandIn)) {
        const std::size_t at = text.find(quotedStandIn);
        if (at == std::string::npos) { // a file that names no program
            if (contents == text)
                return true;
            continue;
        }
        const std::string_view before = std::string_view(text).substr(0, at);
        const std::string_view after = std::string_view(text).substr(at + quotedStandIn.size());
        if (contents.size() < before.size() + after.size() || !contents.starts_with(before) ||
            !contents.ends_with(after))
            continue;
        const std::string_view quoted =
            contents.substr(before.size(), contents.size() - before.size() - after.size());
        if (shellQuoted ? UnquoteShellArgument(quoted) : UnquoteDesktopExecArgument(quoted))
            return true;
    }
    return false;
}

#if !defined(_WIN32)

namespace {

constexpr std::size_t kLargestEntry = 64 * 1024;

// The whole text of an open file, if it is a regular one of an entry's size.
std::optional<std::string> ReadEntry(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string contents;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 || contents.size() + static_cast<std::size_t>(count) > kLargestEntry)
            return std::nullopt;
        if (count == 0)
            return contents;
        contents.append(buffer, static_cast<std::size_t>(count));
    }
}

// Opens an existing entry for reading without following a link in its
// place (a FIFO planted there does not block the start either).
int OpenEntry(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t count = ::write(fd, data.data(), data.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

mode_t ModeFor(const DesktopFile& file) {
    return file.executable ? 0755 : 0644;
}

// A new file where none is: O_EXCL neither follows a link nor replaces a
// file that appeared meanwhile. Nothing half-written is left.
bool CreateEntry(const std::string& path, const DesktopFile& file) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ModeFor(file));
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, file.contents) && ::fchmod(fd, ModeFor(file)) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

// Tamsel's own earlier file replaced in one step: a new file beside it,
// renamed over it (the rename replaces the name, never a link's target).
bool ReplaceEntry(const std::string& path, const DesktopFile& file) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, file.contents) && ::fchmod(fd, ModeFor(file)) == 0;
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

EntryWrite WriteDesktopFile(const std::string& dataHome, const DesktopFile& file) {
    const std::string path = dataHome + "/" + file.relativePath;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const int fd = OpenEntry(path);
    if (fd < 0) {
        if (errno != ENOENT)
            return errno == ELOOP ? EntryWrite::KeptUsers : EntryWrite::Failed;
        return CreateEntry(path, file) ? EntryWrite::Written : EntryWrite::Failed;
    }
    const std::optional<std::string> contents = ReadEntry(fd);
    struct stat info {};
    const bool modeRight = ::fstat(fd, &info) == 0 && (info.st_mode & 07777) == ModeFor(file);
    ::close(fd);
    if (!contents || !IsOwnDesktopFile(file.relativePath, *contents))
        return EntryWrite::KeptUsers;
    if (*contents == file.contents && modeRight)
        return EntryWrite::Unchanged;
    return ReplaceEntry(path, file) ? EntryWrite::Written : EntryWrite::Failed;
}

DesktopRemoval RemoveOwnDesktopFiles(const std::string& dataHome,
                                     const std::vector<DesktopFile>& files) {
    DesktopRemoval result;
    if (dataHome.empty())
        return result;
    bool typeRemoved = false;
    for (const DesktopFile& file : files) {
        const std::string path = dataHome + "/" + file.relativePath;
        const int fd = OpenEntry(path);
        if (fd < 0) {
            if (errno != ENOENT)
                result.kept.push_back(path); // a link in its place, or unreadable
            continue;
        }
        const std::optional<std::string> contents = ReadEntry(fd);
        ::close(fd);
        if (contents && IsOwnDesktopFile(file.relativePath, *contents) &&
            ::unlink(path.c_str()) == 0) {
            result.removed.push_back(path);
            typeRemoved |= file.relativePath == kChecksumListMimeFile;
        } else {
            result.kept.push_back(path);
        }
    }
    if (typeRemoved)
        RefreshUserMimeDatabase(dataHome);
    return result;
}

bool RefreshUserMimeDatabase(const std::string& dataHome) {
    const std::string folder = dataHome + "/mime";
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // Its notes go nowhere: the caller says what matters.
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    char program[] = "update-mime-database";
    std::string argument = folder;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, program, &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RegisterDesktopEntries(const std::string& program, const DataFolders& folders) {
    if (program.empty() || folders.home.empty() || IsTemporaryProgram(program))
        return false;
    const DesktopPlan plan = PlanDesktopFiles(program, folders);
    RemoveOwnDesktopFiles(folders.home, plan.remove);
    // A file the user changed, or a link in an entry's place, is theirs: it
    // is left as it is, without a word.
    bool written = true;
    bool typeWritten = false;
    for (const DesktopFile& file : plan.write) {
        const EntryWrite result = WriteDesktopFile(folders.home, file);
        written &= result != EntryWrite::Failed;
        typeWritten |= result == EntryWrite::Written && file.relativePath == kChecksumListMimeFile;
    }
    // Without update-mime-database, lists still have their Nemo action.
    if (typeWritten)
        RefreshUserMimeDatabase(folders.home);
    return written;
}

DesktopRemoval UnregisterDesktopEntries() {
    return RemoveOwnDesktopFiles(DataFoldersFromEnvironment().home, ExplorerVerbFiles(""));
}

#endif

} // namespace tamsel
