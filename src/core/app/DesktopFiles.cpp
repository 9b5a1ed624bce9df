#include "core/app/DesktopFiles.h"

namespace tamsel {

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

std::vector<DesktopFile> ExplorerVerbFiles(std::string_view programPath) {
    const std::string desktopExec = QuoteDesktopExecArgument(programPath) + " -- %f";
    const std::string shellProgram = QuoteShellArgument(programPath);
    return {
        {"applications/tamsel-open-with.desktop",
         "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tamsel\n"
         "GenericName=Download Verifier\n"
         "Comment=Check a downloaded file against the hash its publisher gave\n"
         "Exec=" +
             desktopExec +
             "\n"
             "Icon=tamsel\n"
             "Terminal=false\n"
             "NoDisplay=true\n"
             "MimeType=application/octet-stream;\n",
         false},
        {"kio/servicemenus/tamsel.desktop",
         "[Desktop Entry]\n"
         "Type=Service\n"
         "MimeType=all/allfiles;\n"
         "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
         "Actions=verifyWithTamsel;\n"
         "\n"
         "[Desktop Action verifyWithTamsel]\n"
         "Name=Tamsel\n"
         "Icon=tamsel\n"
         "Exec=" +
             desktopExec + "\n",
         // Dolphin runs service menus from the user's folder only when they
         // are executable.
         true},
        {"nautilus/scripts/Tamsel",
         "#!/bin/sh\n"
         "# Opens the selected file in Tamsel; written by Tamsel at each start.\n"
         "exec " +
             shellProgram + " -- \"$1\"\n",
         true},
        {"nemo/actions/tamsel.nemo_action",
         "[Nemo Action]\n"
         "Name=Tamsel\n"
         "Comment=Check the file against the hash its publisher gave\n"
         "Exec=" +
             shellProgram +
             " -- %F\n"
             "Icon-Name=tamsel\n"
             "Selection=s\n"
             "Extensions=any;\n",
         false},
    };
}

} // namespace tamsel
