// The Explorer command's registry key, removed for --unregister. Apart from
// the rest of the core: <windows.h> defines names the core uses.
#if defined(_WIN32)
#include <windows.h>

#include <string>
#include <vector>

namespace tamsel {

std::vector<std::string> UnregisterDesktopEntries() {
    if (RegDeleteTreeA(HKEY_CLASSES_ROOT, "*\\Shell\\Tamsel") != ERROR_SUCCESS)
        return {};
    return {"HKEY_CLASSES_ROOT\\*\\Shell\\Tamsel"};
}

} // namespace tamsel
#endif
