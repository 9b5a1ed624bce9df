// The window program's one entry on Windows: the main window, or, for a
// checksum list, a word on how its files are checked.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <optional>
#include <string>

#include "WindowLoader.h"
#include "win/MainWindow.h"

extern "C" int TamselRunWindow(int, char*[], const char* file, int, const char* const*, int) {
    // The common controls of version 6 (the manifest asks for them), and
    // COM for the shell's dialogs.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int code = 1;
    {
        tamsel::win::MainWindow window;
        const std::optional<std::string> path =
            file != nullptr ? std::optional<std::string>(file) : std::nullopt;
        if (window.Create(GetModuleHandleW(nullptr), path, SW_SHOWNORMAL))
            code = window.RunMessageLoop();
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return code;
}
