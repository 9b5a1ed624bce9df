# The GUI tests drive the real dialogs on Qt's offscreen platform.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)

add_executable(tamsel_gui_tests
  support/TestMain.cpp
  support/GuiApplication.cpp
  support/GuiTestSupport.cpp
  gui/app/MainDialogTest.cpp
  gui/app/DesktopIntegrationTest.cpp
  gui/app/AccessibilityTest.cpp
  gui/app/TranslationTest.cpp
  gui/hashing/HashTextTest.cpp
  gui/hashing/ChecksumPasteTest.cpp
  gui/controls/PaintingTest.cpp
  gui/controls/ShadeButtonTest.cpp
  gui/verify/VerifyRunTest.cpp
  gui/report/ExportTest.cpp
  gui/list/CheckResultsModelTest.cpp
)
target_link_libraries(tamsel_gui_tests PRIVATE tamsel_gui tamsel_test_support Qt6::Test)
# Signed lists with keys and signatures the real tools make (Linux's here).
if(NOT WIN32)
  target_sources(tamsel_gui_tests PRIVATE gui/hashing/SignedListTest.cpp gui/list/ListWindowTest.cpp)
endif()
if(TAMSEL_UPDATE_CHECK)
  # The update check against a real HTTP server on 127.0.0.1.
  target_sources(tamsel_gui_tests PRIVATE support/TestHttpServer.cpp gui/update/UpdateCheckTest.cpp)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # A program built without the update check does not even load Qt Network.
  add_test(NAME ProgramLinksNoQtNetwork
    COMMAND sh -c "ldd \"$1\" | grep -q 'libQt6Gui' && ! ldd \"$1\" | grep -q 'libQt6Network'"
            check $<TARGET_FILE:tamsel_window>)
  set_tests_properties(ProgramLinksNoQtNetwork PROPERTIES LABELS program)
endif()
target_compile_definitions(tamsel_gui_tests PRIVATE TAMSEL_BINARY="$<TARGET_FILE:tamsel>"
                                                  TAMSEL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
if(TARGET tamsel_window)
  # The command line starts without Qt: the program itself loads no Qt
  # library; the window's library does.
  add_test(NAME ProgramLoadsNoQtForTheCommandLine
    COMMAND sh -c "! ldd \"$1\" | grep -q 'libQt6' && ldd \"$2\" | grep -q 'libQt6Widgets'"
            check $<TARGET_FILE:tamsel> $<TARGET_FILE:tamsel_window>)
  set_tests_properties(ProgramLoadsNoQtForTheCommandLine PROPERTIES LABELS program)
endif()
add_dependencies(tamsel_gui_tests tamsel)
# Labelled by layer; the slow ones (a run over a 2 GiB file) "slow" instead,
# and the one that needs Chromium "browser". (One label each: a list of labels
# does not survive test discovery.)
gtest_discover_tests(tamsel_gui_tests
  DISCOVERY_TIMEOUT 60 TEST_FILTER "-*ADropDuringARunIsRefused*:*ReportRendersInABrowser*"
  PROPERTIES TIMEOUT 600 LABELS gui ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
gtest_discover_tests(tamsel_gui_tests
  DISCOVERY_TIMEOUT 60 TEST_FILTER "*ADropDuringARunIsRefused*"
  PROPERTIES TIMEOUT 600 LABELS slow ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
gtest_discover_tests(tamsel_gui_tests
  DISCOVERY_TIMEOUT 60 TEST_FILTER "*ReportRendersInABrowser*"
  PROPERTIES TIMEOUT 600 LABELS browser ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
