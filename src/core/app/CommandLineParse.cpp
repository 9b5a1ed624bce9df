#include "core/app/CommandLineParse.h"

#include <algorithm>

#include "core/hashing/HashMethod.h"

namespace tamsel {

std::optional<std::string> ParseWindowsCommandLine(std::string commandLine) {
    for (char& c : commandLine) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    const std::size_t exe = commandLine.find(".exe");
    if (exe == std::string::npos)
        return std::nullopt;
    const std::size_t blank = commandLine.find(' ', exe);
    if (blank == std::string::npos)
        return std::nullopt;
    std::string path = TrimWhiteSpace(std::string_view(commandLine).substr(blank));
    if (path.empty())
        return std::nullopt;
    std::erase_if(path, [](char c) { return c == '"' || c == '\''; });
    return TrimWhiteSpace(path);
}

CommandLineRequest ParseArguments(const std::vector<std::string>& arguments) {
    using Action = CommandLineRequest::Action;
    CommandLineRequest request;
    std::vector<std::string> positional;
    std::string checkOption; // the first option that belongs to --check
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--version") {
            request.action = Action::Version;
            return request;
        } else if (options && argument == "--unregister") {
            request.action = arguments.size() == 1 ? Action::Unregister : Action::Usage;
            request.error = "--unregister takes no other argument";
            return request;
        } else if (options && (argument == "--help" || argument == "-h")) {
            request.action = Action::Help;
            return request;
        } else if (options && (argument == "--verify" || argument == "--check")) {
            const Action action = argument == "--verify" ? Action::Verify : Action::Check;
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
            if (checkOption.empty())
                checkOption = argument;
        } else if (options && argument == "--report") {
            // An empty name would quietly write nothing.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                request.action = Action::Usage;
                request.error = "--report needs a file name";
                return request;
            }
            request.report = arguments[++i];
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            request.action = Action::Usage;
            request.error = "unknown option " + argument;
            return request;
        } else {
            positional.push_back(argument);
        }
    }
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
        if (positional.size() != 2) {
            request.action = Action::Usage;
            request.error = "--verify needs a file and a hash text";
            return request;
        }
        request.file = positional[0];
        request.hash = positional[1];
        return request;
    }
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
    if (!positional.empty())
        request.file = positional[0];
    return request;
}

} // namespace tamsel
