# The Qt side: dialogs, controls and the platform seams, and the program.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Network)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

add_library(tamsel_gui STATIC
  app/AboutDlg.cpp
  app/CommandLine.cpp
  app/DialogFont.cpp
  app/DialogTemplate.cpp
  app/ExplorerVerb.cpp
  app/FileInput.cpp
  app/MarrowbyApp.cpp
  app/MarrowbyDlg.cpp
  app/Resources.cpp
  controls/ColourLabel.cpp
  controls/EditBox.cpp
  controls/StaticHyperLink.cpp
  hashing/HashTextHandlers.cpp
  platform/Platform.cpp
  platform/Workers.cpp
  report/ExportCommands.cpp
  report/ReportFiles.cpp
  update/UpdateCheck.cpp
  verify/VerifyJob.cpp
  verify/VerifyRun.cpp
  ${PROJECT_SOURCE_DIR}/res/tamsel.qrc
)
target_include_directories(tamsel_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tamsel_gui PUBLIC tamsel_core Qt6::Widgets Qt6::Network)

add_executable(tamsel main.cpp)
target_link_libraries(tamsel PRIVATE tamsel_gui)
set_target_properties(tamsel PROPERTIES WIN32_EXECUTABLE ON)
