#include "core/desktop/WindowsShell.h"

#if defined(_WIN32)

#include <cstdio>
#include <cstdlib>

#include "core/desktop/DesktopFiles.h"
#include "core/desktop/WindowsCommandLine.h"
#include "core/io/NativePath.h"

namespace tamsel {

std::vector<std::string> ProgramArguments() {
    return WindowsArguments(Narrow(GetCommandLineW()));
}

std::wstring ProgramFilePath() {
    // The path is cut short, with no error, when the buffer is too small.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

std::wstring ExplorerVerbCommand(std::wstring_view program) {
    // A path cannot hold a quote, and the program name's quotes take no
    // escapes: the program goes in as it is.
    return L"\"" + std::wstring(program) + L"\" \"%1\"";
}

bool WriteExplorerVerb(HKEY classesRoot, std::wstring_view program) {
    if (program.empty())
        return false;
    const std::wstring command = ExplorerVerbCommand(program);
    const std::wstring key = std::wstring(kExplorerVerbKey) + L"\\command";
    HKEY opened = nullptr;
    if (RegCreateKeyExW(classesRoot, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG result =
        RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
    return result == ERROR_SUCCESS;
}

bool RemoveExplorerVerb(HKEY classesRoot) {
    return RegDeleteTreeW(classesRoot, kExplorerVerbKey) == ERROR_SUCCESS;
}

DesktopRemoval UnregisterDesktopEntries() {
    DesktopRemoval result;
    if (RemoveExplorerVerb(HKEY_CLASSES_ROOT))
        result.removed.push_back("HKEY_CLASSES_ROOT\\" + Narrow(kExplorerVerbKey));
    return result;
}

bool OpenInNotepad(const std::string& utf8Path) {
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = GetSystemWindowsDirectoryW(folder.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    folder.resize(length);
    const std::wstring notepad = folder + L"\\notepad.exe";
    std::wstring commandLine = L"\"" + notepad + L"\" " + Widen(QuoteWindowsArgument(utf8Path));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(notepad.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void UseParentConsole() {
    auto leadsNowhere = [](DWORD which) {
        const HANDLE handle = GetStdHandle(which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    if (leadsNowhere(STD_OUTPUT_HANDLE) && leadsNowhere(STD_ERROR_HANDLE) &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    // The console's code page is its own: given back as it was at the end.
    static const UINT previous = GetConsoleOutputCP();
    if (previous != 0 && previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit([] { SetConsoleOutputCP(previous); });
}

} // namespace tamsel

#endif
