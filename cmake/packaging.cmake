# How the program reaches a Linux desktop: the menu entry, the icon in the
# hicolor theme, the AppStream record software centres read, and a .deb
# built by CPack. The program itself is installed by ui/CMakeLists.txt.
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
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${FREIJO_APP_ID}.metainfo.xml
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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME freijo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Escolha do Freijó developers")
set(CPACK_PACKAGE_CONTACT "Escolha do Freijó developers <freijo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "breaking load of a freijó batten in a three-point bending test")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build type may carry debug information; the package does not need it.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME freijo)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are those of the libraries the program really links
# (dpkg-shlibdeps); the xcb platform plugin and the JPEG and icon readers come
# with libqt6gui6 on Debian 12, which the link already requires.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The layout names Times New Roman and MS Sans Serif: Liberation Serif keeps
# the former's metrics and DejaVu Sans stands in for the latter, so the
# window keeps its stored sizes. Without them it still runs, with other faces.
# Qt's own texts (the edit menu, the boxes' buttons) in the user's language
# come from qt6-translations-l10n; qt6-wayland runs it as a native Wayland
# client. Without them: English menus, and X11 through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "fonts-liberation, fonts-dejavu-core, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# CPack puts the summary on the first line and indents this text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Escolha do Freijó is a small calculator for choosing freijó wood for the
spars of a light aircraft. Type the span between the two supports, the
batten's width and height (cm) and the wood's tensile strength (kgf/cm²);
it shows the load (kgf) at which the batten breaks when pressed down at
mid-span: P = σ·(b·h²/6)·4/L.

Calculadora da carga de ruptura de um sarrafo de freijó no ensaio de
flexão em três pontos, para escolher a madeira das longarinas.")

include(CPack)
