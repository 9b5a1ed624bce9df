// "tamsel --watch [FOLDER]": watches the user's downloads folder (or
// FOLDER) and, as each download finishes, checks it against the list or
// signature beside it, printing one line for each verdict; a download with
// nothing to check it against is left alone. Sleeps in the system while
// the folder is quiet; ends on SIGINT or SIGTERM, or when the folder goes.
#pragma once

#include "cli/Options.h"
#include "cli/Terminal.h"

namespace tamsel {

// Exit codes: 0 ended by a signal, 1 the folder went away, 2 no folder to
// watch, or a watch of this user's runs already.
int RunWatchRequest(const CommandLineRequest& request, const Terminal& terminal);

} // namespace tamsel
