#include "gui/app/ExplorerVerb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/app/DesktopFiles.h"

#if defined(Q_OS_WIN)
#include "core/app/WindowsShell.h"
#endif

namespace tamsel {

#if defined(Q_OS_WIN)

bool RegisterExplorerVerb() {
    return WriteExplorerVerb(HKEY_CLASSES_ROOT, ProgramFilePath());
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
