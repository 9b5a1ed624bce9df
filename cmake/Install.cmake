# What `cmake --install` puts in place, and the Debian package CPack makes of
# it: the program, its desktop entry and icons, the AppStream metainfo, the
# manual page, and the file-manager actions of every user (a Dolphin service
# menu and a Nemo action, for any file, for checksum lists and for making a
# list of folders and selections; Nautilus has no system folder for scripts, and
# offers the installed program through the desktop entry's Open With
# instead). With these in place the program writes no per-user entries.
include(GNUInstallDirs)

set(TAMSEL_INSTALLED_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}/tamsel)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)
configure_file(${packaging}/org.example.tamsel.metainfo.xml.in
               ${generated}/org.example.tamsel.metainfo.xml @ONLY)
configure_file(${packaging}/tamsel-servicemenu.desktop.in ${generated}/tamsel-servicemenu.desktop @ONLY)
configure_file(${packaging}/tamsel.nemo_action.in ${generated}/tamsel.nemo_action @ONLY)
configure_file(${packaging}/tamsel-list-servicemenu.desktop.in ${generated}/tamsel-list-servicemenu.desktop
               @ONLY)
configure_file(${packaging}/tamsel-list.nemo_action.in ${generated}/tamsel-list.nemo_action @ONLY)
configure_file(${packaging}/tamsel-make-servicemenu.desktop.in ${generated}/tamsel-make-servicemenu.desktop
               @ONLY)
configure_file(${packaging}/tamsel-make.nemo_action.in ${generated}/tamsel-make.nemo_action @ONLY)
configure_file(${packaging}/tamsel.1.in ${generated}/tamsel.1 @ONLY)

install(TARGETS tamsel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tamsel_window)
  install(TARGETS tamsel_window LIBRARY DESTINATION ${TAMSEL_WINDOW_LIBRARY_DIR})
endif()
install(FILES ${packaging}/tamsel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/res/icons/app/tamsel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME tamsel.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/res/icons/app/tamsel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${generated}/org.example.tamsel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${generated}/tamsel-servicemenu.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus
        RENAME tamsel.desktop)
install(FILES ${generated}/tamsel.nemo_action DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions)
# Checksum lists: their file type (the package system rebuilds the MIME
# database after it), and "Check the files listed here" for them.
install(FILES ${packaging}/tamsel-checksum-list.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${packaging}/tamsel-list.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/tamsel-list-servicemenu.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus RENAME tamsel-list.desktop)
install(FILES ${generated}/tamsel-list.nemo_action DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions)
# "Make a checksum list with Tamsel" on folders and selections.
install(FILES ${packaging}/tamsel-make.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/tamsel-make-servicemenu.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus RENAME tamsel-make.desktop)
install(FILES ${generated}/tamsel-make.nemo_action DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions)

# Manual pages are kept compressed, as Debian wants them.
find_program(TAMSEL_GZIP gzip)
if(TAMSEL_GZIP)
  add_custom_command(OUTPUT ${generated}/tamsel.1.gz
                     COMMAND ${TAMSEL_GZIP} -9nc ${generated}/tamsel.1 > ${generated}/tamsel.1.gz
                     DEPENDS ${generated}/tamsel.1)
  add_custom_target(tamsel_manual ALL DEPENDS ${generated}/tamsel.1.gz)
  install(FILES ${generated}/tamsel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${generated}/tamsel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# cpack -G DEB in the build folder: a package for the install prefix (/usr
# for Debian: configure with -DCMAKE_INSTALL_PREFIX=/usr) whose dependencies
# dpkg-shlibdeps reads from the program.
set(CPACK_PACKAGE_NAME tamsel)
set(CPACK_PACKAGE_VENDOR "The Tamsel developers")
set(CPACK_PACKAGE_CONTACT "The Tamsel developers <tamsel@${TAMSEL_SITE_HOST}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "check that a downloaded file is the file its publisher meant")
set(CPACK_PACKAGE_DESCRIPTION
    "Tamsel hashes a downloaded file with MD5, SHA1 or SHA256, told by the length of\n"
    "the hash text from the download page, and shows whether the two hashes are\n"
    "identical, in a window or on the command line. It also checks whole checksum\n"
    "lists as sha256sum -c does.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_VERSION ${TAMSEL_APP_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# gpgv checks OpenPGP signatures of checksum lists; the publishers' keyrings
# that the system may hold are keys that count.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gpgv, osslsigncode")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "debian-keyring, archlinux-keyring, signify-openbsd-keys, minisign")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TAMSEL_PRODUCT_PAGE_URL})
set(CPACK_STRIP_FILES ON)
include(CPack)
