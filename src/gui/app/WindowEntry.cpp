// The one entry of the window's library: the program calls it when a window
// is wanted.
#include "WindowLoader.h"
#include "gui/app/WindowStartup.h"

#if defined(__GNUC__)
#define TAMSEL_EXPORT __attribute__((visibility("default")))
#else
#define TAMSEL_EXPORT
#endif

extern "C" TAMSEL_EXPORT int TamselRunWindow(int argc, char* argv[], const char* file, int list) {
    return tamsel::RunWindow(
        argc, argv, file != nullptr ? std::optional<std::string>(file) : std::nullopt, list != 0);
}
