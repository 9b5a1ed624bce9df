#include "core/process/Process.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "core/io/NativePath.h"
#include "core/io/ScratchFolder.h"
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

namespace {

// An input is named by a token that no argument can hold (no Windows name
// holds a control character), replaced with the path of the file that
// RunProgram writes for it.
constexpr char kInputMark = '\x1f';

std::wstring& GnuPGRegistryKey() {
    static std::wstring key = L"SOFTWARE\\GnuPG";
    return key;
}

// The folder GnuPG's own installer (and Gpg4win's) names in the registry,
// 64-bit or 32-bit; empty where none is installed.
std::wstring InstalledGnuPGFolder() {
    for (const REGSAM view :
         {static_cast<REGSAM>(KEY_WOW64_64KEY), static_cast<REGSAM>(KEY_WOW64_32KEY)}) {
        wchar_t folder[MAX_PATH];
        DWORD size = sizeof folder;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, GnuPGRegistryKey().c_str(), L"Install Directory",
                         RRF_RT_REG_SZ | view, nullptr, folder, &size) == ERROR_SUCCESS &&
            folder[0] != L'\0')
            return folder;
    }
    return {};
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Where the helper named program ("gpgv", "gpg") is: an installed GnuPG's
// own where there is one, otherwise the one installed beside Tamsel. Never
// looked for on the PATH or in the current folder, where anyone who can
// put a file could choose what runs.
std::wstring HelperPath(const std::string& program) {
    const std::wstring file = Widen(program) + L".exe";
    if (const std::wstring installed = InstalledGnuPGFolder(); !installed.empty()) {
        const std::wstring path = installed + L"\\bin\\" + file;
        if (IsFile(path))
            return path;
    }
    const std::wstring beside = Widen(ProgramBeside(Narrow(file)));
    return IsFile(beside) ? beside : std::wstring();
}

struct OwnedHandle {
    HANDLE handle = nullptr;
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE h) : handle(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~OwnedHandle() {
        if (handle != nullptr)
            CloseHandle(handle);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
};

bool WriteWhole(const std::wstring& path, std::string_view bytes) {
    const OwnedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.handle == nullptr)
        return false;
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto part = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(file.handle, bytes.data(), part, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

std::string ReadWhole(HANDLE from) {
    std::string bytes;
    char buffer[65536];
    DWORD count = 0;
    while (ReadFile(from, buffer, sizeof buffer, &count, nullptr) && count > 0)
        bytes.append(buffer, count);
    return bytes;
}

// Handles are made inheritable and handed to one child at a time, so that
// no other child started meanwhile holds the pipe open.
std::mutex g_starting;

} // namespace

std::string InputName(std::size_t index) {
    return std::string(1, kInputMark) + std::to_string(index);
}

std::string OutputName(const ProgramFiles& files) {
    return InputName(files.inputs.size());
}

int RunProgramOnTerminal(const std::string& program, const std::vector<std::string>& arguments) {
    // Only the helpers Tamsel knows where to find: never a program of the
    // PATH or of the current folder.
    const std::wstring path = HelperPath(program);
    if (path.empty())
        return -1;
    std::wstring commandLine = Widen(QuoteWindowsArgument(Narrow(path)));
    for (const std::string& argument : arguments)
        commandLine += L" " + Widen(QuoteWindowsArgument(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return -1;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    const bool known = GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return known ? static_cast<int>(code) : -1;
}

void SetGnuPGRegistryKeyForTests(const std::string& key) {
    GnuPGRegistryKey() = Widen(key);
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramFiles& files, std::string* written) {
    ProgramRun run;
    const std::wstring path = HelperPath(program);
    if (path.empty())
        return run;
    // The inputs as files of a folder of the run's own.
    const ScratchFolder folder("run-");
    if (folder.Path().empty())
        return run;
    const std::size_t count = files.inputs.size() + (files.output ? 1 : 0);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        names.push_back(folder.Path() + "\\" + std::to_string(i));
        if (!WriteWhole(Widen(names.back()), i < files.inputs.size() ? files.inputs[i] : ""))
            return run;
    }
    std::wstring commandLine = L"\"" + path + L"\"";
    for (const std::string& argument : arguments) {
        std::string given = argument;
        if (!argument.empty() && argument.front() == kInputMark) {
            const std::size_t index = std::stoul(argument.substr(1));
            if (index >= names.size())
                return run;
            given = names[index];
        }
        commandLine += L" " + Widen(QuoteWindowsArgument(given));
    }

    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    OwnedHandle nowhere, pipeRead, pipeWrite;
    PROCESS_INFORMATION process{};
    {
        const std::lock_guard lock(g_starting);
        if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0))
            return run;
        pipeRead.handle = readEnd;
        pipeWrite.handle = writeEnd;
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        nowhere.handle =
            CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        &inherited, OPEN_EXISTING, 0, nullptr);
        if (nowhere.handle == INVALID_HANDLE_VALUE) {
            nowhere.handle = nullptr;
            return run;
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nowhere.handle;
        startup.hStdOutput = writeEnd;
        startup.hStdError = files.errorsToo ? writeEnd : nowhere.handle;
        if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                            CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process))
            return run;
        CloseHandle(pipeWrite.handle); // the child holds the only writer now
        pipeWrite.handle = nullptr;
    }
    const OwnedHandle child(process.hProcess);
    CloseHandle(process.hThread);
    run.output = ReadWhole(pipeRead.handle);
    DWORD exitCode = 0;
    if (WaitForSingleObject(child.handle, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(child.handle, &exitCode))
        return run;
    run.started = true;
    run.exitCode = static_cast<int>(exitCode);
    if (written != nullptr && files.output) {
        const OwnedHandle output(CreateFileW(Widen(names.back()).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        *written = output.handle != nullptr ? ReadWhole(output.handle) : std::string();
    }
    return run;
}

} // namespace tamsel
