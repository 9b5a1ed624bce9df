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
    return tamsel::RegisterExplorerVerb(ProgramFilePath());
}

#else

bool RegisterExplorerVerb() {
    return RegisterDesktopEntries(
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(),
        DataFoldersFromEnvironment());
}

#endif

} // namespace tamsel
