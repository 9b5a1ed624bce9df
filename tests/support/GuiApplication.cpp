#include <QApplication>
#include <cstdlib>

#include "support/TestEnvironment.h"

namespace tamsel::test {

void PrepareApplication(int& argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

} // namespace tamsel::test
