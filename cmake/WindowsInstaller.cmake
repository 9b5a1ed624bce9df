# The Windows installer, tamsel-cli-VERSION.msi, made by wixl (Debian's
# wixl and msitools) from packaging/windows: the window program with its
# Start-menu shortcut, the console program, GnuPG's gpgv and gpg (from
# TAMSEL_WINDOWS_DEPS) with the licences of what the programs carry, the
# README and the licence, per
# user or per machine, and on the PATH when asked (ADD_TO_PATH=1). wixl has
# no Environment element, no feature conditions and no key removal: those
# rows are added to its output with msibuild, as the Windows Installer
# itself defines them. The Explorer entry that the window writes for its
# user at each start (HKCU\Software\Classes\*\Shell\Tamsel) is removed,
# key and all, on uninstall.
find_program(TAMSEL_WIXL wixl)
find_program(TAMSEL_MSIBUILD msibuild)
if(NOT TAMSEL_WIXL OR NOT TAMSEL_MSIBUILD)
  message(STATUS "wixl or msibuild is missing: no Windows installer is built")
  return()
endif()
if(NOT TAMSEL_GNUPG_PROGRAMS)
  message(STATUS "GnuPG for Windows is missing: no Windows installer is built")
  return()
endif()
set(licences ${TAMSEL_WINDOWS_DEPS}/share/licences)
set(stage ${PROJECT_BINARY_DIR}/msi)
set(windows ${PROJECT_SOURCE_DIR}/packaging/windows)
set(TAMSEL_MSI ${PROJECT_BINARY_DIR}/tamsel-cli-${TAMSEL_APP_VERSION}.msi)
add_custom_command(OUTPUT ${TAMSEL_MSI}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tamsel_console> ${stage}/tamsel-cli.exe
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tamsel> ${stage}/tamsel.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${TAMSEL_GNUPG_PROGRAMS} ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${licences} ${stage}/licences
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/res/icons/app/tamsel.ico ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${stage}/README.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${windows}/LICENCE.txt ${windows}/tamsel.wxs
          ${windows}/Environment.idt ${windows}/Condition.idt ${stage}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
          ${TAMSEL_WIXL} -a x64 -D Version=${PROJECT_VERSION}.0
          -D ProductPage=${TAMSEL_PRODUCT_PAGE_URL} -o ${TAMSEL_MSI}.part tamsel.wxs
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${TAMSEL_MSIBUILD} ${TAMSEL_MSI}.part
          -i Environment.idt -i Condition.idt
          -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveEnvironmentStrings', 3300)"
          -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteEnvironmentStrings', 5200)"
          -q "INSERT INTO `Registry` (`Registry`, `Root`, `Key`, `Name`, `Component_`) VALUES ('ExplorerEntry', 1, 'Software\\Classes\\*\\Shell\\Tamsel', '-', 'WindowProgram')"
          -q "INSERT INTO `RemoveFile` (`FileKey`, `Component_`, `FileName`, `DirProperty`, `InstallMode`) VALUES ('Banner', 'CacheCleanup', 'Tamsel_banner_${TAMSEL_APP_VERSION}.bmp', 'CacheFolder', 2)"
          -q "INSERT INTO `RemoveFile` (`FileKey`, `Component_`, `DirProperty`, `InstallMode`) VALUES ('CacheFolder', 'CacheCleanup', 'CacheFolder', 2)"
  COMMAND ${CMAKE_COMMAND} -E rename ${TAMSEL_MSI}.part ${TAMSEL_MSI}
  DEPENDS tamsel_console tamsel ${TAMSEL_GNUPG_PROGRAMS} ${PROJECT_SOURCE_DIR}/README.md
          ${windows}/LICENCE.txt ${PROJECT_SOURCE_DIR}/res/icons/app/tamsel.ico
          ${windows}/tamsel.wxs ${windows}/Environment.idt ${windows}/Condition.idt
  COMMENT "Building the Windows installer ${TAMSEL_MSI}"
  VERBATIM)
add_custom_target(tamsel_msi ALL DEPENDS ${TAMSEL_MSI})
