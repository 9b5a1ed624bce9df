// How a Windows command line is split into arguments, and how an argument is
// written so that it comes back whole: the program's own arguments, and those
// of a program it starts. Portable code on plain data (tested on
// every system); safe on any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

// A Windows command line split into the program and its arguments by the
// system's rules (those of CommandLineToArgvW): blanks and tabs separate,
// double quotes group ("" within a group is a plain quote and ends the
// group), and backslashes are plain except before a quote (2n of them and a
// quote: n backslashes, the quote groups; 2n+1: n backslashes and a plain
// quote). The program name, first, ends at its closing quote or first blank,
// backslashes and all.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine);

// An argument written for a Windows command line, in quotes, so that
// SplitWindowsCommandLine gives it back whole, whatever it holds.
std::string QuoteWindowsArgument(std::string_view argument);

// The arguments after the program name, as the program reads them on
// Windows. A file path given without quotes, which its blanks split apart, is
// taken whole as the command line gives it, when nothing there is an option
// or a quote: "Tamsel.exe C:\Downloads\Setup File.zip" names one file.
std::vector<std::string> WindowsArguments(std::string_view commandLine);

} // namespace tamsel
