#include "core/desktop/ExplorerCommand.h"

#include <string>

namespace tamsel {

bool IsOwnExplorerCommand(std::string_view command) {
    constexpr std::string_view kFileArgument = "\" \"%1\"";
    if (command.size() <= kFileArgument.size() || command.front() != '"' ||
        !command.ends_with(kFileArgument))
        return false;
    const std::string_view program = command.substr(1, command.size() - 1 - kFileArgument.size());
    if (program.find('"') != std::string_view::npos)
        return false;
    const std::size_t slash = program.find_last_of("\\/");
    std::string name(program.substr(slash == std::string_view::npos ? 0 : slash + 1));
    for (char& c : name)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return name == "tamsel.exe" && slash != std::string_view::npos;
}

} // namespace tamsel
