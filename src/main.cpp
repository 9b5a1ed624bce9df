// Tamsel: tells whether a downloaded file is the file its publisher meant.
#include <cstdio>

#include <QApplication>

#include "gui/app/CommandLine.h"
#include "gui/app/MarrowbyApp.h"

int main(int argc, char* argv[]) {
    if (const auto early = tamsel::HandleEarlyOptions(argc, argv))
        return *early;
    QApplication application(argc, argv);
    tamsel::PrepareApplication(application);
    tamsel::CMarrowbyApp app;
    app.InitInstance();
    return tamsel::FinishApplication();
}
