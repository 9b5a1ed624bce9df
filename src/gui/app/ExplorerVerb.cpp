#include "gui/app/ExplorerVerb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/app/DesktopFiles.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace tamsel {

#if defined(Q_OS_WIN)

bool RegisterExplorerVerb() {
    char command[520] = {};
    const DWORD length = GetModuleFileNameA(nullptr, command, sizeof(command));
    // No room for " %1" after a program path this long: leave the command as
    // an earlier start wrote it.
    if (length == 0 || length > sizeof(command) - 4)
        return false;
    lstrcatA(command, " %1");
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, "*\\Shell\\Tamsel\\command", 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const LONG result =
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                       static_cast<DWORD>(lstrlenA(command) + 1));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

#else

namespace {

// Replaces the file in one step: a reader sees the old file or the new one,
// never a part.
bool WriteWhole(const QString& path, const QByteArray& contents, bool executable) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == contents &&
        existing.permissions().testFlag(QFileDevice::ExeOwner) == executable)
        return true;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (executable)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    file.setPermissions(permissions);
    if (file.write(contents) != contents.size())
        return false;
    return file.commit();
}

} // namespace

bool RegisterExplorerVerb() {
    const std::string program =
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    const DataFolders folders = DataFoldersFromEnvironment();
    if (program.empty() || folders.home.empty() || IsTemporaryProgram(program))
        return false;
    const DesktopPlan plan = PlanDesktopFiles(program, folders);
    RemoveOwnDesktopFiles(folders.home, plan.remove);
    const QString dataHome = QFile::decodeName(folders.home.c_str());
    bool written = true;
    for (const DesktopFile& file : plan.write) {
        written &=
            WriteWhole(dataHome + QLatin1Char('/') + QString::fromStdString(file.relativePath),
                       QByteArray::fromStdString(file.contents), file.executable);
    }
    return written;
}

#endif

} // namespace tamsel
