/*
 * Registers the running program with the desktop, under its own path and in the environment's data
 * folders.
 */
#include "gui/app/ExplorerVerb.h"

#include <QCoreApplication>
#include <QFile>

#include "core/desktop/DesktopFiles.h"

namespace tamsel {

bool RegisterExplorerVerb() {
    return RegisterDesktopEntries(
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(),
        DataFoldersFromEnvironment());
}

} // namespace tamsel
