/*
 * Compiles exactly one of four bodies for StartWindow: the first of three build macros that is
 * defined picks it, and the last body stands when none is. Two bodies flatten the WindowRequest
 * into the plain C arguments of TamselRunWindow, one through a run-time lookup and one by a direct
 * call, so a change to that entry's parameters must reach both. The console body hands the request
 * to another program as arguments, and the windowless one only prints a message and returns 1.
 */
#include "WindowLoader.h"

#if defined(TAMSEL_WINDOW_MODULE)

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/process/Process.h"

namespace tamsel {

int StartWindow(int argc, char* argv[], const WindowRequest& window) {
    // Beside the program in its build folder; in the library folder of its
    // installation.
    std::string error;
    for (const char* place : {".", TAMSEL_WINDOW_MODULE_DIR}) {
        const std::string module = ProgramBeside(std::string(place) + "/" TAMSEL_WINDOW_MODULE);
        // Only a missing module moves the search on; one that exists but fails to load ends it, so
        // that its own error is the one reported.
        if (::access(module.c_str(), F_OK) != 0)
            continue;
        // RTLD_NOW resolves the functions here, so an unresolved one gives a message instead of
        // ending the program at its first call.
        void* library = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            error = ::dlerror();
            break;
        }
        using Entry = int (*)(int, char**, const char*, int, const char* const*, int);
        // The compiler cannot check this cast: Entry has to match the header's declaration by
        // hand.
        auto entry = reinterpret_cast<Entry>(::dlsym(library, "TamselRunWindow"));
        if (entry == nullptr) {
            error = ::dlerror();
            break;
        }
        // These pointers borrow from window.make, which must stay unchanged until the entry
        // returns.
        std::vector<const char*> paths;
        for (const std::string& path : window.make)
            paths.push_back(path.c_str());
        // Paths to make outrank the list flag: two paths with list set give 2 and a count of 2.
        return entry(argc, argv, window.file ? window.file->c_str() : nullptr,
                     !window.make.empty() ? 2
                     : window.list        ? 1
                                          : 0,
                     paths.data(), static_cast<int>(paths.size()));
    }
    std::fprintf(stderr, "tamsel: the window cannot be started: %s\n",
                 error.empty() ? TAMSEL_WINDOW_MODULE " is missing beside the program and in "
                                                      "its library folder"
                               : error.c_str());
    return 1;
}

} // namespace tamsel

#elif defined(TAMSEL_CONSOLE_PROGRAM)

#include <cstdio>

#include "core/process/Process.h"

namespace tamsel {

// The console program has no window of its own: it opens the window
// program beside it and returns at once, as a program with a window does.
int StartWindow(int, char*[], const WindowRequest& window) {
    const std::string program = ProgramBeside("tamsel.exe");
    std::vector<std::string> arguments;
    if (window.list)
        arguments.push_back("--list");
    if (window.file) {
        // Keeps a file name that starts with a dash from being taken for an option.
        arguments.push_back("--");
        arguments.push_back(*window.file);
    }
    if (!program.empty() && StartProgram(program, arguments))
        return 0;
    std::fprintf(stderr,
                 "tamsel-cli: the window program %s cannot be started; tamsel-cli checks files "
                 "from the command line (see --help).\n",
                 program.empty() ? "tamsel.exe" : program.c_str());
    return 1;
}

} // namespace tamsel

#elif defined(TAMSEL_NO_WINDOW)

#include <cstdio>

namespace tamsel {

int StartWindow(int, char*[], const WindowRequest&) {
    std::fprintf(stderr, "tamsel: this build has no window; use --verify or --check "
                         "(see --help).\n");
    return 1;
}

} // namespace tamsel

#else

namespace tamsel {

int StartWindow(int argc, char* argv[], const WindowRequest& window) {
    std::vector<const char*> paths;
    for (const std::string& path : window.make)
        paths.push_back(path.c_str());
    return TamselRunWindow(argc, argv, window.file ? window.file->c_str() : nullptr,
                           !window.make.empty() ? 2
                           : window.list        ? 1
                                                : 0,
                           paths.data(), static_cast<int>(paths.size()));
}

} // namespace tamsel

#endif
