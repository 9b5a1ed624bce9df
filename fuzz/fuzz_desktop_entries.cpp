// Reading a file-manager entry found in the user's data folder, and quoting
// a list's file name for a message: any bytes give a yes or no, and a yes
// only for a text Tamsel itself writes; a quoted name never holds a control
// byte as it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "cli/CheckCommand.h"
#include "core/desktop/DesktopFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const tamsel::DesktopFile& file : tamsel::ExplorerVerbFiles("/opt/tamsel")) {
        if (tamsel::IsOwnDesktopFile(file.relativePath, text))
            FUZZ_CHECK(text.find("Tamsel") != std::string::npos);
    }
    // What Tamsel writes, for any program path, is its own.
    for (const tamsel::DesktopFile& file : tamsel::ExplorerVerbFiles(text))
        FUZZ_CHECK(tamsel::IsOwnDesktopFile(file.relativePath, file.contents));
    const std::string quoted = tamsel::QuoteForMessage(text);
    for (char c : quoted)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    return 0;
}
