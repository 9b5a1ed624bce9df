/*
 * Deals with the arguments ahead of the dialog and with the workers after it. HandleEarlyOptions
 * comes first and either ends the program with an exit code or lets the start go on;
 * PrepareApplication then needs a living QApplication, and FinishApplication belongs after the
 * dialog has closed.
 */
#include "app/CommandLine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QIcon>

#include "app/Resources.h"
#include "app/Settings.h"
#include "platform/Workers.h"

namespace tamsel {
namespace {

void PrintUsage() {
    std::printf("Usage: tamsel [FILE]\n"
                "       tamsel --version | --help\n"
                "\n"
                "Tamsel tells whether a downloaded file is the file its publisher meant.\n"
                "Name the file, paste the MD5, SHA1 or SHA256 hash text from the download\n"
                "page and press \"Verify Hash\".\n"
                "\n"
                "  FILE       put this file's path into the path box\n"
                "  --         end of options: the next argument is the file, even when it\n"
                "             starts with a dash\n"
                "  --version  print the version and exit\n"
                "  --help     print this help and exit\n");
}

bool HasDisplay() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    // QT_QPA_PLATFORM counts as a display because it can choose a Qt platform, such as offscreen,
    // that needs no display server.
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

} // namespace

std::optional<int> HandleEarlyOptions(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        // What follows "--" is a file name, so "tamsel -- --help" prints no help and goes on to
        // the display check.
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Tamsel %s\n", APP_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage();
            return 0;
        }
    }
    // This comes after the options, so that --version and --help work without a display. Past this
    // point Qt would abort the process when it cannot connect to one.
    if (!HasDisplay()) {
        std::fprintf(stderr, "tamsel: no graphical display is available (DISPLAY and "
                             "WAYLAND_DISPLAY are not set).\n"
                             "Start it from a desktop session, or under a virtual display:\n"
                             "  xvfb-run -a tamsel [FILE]\n");
        return 1;
    }
    return std::nullopt;
}

void PrepareApplication(QApplication& application) {
    // The icon paths below start with ":/", so the resources have to be registered before they are
    // looked up.
    EnsureResources();
    application.setApplicationName(QStringLiteral("Tamsel"));
    application.setApplicationVersion(QString::fromUtf8(APP_VERSION));
    application.setDesktopFileName(QStringLiteral("tamsel"));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/app-%1.png").arg(size), QSize(size, size));
    application.setWindowIcon(icon);
}

int FinishApplication() {
    // The workers were told to stop when the dialog closed; a worker stuck in
    // a system call must not keep the process alive, nor run on while the
    // libraries it uses are torn down.
    if (!platform::StopAllWorkers(std::chrono::milliseconds(300))) {
        // _Exit skips the destructors of static objects and the flushing of streams, so buffered
        // output is written out by hand first.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}

} // namespace tamsel
