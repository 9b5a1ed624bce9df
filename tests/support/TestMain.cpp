// Test entry shared by the test programs: every run gets a fresh HOME and XDG
// directories, so no test reads or writes the real user's files.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
    // As the program does: --check quotes names after the locale, and is
    // compared with the coreutils run in the same environment.
    std::setlocale(LC_CTYPE, "");
    tamsel::test::IsolateHome();
    tamsel::test::PrepareApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    tamsel::test::FinishApplication();
    tamsel::test::RemoveIsolatedHome();
    return result;
}
