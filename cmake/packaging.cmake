# How the program reaches a Linux desktop: the menu entry, the icon in the
# hicolor theme, the AppStream record software centres read and the manual
# page. The program itself is installed by ui/CMakeLists.txt.
#
# Included from the top-level CMakeLists.txt after the subdirectories, so the
# project's version and the install rules of the program are known here.

if(NOT FREIJO_BUILD_UI)
  # Without the program there is nothing a user could start.
  return()
endif()

include(GNUInstallDirs)

set(FREIJO_APP_ID br.freijo.escolhadofreijo)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/freijo.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The AppStream record in the form the release's AppStream reads: 1.0 names
# the developer in <developer><name>, and Debian 12's 0.16 knows only the
# <developer_name> that 1.0 deprecates. The build machine's appstreamcli
# tells which (debian/control builds with it); without one, the record is
# installed as written.
set(_metainfo ${PROJECT_SOURCE_DIR}/packaging/${FREIJO_APP_ID}.metainfo.xml)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_metainfo})
file(READ ${_metainfo} _record)
find_program(FREIJO_APPSTREAMCLI appstreamcli)
if(FREIJO_APPSTREAMCLI)
  execute_process(COMMAND ${FREIJO_APPSTREAMCLI} --version OUTPUT_VARIABLE _appstream
                  ERROR_QUIET)
  if(_appstream MATCHES "AppStream version: 0\\.")
    string(REGEX REPLACE
           "<developer id=\"[^\"]*\">[ \n]*<name>([^<]*)</name>[ \n]*</developer>"
           "<developer_name>\\1</developer_name>" _record "${_record}")
    if(NOT _record MATCHES "<developer_name>")
      message(FATAL_ERROR "packaging.cmake: no <developer> to rewrite in ${_metainfo}")
    endif()
  endif()
endif()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/${FREIJO_APP_ID}.metainfo.xml "${_record}")
install(FILES ${PROJECT_BINARY_DIR}/packaging/${FREIJO_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The theme finds an icon by its file name, so every size is installed under
# the desktop entry's Icon= name (on Wayland the desktop finds the entry by
# the window's app id, "freijo", and the icon through it).
install(FILES ${PROJECT_SOURCE_DIR}/resources/mainicon.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
  RENAME freijo.png)
install(FILES ${PROJECT_SOURCE_DIR}/resources/mainicon@2x.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
  RENAME freijo.png)
install(FILES ${PROJECT_SOURCE_DIR}/resources/freijo-256.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
  RENAME freijo.png)
# Debian's place for the licence of an installed package.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  RENAME copyright)

# The manual page, in English and in Brazilian Portuguese.
install(FILES ${PROJECT_SOURCE_DIR}/man/man1/freijo.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/man/pt_BR/man1/freijo.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/pt_BR/man1)

# The Debian package (debian/) packs this install as it is: debhelper's
# CMake build system runs it, dh_compress compresses the manual pages and
# dh_installdocs puts debian/copyright in the place of the licence above.
