/*
 * Finds this program's own path and hands it to the platform's registration code.
 */
#include "gui/app/ExplorerVerb.h"

#include <QCoreApplication>
#include <QFile>

#include "core/desktop/DesktopFiles.h"

#if defined(Q_OS_WIN)
#include "core/desktop/WindowsShell.h"
#include "core/io/NativePath.h"
#include "core/process/Process.h"
#endif

namespace tamsel {

#if defined(Q_OS_WIN)

// The qualified call takes the wide path and so picks the overload with a parameter, not this
// function again.
bool RegisterExplorerVerb() {
    return tamsel::RegisterExplorerVerb(Widen(ProgramPath()));
}

#else

bool RegisterExplorerVerb() {
    return RegisterDesktopEntries(
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(),
        DataFoldersFromEnvironment());
}

#endif

} // namespace tamsel
