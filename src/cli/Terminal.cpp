/*
 * Asks the C library whether a stream's descriptor is a terminal, on either platform.
 */
#include "cli/Terminal.h"

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace tamsel {

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

} // namespace tamsel
