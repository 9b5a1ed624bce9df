#include "core/process/WindowsCommandLine.h"

#include <algorithm>

namespace tamsel {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Where the program name ends, with the name itself.
std::size_t ProgramNameEnd(std::string_view commandLine, std::string* name) {
    std::size_t i = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        const std::size_t close = commandLine.find('"', 1);
        const std::size_t end = close == std::string_view::npos ? commandLine.size() : close;
        if (name != nullptr)
            *name = std::string(commandLine.substr(1, end - 1));
        return close == std::string_view::npos ? end : close + 1;
    }
    while (i < commandLine.size() && !IsBlank(commandLine[i]))
        ++i;
    if (name != nullptr)
        *name = std::string(commandLine.substr(0, i));
    return i;
}

} // namespace

std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine) {
    std::vector<std::string> arguments(1);
    std::size_t i = ProgramNameEnd(commandLine, &arguments[0]);
    for (;;) {
        while (i < commandLine.size() && IsBlank(commandLine[i]))
            ++i;
        if (i >= commandLine.size())
            return arguments;
        std::string argument;
        bool quoted = false;
        while (i < commandLine.size() && (quoted || !IsBlank(commandLine[i]))) {
            const char c = commandLine[i];
            if (c == '\\') {
                std::size_t count = 0;
                while (i < commandLine.size() && commandLine[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < commandLine.size() && commandLine[i] == '"') {
                    argument.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                } else {
                    argument.append(count, '\\');
                }
            } else if (c == '"') {
                // A run of quotes: each opens or closes a group, except that
                // every third, counting an open group's quote, is a plain one.
                int count = quoted ? 1 : 0;
                for (; i < commandLine.size() && commandLine[i] == '"'; ++i) {
                    if (++count == 3) {
                        argument += '"';
                        count = 0;
                    }
                }
                quoted = count == 1;
            } else {
                argument += c;
                ++i;
            }
        }
        arguments.push_back(std::move(argument));
    }
}

std::string QuoteWindowsArgument(std::string_view argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        quoted += c;
        backslashes = 0;
    }
    // Those before the closing quote, doubled.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::vector<std::string> WindowsArguments(std::string_view commandLine) {
    std::vector<std::string> arguments = SplitWindowsCommandLine(commandLine);
    arguments.erase(arguments.begin());
    const bool option = std::any_of(arguments.begin(), arguments.end(),
                                    [](const std::string& a) { return a.starts_with('-'); });
    std::string_view rest = commandLine.substr(ProgramNameEnd(commandLine, nullptr));
    if (arguments.size() > 1 && !option && rest.find('"') == std::string_view::npos) {
        while (!rest.empty() && IsBlank(rest.front()))
            rest.remove_prefix(1);
        while (!rest.empty() && IsBlank(rest.back()))
            rest.remove_suffix(1);
        return {std::string(rest)};
    }
    return arguments;
}

} // namespace tamsel
