#include "core/process/Process.h"

#include <windows.h>

#include <cstdlib>

#include "core/io/NativePath.h"
#include "core/process/WindowsCommandLine.h"

namespace tamsel {

std::vector<std::string> ProgramArguments(int, char*[]) {
    return WindowsArguments(Narrow(GetCommandLineW()));
}

void UseUtf8Console() {
    // The console's code page is its own: given back as it was at the end.
    static const UINT previous = GetConsoleOutputCP();
    if (previous != 0 && previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit([] { SetConsoleOutputCP(previous); });
}

std::string ProgramPath() {
    // The path is cut short, with no error, when the buffer is too small.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return Narrow(path);
        }
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

std::string ProgramBeside(std::string_view name) {
    const std::string path = ProgramPath();
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string()
                                      : path.substr(0, slash + 1) + std::string(name);
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    // A path cannot hold a quote: the program goes in quotes as it is.
    std::wstring commandLine = L"\"" + Widen(program) + L"\"";
    for (const std::string& argument : arguments)
        commandLine += L" " + Widen(QuoteWindowsArgument(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(Widen(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// The helpers the core runs (GnuPG's gpgv and gpg) are not part of a
// Windows installation: this build runs none, and says so where it matters.
std::string InputName(std::size_t index) {
    return "/dev/fd/" + std::to_string(3 + index);
}

std::string OutputName(const ProgramFiles& files) {
    return InputName(files.inputs.size());
}

ProgramRun RunProgram(const std::string&, const std::vector<std::string>&, const ProgramFiles&,
                      std::string*) {
    return {};
}

} // namespace tamsel
