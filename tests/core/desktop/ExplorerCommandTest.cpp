#include <gtest/gtest.h>

#include <utility>

#include "core/desktop/ExplorerCommand.h"

namespace tamsel {
namespace {

// Under Tamsel's verb, only a command Tamsel writes is Tamsel's to remove:
// --unregister keeps another program's.
TEST(ExplorerCommand, OnlyTamselsOwnIsTamsels) {
    const std::pair<const char*, bool> commands[] = {
        {R"("C:\Program Files\Tamsel\tamsel.exe" "%1")", true},
        {R"("D:\Tools\TAMSEL.EXE" "%1")", true},
        {R"("\server\share	\Tamsel.exe" "%1")", true},
        {R"("C:\Tools\tamsel-cli.exe" "%1")", false},
        {R"("C:\Tools\other.exe" "%1")", false},
        {R"("C:\Tools\tamsel.exe" "%1" --now)", false},
        {R"("C:\Tools\tamsel.exe" %1)", false},
        {R"(C:\Tools\tamsel.exe "%1")", false},
        {R"("tamsel.exe" "%1")", false},
        {R"(" "%1")", false},
        {R"(" "%1)", false},
        {"", false},
    };
    for (const auto& [command, own] : commands)
        EXPECT_EQ(IsOwnExplorerCommand(command), own) << command;
}

} // namespace
} // namespace tamsel
