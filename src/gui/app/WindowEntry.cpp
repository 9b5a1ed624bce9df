// The one entry of the window's library: the program calls it when a window
// is wanted.
#include <algorithm>
#include <string>
#include <vector>

#include "WindowLoader.h"
#include "gui/app/WindowStartup.h"

#if defined(__GNUC__)
#define TAMSEL_EXPORT __attribute__((visibility("default")))
#else
#define TAMSEL_EXPORT
#endif

extern "C" TAMSEL_EXPORT int TamselRunWindow(int argc, char* argv[], const char* file, int list,
                                             const char* const* paths, int pathCount) {
    std::vector<std::string> make(paths, paths + std::max(pathCount, 0));
    return tamsel::RunWindow(argc, argv,
                             file != nullptr ? std::optional<std::string>(file) : std::nullopt,
                             list == 1, std::move(make));
}
