# Qt for Windows is not in Debian: in a cross build for Windows, the GUI's
# sources are compiled as Windows sees them (Q_OS_WIN) against the build
# machine's Qt headers, for their syntax only, with the warnings every other
# target gets and with warnings as errors. The target tamsel_gui_syntax does
# it, one source at a time, again only for a source that changed.
find_path(TAMSEL_HOST_QT_INCLUDE QtCore
  PATHS /usr/include/x86_64-linux-gnu/qt6 /usr/include/qt6 NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT TAMSEL_HOST_QT_INCLUDE)
  message(STATUS "No Qt 6 headers on this machine: the GUI's sources are not checked for Windows")
  return()
endif()
file(GLOB_RECURSE gui_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/gui/*.cpp)
get_directory_property(gui_options COMPILE_OPTIONS)
set(qt ${TAMSEL_HOST_QT_INCLUDE})
set(stamps)
foreach(source ${gui_sources})
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${source})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/gui-syntax/${relative}.checked)
  get_filename_component(stamp_folder ${stamp} DIRECTORY)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -Werror ${gui_options}
            -DUNICODE -D_UNICODE -DTAMSEL_UPDATE_CHECK
            -isystem ${qt} -isystem ${qt}/QtCore -isystem ${qt}/QtGui -isystem ${qt}/QtWidgets
            -isystem ${qt}/QtNetwork -I${PROJECT_SOURCE_DIR}/src -I${PROJECT_BINARY_DIR}/generated
            ${source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stamp_folder}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${source}
    COMMENT "Checking ${relative} for Windows"
    COMMAND_EXPAND_LISTS VERBATIM)
  list(APPEND stamps ${stamp})
endforeach()
add_custom_target(tamsel_gui_syntax ALL DEPENDS ${stamps})
