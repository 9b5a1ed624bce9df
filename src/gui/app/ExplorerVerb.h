// "Open in Tamsel" for every file: the Explorer command on Windows, the
// desktop's Open With entry and file-manager actions on Linux. Written at
// each start, so that it names the program that was started last.
#pragma once

namespace tamsel {

// True when every file (or the registry value) was written; silent otherwise.
bool RegisterExplorerVerb();

} // namespace tamsel
