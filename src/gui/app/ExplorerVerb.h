// "Open in Tamsel" for every file: the Explorer command on Windows, the
// desktop's Open With entry and file-manager actions on Linux. Written at
// each start, so that it names the program that was started last, unless
// an installed Tamsel's entries do the same (its own earlier ones are then
// removed) or the program is a throw-away build.
#pragma once

namespace tamsel {

// True when every file (or the registry value) was written; silent otherwise.
// False, with nothing written, for a throw-away build.
bool RegisterExplorerVerb();

} // namespace tamsel
