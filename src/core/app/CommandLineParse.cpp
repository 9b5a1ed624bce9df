/*
 * Reads command lines, both the raw Windows text and arguments already split, without touching
 * files or global state. WindowsArguments splits the raw text, drops the program name and mends a
 * path that was passed without quotes; its result has the form that ParseArguments takes.
 * ParseArguments walks the arguments once from left to right and judges what goes together after
 * the loop, so options may come in any order. QuoteWindowsArgument is the reverse of the
 * splitting, and the two must keep to the same backslash rules.
 */
#include "core/app/CommandLineParse.h"

#include <algorithm>

namespace tamsel {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Where the program name ends, with the name itself.
std::size_t ProgramNameEnd(std::string_view commandLine, std::string* name) {
    // The name has simpler rules than the arguments: a backslash is an ordinary character in it.
    // From "C:\a b\t.exe" x the name is C:\a b\t.exe and the result is the index just past the
    // closing quote. A missing closing quote makes the rest of the line the name. The name may be
    // null when the position alone is wanted.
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
    // Slot 0 exists even for an empty command line, so WindowsArguments can erase the first
    // element without a test.
    std::vector<std::string> arguments(1);
    std::size_t i = ProgramNameEnd(commandLine, &arguments[0]);
    for (;;) {
        while (i < commandLine.size() && IsBlank(commandLine[i]))
            ++i;
        if (i >= commandLine.size())
            return arguments;
        std::string argument;
        bool quoted = false;
        // A blank ends the argument only outside quotes, and an unclosed quote runs to the end of
        // the line. A bare "" reaches the push below as an empty argument.
        while (i < commandLine.size() && (quoted || !IsBlank(commandLine[i]))) {
            const char c = commandLine[i];
            if (c == '\\') {
                std::size_t count = 0;
                while (i < commandLine.size() && commandLine[i] == '\\') {
                    ++count;
                    ++i;
                }
                // Backslashes matter only in front of a quote. Three and a quote give one
                // backslash and a plain quote; two and a quote give one backslash, and the quote
                // is left for the next turn to open or close a group.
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
                // Four quotes outside a group: the third is added as a plain one and resets the
                // count, the fourth opens a group. Two quotes inside a group add a plain one and
                // close it, so "a""b c" gives a"b and c.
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
    // The quotes are put on in every case, so an empty argument survives as "" and blanks need no
    // test.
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
    // An argument that starts with a dash may be an option, and then the pieces must stay apart.
    const bool option = std::any_of(arguments.begin(), arguments.end(),
                                    [](const std::string& a) { return a.starts_with('-'); });
    // The raw text is used rather than the pieces joined again, so that two blanks in a row inside
    // a name are kept.
    std::string_view rest = commandLine.substr(ProgramNameEnd(commandLine, nullptr));
    // For t.exe C:\My Files\a.iso the split gives two pieces; with no option and no quote in sight
    // they are taken as the one path C:\My Files\a.iso.
    if (arguments.size() > 1 && !option && rest.find('"') == std::string_view::npos) {
        while (!rest.empty() && IsBlank(rest.front()))
            rest.remove_prefix(1);
        while (!rest.empty() && IsBlank(rest.back()))
            rest.remove_suffix(1);
        return {std::string(rest)};
    }
    return arguments;
}

CommandLineRequest ParseArguments(const std::vector<std::string>& arguments) {
    using Action = CommandLineRequest::Action;
    CommandLineRequest request;
    std::vector<std::string> positional;
    std::string checkOption; // the first option that belongs to --check
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // From here on everything is positional, a second "--" included.
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--version") {
            // Ends the parse at once: what follows is not looked at, while a mistake before it has
            // already been returned.
            request.action = Action::Version;
            return request;
        } else if (options && argument == "--unregister") {
            // The error text is set either way and has a meaning only with Usage.
            request.action = arguments.size() == 1 ? Action::Unregister : Action::Usage;
            request.error = "--unregister takes no other argument";
            return request;
        } else if (options && (argument == "--help" || argument == "-h")) {
            request.action = Action::Help;
            return request;
        } else if (options && (argument == "--verify" || argument == "--check")) {
            const Action action = argument == "--verify" ? Action::Verify : Action::Check;
            // The same action twice is accepted; only the two together are refused.
            if (request.action != Action::Run && request.action != action) {
                request.action = Action::Usage;
                request.error = "--verify and --check cannot be given together";
                return request;
            }
            request.action = action;
        } else if (options && (argument == "--quiet" || argument == "--status" ||
                               argument == "--ignore-missing" || argument == "--strict" ||
                               argument == "--warn" || argument == "-w")) {
            CheckOptions& check = request.check;
            (argument == "--quiet"            ? check.quiet
             : argument == "--status"         ? check.status
             : argument == "--ignore-missing" ? check.ignoreMissing
             : argument == "--strict"         ? check.strict
                                              : check.warn) = true;
            // Kept for the message after the loop, since --check may still follow.
            if (checkOption.empty())
                checkOption = argument;
        } else if (options && argument == "--report") {
            // An empty name would quietly write nothing.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                request.action = Action::Usage;
                request.error = "--report needs a file name";
                return request;
            }
            // The next argument is taken whatever it looks like, so --report -- names a file
            // called "--". Given twice, the last name counts.
            request.report = arguments[++i];
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            request.action = Action::Usage;
            request.error = "unknown option " + argument;
            return request;
        } else {
            // A lone "-" comes here too, being too short for an option, and can so name standard
            // input as a list.
            positional.push_back(argument);
        }
    }
    // Handled before the test on checkOption, which would otherwise refuse the options that belong
    // here.
    if (request.action == Action::Check) {
        if (!request.report.empty()) {
            request.action = Action::Usage;
            request.error = "--report goes with --verify";
            return request;
        }
        request.lists = positional;
        return request;
    }
    if (!checkOption.empty()) {
        request.action = Action::Usage;
        request.error = checkOption + " goes with --check";
        return request;
    }
    if (request.action == Action::Verify) {
        // Exactly two, so a path with blanks that the shell has split is refused rather than half
        // of it taken as the hash.
        if (positional.size() != 2) {
            request.action = Action::Usage;
            request.error = "--verify needs a file and a hash text";
            return request;
        }
        request.file = positional[0];
        request.hash = positional[1];
        return request;
    }
    // Run is the only action left at this point.
    if (!request.report.empty()) {
        request.action = Action::Usage;
        request.error = "--report goes with --verify";
        return request;
    }
    if (positional.size() > 1) {
        request.action = Action::Usage;
        request.error = "only one file can be given";
        return request;
    }
    // With no argument, file stays unset, which differs from an empty name.
    if (!positional.empty())
        request.file = positional[0];
    return request;
}

} // namespace tamsel
