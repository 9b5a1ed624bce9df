// Which command under Tamsel's Explorer verb is Tamsel's own. Portable code
// on plain text (tested on every system); safe on any thread.
#pragma once

#include <string_view>

namespace tamsel {

// True for an Explorer command that Tamsel writes: a program called
// tamsel.exe (in any case), in quotes, then "%1" in quotes, and nothing else.
// Another program's command under Tamsel's verb is not Tamsel's to remove.
bool IsOwnExplorerCommand(std::string_view command);

} // namespace tamsel
