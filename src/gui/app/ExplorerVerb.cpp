#include "gui/app/ExplorerVerb.h"

#include <QCoreApplication>
#include <QFile>

#include "core/desktop/DesktopFiles.h"

#if defined(Q_OS_WIN)
#include "core/desktop/WindowsShell.h"
#endif

namespace tamsel {

#if defined(Q_OS_WIN)

bool RegisterExplorerVerb() {
    return WriteExplorerVerb(HKEY_CLASSES_ROOT, ProgramFilePath());
}

#else

bool RegisterExplorerVerb() {
    const std::string program =
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    const DataFolders folders = DataFoldersFromEnvironment();
    if (program.empty() || folders.home.empty() || IsTemporaryProgram(program))
        return false;
    const DesktopPlan plan = PlanDesktopFiles(program, folders);
    RemoveOwnDesktopFiles(folders.home, plan.remove);
    // A file the user changed, or a link in an entry's place, is theirs: it
    // is left as it is, without a word.
    bool written = true;
    for (const DesktopFile& file : plan.write)
        written &= WriteDesktopFile(folders.home, file) != EntryWrite::Failed;
    return written;
}

#endif

} // namespace tamsel
