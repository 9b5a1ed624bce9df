#include "core/desktop/DesktopEntryTexts.h"

#include <optional>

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
constexpr std::string_view kMakeList = "Make a checksum list with Tamsel";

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
    const std::string desktopMakeExec = QuoteDesktopExecArgument(programPath) + " --make -- %F";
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
        // Making a list, of a folder or of the files and folders selected:
        // the list window in its making mode.
        {"applications/tamsel-make.desktop",
         kWrittenBy +
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name="s +
             std::string(kMakeList) +
             "\n"
             "Comment=Hash every file of the folder into a checksum list, in Tamsel\n"
             "Exec=" +
             desktopMakeExec +
             "\n"
             "Icon=tamsel\n"
             "Terminal=false\n"
             "NoDisplay=true\n"
             "MimeType=inode/directory;\n",
         false, "applications/tamsel-make.desktop"},
        {"kio/servicemenus/tamsel-make.desktop",
         kWrittenBy +
             "[Desktop Entry]\n"
             "Type=Service\n"
             "MimeType=inode/directory;all/allfiles;\n"
             "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
             "Actions=makeListWithTamsel;\n"
             "\n"
             "[Desktop Action makeListWithTamsel]\n"
             "Name="s +
             std::string(kMakeList) +
             "\n"
             "Icon=tamsel\n"
             "Exec=" +
             desktopMakeExec + "\n",
         true, "kio/servicemenus/tamsel-make.desktop"},
        {"nautilus/scripts/"s + std::string(kMakeList),
         "#!/bin/sh\n"s + kWrittenBy + "exec " + shellProgram + " --make -- \"$@\"\n", true,
         "applications/tamsel-make.desktop"},
        // Nemo's "any" takes folders too.
        {"nemo/actions/tamsel-make.nemo_action",
         kWrittenBy +
             "[Nemo Action]\n"
             "Name="s +
             std::string(kMakeList) +
             "\n"
             "Comment=Hash the selected files and folders into a checksum list, in Tamsel\n"
             "Exec=" +
             shellProgram +
             " --make -- %F\n"
             "Icon-Name=tamsel\n"
             "Selection=notnone\n"
             "Extensions=any;\n",
         false, "nemo/actions/tamsel-make.nemo_action"},
    };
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

} // namespace tamsel
