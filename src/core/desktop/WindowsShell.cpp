#include "core/desktop/WindowsShell.h"

#if defined(_WIN32)

#include <cstdio>
#include <cstdlib>

#include "core/desktop/DesktopFiles.h"
#include "core/desktop/ExplorerCommand.h"
#include "core/io/NativePath.h"
#include "core/process/Process.h"

namespace tamsel {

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

std::wstring ReadExplorerVerb(HKEY classesRoot) {
    const std::wstring key = std::wstring(kExplorerVerbKey) + L"\\command";
    DWORD size = 0;
    if (RegGetValueW(classesRoot, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size < sizeof(wchar_t))
        return {};
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(classesRoot, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(),
                     &size) != ERROR_SUCCESS)
        return {};
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

namespace {

enum class Removal { Absent, Removed, NotOwn, Denied };

Removal RemoveOwnExplorerVerb(HKEY classesRoot) {
    if (classesRoot == nullptr)
        return Removal::Absent;
    HKEY verb = nullptr;
    if (RegOpenKeyExW(classesRoot, kExplorerVerbKey, 0, KEY_READ, &verb) != ERROR_SUCCESS)
        return Removal::Absent;
    RegCloseKey(verb);
    if (!IsOwnExplorerCommand(Narrow(ReadExplorerVerb(classesRoot))))
        return Removal::NotOwn;
    return RegDeleteTreeW(classesRoot, kExplorerVerbKey) == ERROR_SUCCESS ? Removal::Removed
                                                                          : Removal::Denied;
}

HKEY OpenClasses(HKEY hive, REGSAM access) {
    HKEY classes = nullptr;
    if (RegCreateKeyExW(hive, L"Software\\Classes", 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                        nullptr, &classes, nullptr) != ERROR_SUCCESS &&
        RegOpenKeyExW(hive, L"Software\\Classes", 0, KEY_READ, &classes) != ERROR_SUCCESS)
        return nullptr;
    return classes;
}

// The roots of this system, closed when it goes.
class SystemClassesRoots {
public:
    SystemClassesRoots() {
        m_roots.user = {OpenClasses(HKEY_CURRENT_USER, KEY_ALL_ACCESS),
                        "HKEY_CURRENT_USER\\Software\\Classes"};
        m_roots.machine = {OpenClasses(HKEY_LOCAL_MACHINE, KEY_ALL_ACCESS),
                           "HKEY_LOCAL_MACHINE\\Software\\Classes"};
    }
    ~SystemClassesRoots() {
        for (HKEY key : {m_roots.user.key, m_roots.machine.key}) {
            if (key != nullptr)
                RegCloseKey(key);
        }
    }
    SystemClassesRoots(const SystemClassesRoots&) = delete;
    SystemClassesRoots& operator=(const SystemClassesRoots&) = delete;
    const ClassesRoots& Roots() const { return m_roots; }

private:
    ClassesRoots m_roots;
};

} // namespace

bool RegisterExplorerVerbIn(const ClassesRoots& roots, std::wstring_view program) {
    if (roots.user.key == nullptr || !WriteExplorerVerb(roots.user.key, program))
        return false;
    RemoveOwnExplorerVerb(roots.machine.key); // where this user may
    return true;
}

DesktopRemoval UnregisterExplorerVerbIn(const ClassesRoots& roots) {
    DesktopRemoval result;
    for (const ClassesRoot* root : {&roots.user, &roots.machine}) {
        const std::string name = root->name + "\\" + Narrow(kExplorerVerbKey);
        switch (RemoveOwnExplorerVerb(root->key)) {
        case Removal::Removed:
            result.removed.push_back(name);
            break;
        case Removal::NotOwn:
            result.kept.push_back(name);
            break;
        case Removal::Denied:
            result.denied.push_back(name);
            break;
        case Removal::Absent:
            break;
        }
    }
    return result;
}

bool RegisterExplorerVerb(std::wstring_view program) {
    const SystemClassesRoots roots;
    return RegisterExplorerVerbIn(roots.Roots(), program);
}

DesktopRemoval UnregisterDesktopEntries() {
    const SystemClassesRoots roots;
    return UnregisterExplorerVerbIn(roots.Roots());
}

bool OpenInNotepad(const std::string& utf8Path) {
    std::wstring folder(MAX_PATH, L'\0');
    const UINT length = GetSystemWindowsDirectoryW(folder.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    folder.resize(length);
    return StartProgram(Narrow(folder + L"\\notepad.exe"), {utf8Path});
}

} // namespace tamsel

#endif
