#include "gui/app/WindowStartup.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#if defined(TAMSEL_UPDATE_CHECK)
#include <QNetworkProxyFactory>
#endif
#include <QSettings>

#include "core/product/Settings.h"
#include "gui/app/MarrowbyApp.h"
#include "gui/app/Resources.h"
#include "gui/app/Translation.h"
#include "gui/list/ListDlg.h"
#include "gui/platform/Workers.h"

namespace tamsel {
namespace {

std::optional<std::string>& TheFile() {
    static std::optional<std::string> file;
    return file;
}

} // namespace

const std::optional<std::string>& StartupFile() {
    return TheFile();
}
void SetStartupFile(std::optional<std::string> file) {
    TheFile() = std::move(file);
}

int RunWindow(int argc, char* argv[], std::optional<std::string> file, bool list,
              std::vector<std::string> make) {
    // A list's files are read while the toolkit starts.
    std::optional<StartedList> started;
    if (!make.empty())
        started = StartListMaking(std::move(make));
    else if (list && file)
        started = StartListCheck(*file);
    QApplication application(argc, argv);
    PrepareApplication(application);
    if (started) {
        CListDlg window(std::move(*started));
        window.exec();
        return FinishApplication();
    }
    SetStartupFile(std::move(file));
    CMarrowbyApp app;
    app.InitInstance();
    return FinishApplication();
}

void PrepareApplication(QApplication& application) {
    EnsureResources();
    application.setApplicationName(QStringLiteral("Tamsel"));
    application.setApplicationVersion(QString::fromUtf8(APP_VERSION));
    application.setDesktopFileName(QStringLiteral("tamsel"));
    InstallTranslations(application);
    // Tamsel keeps no settings, and the toolkit keeps none on its behalf
    // either (the file chooser would write its history to
    // ~/.config/QtProject.conf): its settings lead to a folder that cannot
    // exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStringLiteral("/dev/null/tamsel-keeps-no-settings"));
#if defined(TAMSEL_UPDATE_CHECK)
    // The update check goes through the proxy the system is set up with.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
#endif
    application.setWindowIcon(AppIcon());
}

int FinishApplication() {
    // The workers were told to stop when the dialog closed; a worker stuck in
    // a system call must not keep the process alive, nor run on while the
    // libraries it uses are torn down.
    if (!platform::StopAllWorkers(std::chrono::milliseconds(300))) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    platform::DeletePendingJobs();
    return 0;
}

} // namespace tamsel
