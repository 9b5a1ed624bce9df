/*
 * Makes the file-manager entries that start a given program, sorts them by where they are needed,
 * and removes them again. ExplorerVerbFiles is the single source of their text: PlanDesktopFiles
 * divides its files into those to write and those to remove, and RemoveOwnDesktopFiles holds the
 * files on disk against it. That comparison ignores program paths and comments, so an entry is
 * recognised wherever the program now lies. Changing another line of the text means that entries
 * already on disk with the former line no longer match.
 */
#include "core/app/DesktopFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/io/FileSystem.h"

namespace tamsel {
namespace {

// The first comment of each file, so that whoever finds one knows where it
// came from and how it goes.
constexpr char kWrittenBy[] =
    "# Written by Tamsel at each start; \"tamsel --unregister\" removes it.\n";

// A file's lines with the program path and the comments taken out: what
// every file that Tamsel wrote for a given name has in common.
std::vector<std::string_view> Skeleton(std::string_view contents) {
    // The lines are views into contents, which must outlive the result. A final line break makes
    // no difference: both forms give the same lines.
    std::vector<std::string_view> lines;
    while (!contents.empty()) {
        const std::size_t end = contents.find('\n');
        std::string_view line = contents.substr(0, end);
        contents.remove_prefix(end == std::string_view::npos ? contents.size() : end + 1);
        // The line is blanked, not dropped, so a file that lacks it, or has it elsewhere, still
        // differs.
        if (line.starts_with("Exec="))
            line = "Exec=";
        else if (line.starts_with("exec "))
            line = "exec ";
        else if (line.starts_with('#') && !line.starts_with("#!"))
            continue;
        lines.push_back(line);
    }
    return lines;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// With the error code form, a missing or unreachable path gives false instead of an exception.
bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

std::string QuoteDesktopExecArgument(std::string_view argument) {
    // First the Exec quoting: inside double quotes, a backslash goes before
    // '"', '`', '$' and '\'; a literal '%' is written '%%'.
    std::string quoted = "\"";
    // For a$b% this pass gives a\$b%% between the quotes, and the next one a\\$b%%. A single
    // backslash in the path ends up as four.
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
    // Between single quotes the shell leaves every character alone but the quote itself, which
    // needs the group closed, an escaped quote and the group opened again: it's becomes 'it'\''s'.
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

std::vector<DesktopFile> ExplorerVerbFiles(std::string_view programPath) {
    using namespace std::string_literals;
    // The "--" keeps a file whose name starts with a dash from being read as an option.
    const std::string desktopExec = QuoteDesktopExecArgument(programPath) + " -- %f";
    const std::string shellProgram = QuoteShellArgument(programPath);
    // The last path of each entry is what PlanDesktopFiles looks for in the system folders. The s
    // suffix makes its whole run of joined literals a std::string; without it kWrittenBy would be
    // added to another character array, which does not compile.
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
    };
}

DataFolders DataFoldersFromEnvironment() {
    // Relative entries are to be ignored, by the base directory rules.
    auto usable = [](const std::string& path) { return !path.empty() && path.front() == '/'; };
    DataFolders folders;
    folders.home = UserBaseFolder("XDG_DATA_HOME", ".local/share");
    const std::string dataDirs = Environment("XDG_DATA_DIRS");
    // A view into dataDirs, which therefore has to be a named string that lives through the loop.
    std::string_view dirs = dataDirs;
    while (!dirs.empty()) {
        const std::size_t end = dirs.find(':');
        const std::string dir(dirs.substr(0, end));
        dirs.remove_prefix(end == std::string_view::npos ? dirs.size() : end + 1);
        // From "/a::b:/c" the folders /a and /c are kept; the empty and the relative entry fall
        // out.
        if (usable(dir))
            folders.system.push_back(dir);
    }
    // Also reached when the variable was set but held no usable entry.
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
            // A system folder that is the user's own folder is passed over: an entry written there
            // for the user would otherwise count as installed and be planned for removal. When the
            // folders cannot be compared the result is false, and the look inside decides.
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
    // Both paths are resolved first, so that a temporary folder reached through a link is still
    // recognised.
    const std::filesystem::path temporary =
        std::filesystem::weakly_canonical(std::filesystem::temp_directory_path(error), error);
    // With no temporary folder to compare with, the program counts as a lasting one. An empty path
    // must stop here, as it would be a prefix of every other.
    if (error || temporary.empty())
        return false;
    const std::filesystem::path program = std::filesystem::weakly_canonical(programPath, error);
    // Compares whole path components: /tmp/x/tamsel lies under /tmp, while /tmpfiles/tamsel does
    // not, though the text starts alike.
    const auto [end, unused] =
        std::mismatch(temporary.begin(), temporary.end(), program.begin(), program.end());
    return end == temporary.end();
#endif
}

bool IsOwnDesktopFile(const DesktopFile& file, std::string_view contents) {
    return Skeleton(contents) == Skeleton(file.contents);
}

std::vector<std::string> RemoveOwnDesktopFiles(const std::string& dataHome,
                                               const std::vector<DesktopFile>& files) {
    std::vector<std::string> removed;
    // An empty folder would make the paths below relative to the current directory.
    if (dataHome.empty())
        return removed;
    for (const DesktopFile& file : files) {
        const std::filesystem::path path = std::filesystem::path(dataHome) / file.relativePath;
        std::error_code error;
        // A link of that name is not one that Tamsel wrote.
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
            continue;
        std::ifstream in(path, std::ios::binary);
        // End of file is reached only when the file is shorter than this buffer. A larger one, or
        // one that could not be opened, fails the eof test below and stays.
        std::string contents(64 * 1024, '\0');
        in.read(contents.data(), static_cast<std::streamsize>(contents.size()));
        contents.resize(static_cast<std::size_t>(in.gcount()));
        if (!in.eof() || !IsOwnDesktopFile(file, contents))
            continue;
        // A path is reported only when the removal took place.
        if (std::filesystem::remove(path, error))
            removed.push_back(path.string());
    }
    return removed;
}

} // namespace tamsel
