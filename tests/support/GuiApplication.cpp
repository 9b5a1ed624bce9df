#include <QApplication>
#include <cstdlib>

#include "gui/app/WindowStartup.h"
#include "gui/platform/Workers.h"
#if defined(TAMSEL_UPDATE_CHECK)
#include "gui/update/UpdateCheck.h"
#endif
#include "support/TestEnvironment.h"

namespace tamsel::test {

void PrepareApplication(int& argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* application = new QApplication(argc, argv);
    // As the program prepares itself.
    tamsel::PrepareApplication(*application);
#if defined(TAMSEL_UPDATE_CHECK)
    // The dialog's update check asks a port where nothing listens, unless a
    // test points it at its own server.
    SetFeedUrlForTests(QUrl(QStringLiteral("http://127.0.0.1:9/product_versions.xml")));
#endif
}

void FinishApplication() {
    platform::StopAllWorkers(std::chrono::seconds(10));
    platform::DeletePendingJobs();
}

} // namespace tamsel::test
