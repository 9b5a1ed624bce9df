/*
 * Checks how a Windows command line is cut into arguments, and how one argument is quoted so that
 * the cut gives it back unchanged. A table runs whole command lines through WindowsArguments,
 * whose result leaves out the program's path. SplitWindowsCommandLine is checked for keeping that
 * path as its first element.
 */
#include <gtest/gtest.h>

#include "core/process/WindowsCommandLine.h"

namespace tamsel {
namespace {

TEST(WindowsArguments, ExplorerAndConsoleCommandLines) {
    using Arguments = std::vector<std::string>;
    struct Case {
        const char* commandLine;
        Arguments arguments;
    };
    // A doubled quote inside a group gives one quote and closes the group. In "c""d" e\\f the last
    // quote therefore opens a new group, so the blank and e\\f stay in the same argument.
    const Case cases[] = {
        {R"("C:\Tools\Tamsel.exe")", {}}, // started by a double click
        {R"("C:\Program Files\Tamsel\Tamsel.exe" "C:\Downloads\Setup File.ZIP")",
         {R"(C:\Downloads\Setup File.ZIP)"}}, // the Explorer command: case kept
        {"\"C:\\T\\Tamsel.exe\" \"C:\\D\\Ann's \xC3\xA9t\xC3\xA9 \xE6\x96\x87.iso\"",
         {"C:\\D\\Ann's \xC3\xA9t\xC3\xA9 \xE6\x96\x87.iso"}},
        // Typed without quotes: the blanks stay part of the one path.
        {R"(C:\Tools\Tamsel.exe C:\Downloads\Setup  File.ZIP  )",
         {R"(C:\Downloads\Setup  File.ZIP)"}},
        {"C:\\Tools\\Tamsel.exe \t ", {}},
        {R"(C:\Tools\Tamsel.exe "")", {""}},
        {R"(Tamsel --verify "C:\a b.iso" 0123abc)", {"--verify", R"(C:\a b.iso)", "0123abc"}},
        {R"(Tamsel --verify C:\a b.iso)", {"--verify", R"(C:\a)", "b.iso"}}, // options: split
        {R"(Tamsel "a b" c)", {"a b", "c"}},                                 // quotes: as split
        {R"(Tamsel "C:\Down loads\\" x)", {R"(C:\Down loads\)", "x"}},
        {R"(Tamsel a\\\"b "c""d" e\\f)", {R"(a\"b)", R"(c"d e\\f)"}},
        {R"(Tamsel """" x)", {R"(" x)"}}, // a group left open runs to the end
        {R"("C:\Odd Folder\Tamsel.exe"-- f)", {"--", "f"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowsArguments(c.commandLine), c.arguments) << c.commandLine;
    EXPECT_EQ(SplitWindowsCommandLine(R"("C:\Odd Folder\Tamsel.exe" x)").front(),
              R"(C:\Odd Folder\Tamsel.exe)");
    EXPECT_EQ(SplitWindowsCommandLine(R"(C:\Tools\Tamsel.exe)").front(), R"(C:\Tools\Tamsel.exe)");
    // T fills the program's place. Backslashes before the closing quote must be doubled or they
    // would escape it, and an empty argument needs its quotes to exist at all.
    for (const char* argument : {"", "a b", R"(C:\a b\\)", R"(say "hi" \"x\")", "\"\"\""})
        EXPECT_EQ(SplitWindowsCommandLine("T " + QuoteWindowsArgument(argument)),
                  (std::vector<std::string>{"T", argument}))
            << argument;
}

} // namespace
} // namespace tamsel
