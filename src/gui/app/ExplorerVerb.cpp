#include "gui/app/ExplorerVerb.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>

#include "core/desktop/DesktopFiles.h"

#if defined(Q_OS_WIN)
#include "core/desktop/WindowsShell.h"
#endif

namespace tamsel {

#if defined(Q_OS_WIN)

bool RegisterExplorerVerb() {
    return tamsel::RegisterExplorerVerb(ProgramFilePath());
}

#else

bool RegisterExplorerVerb() {
    const std::string program =
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    const DataFolders folders = DataFoldersFromEnvironment();
    if (program.empty() || folders.home.empty() || IsTemporaryProgram(program))
        return false;
    const DesktopPlan plan = PlanDesktopFiles(program, folders);
    const std::string mimeFile = folders.home + "/" + std::string(kChecksumListMimeFile);
    const std::vector<std::string> removed =
        RemoveOwnDesktopFiles(folders.home, plan.remove).removed;
    bool typeChanged = std::find(removed.begin(), removed.end(), mimeFile) != removed.end();
    // A file the user changed, or a link in an entry's place, is theirs: it
    // is left as it is, without a word.
    bool written = true;
    for (const DesktopFile& file : plan.write) {
        const EntryWrite result = WriteDesktopFile(folders.home, file);
        written &= result != EntryWrite::Failed;
        typeChanged |= result == EntryWrite::Written && file.relativePath == kChecksumListMimeFile;
    }
    // Without update-mime-database, lists still have their Nemo action.
    if (typeChanged)
        RefreshUserMimeDatabase(folders.home);
    return written;
}

#endif

} // namespace tamsel
