# What `cmake --install` puts where, and the .deb that `make package` builds
# from the same rules. Paths are relative to the prefix, so the package holds
# nothing outside /usr.
include(GNUInstallDirs)

set(HALYARD_PROGRAMS halyard-cli halyard-cpe-sim)
if(HALYARD_GUI)
  list(APPEND HALYARD_PROGRAMS halyard)
endif()
install(TARGETS ${HALYARD_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages from each program's --help and --version (help2man) and the
# hand-written sections in resources/man/: rebuilt whenever the program is.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(HALYARD_HELP2MAN help2man REQUIRED)
set(halyard_man_pages)
foreach(program ${HALYARD_PROGRAMS})
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/man-page
      $<TARGET_FILE:${program}> ${CMAKE_SOURCE_DIR}/resources/man/${program}.h2m ${page}
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/scripts/man-page
      ${CMAKE_SOURCE_DIR}/resources/man/${program}.h2m
    COMMENT "Writing the man page of ${program}"
    VERBATIM)
  list(APPEND halyard_man_pages ${page})
endforeach()
add_custom_target(halyard_man_pages ALL DEPENDS ${halyard_man_pages})
install(FILES ${halyard_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Completions of halyard-cli; both read the commands and options from
# `halyard-cli ... --help` when they run, so they follow the installed program.
install(FILES resources/completions/halyard-cli.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME halyard-cli)
# Debian's zsh reads packaged completions from vendor-completions.
set(HALYARD_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions CACHE STRING
  "Where the zsh completion goes, below the prefix (share/zsh/site-functions elsewhere)")
install(FILES resources/completions/_halyard-cli DESTINATION ${HALYARD_ZSH_COMPLETION_DIR})

# The window's desktop entry, its icon in the hicolor theme (the SVG, and
# PNGs rendered from it for desktops that want them) and its AppStream record.
if(HALYARD_GUI)
  set(icon_svg ${CMAKE_SOURCE_DIR}/resources/icons/app.svg)
  set(icon_theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  find_program(HALYARD_RSVG_CONVERT rsvg-convert REQUIRED)
  set(halyard_icon_pngs)
  foreach(size 48 256)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${HALYARD_DESKTOP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${HALYARD_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${icon_svg}
      DEPENDS ${icon_svg}
      COMMENT "Rendering the ${size} px icon"
      VERBATIM)
    list(APPEND halyard_icon_pngs ${png})
    install(FILES ${png} DESTINATION ${icon_theme}/${size}x${size}/apps)
  endforeach()
  add_custom_target(halyard_icons ALL DEPENDS ${halyard_icon_pngs})
  install(FILES ${icon_svg} DESTINATION ${icon_theme}/scalable/apps
    RENAME ${HALYARD_DESKTOP_ID}.svg)

  configure_file(resources/desktop/halyard.desktop.in
    ${CMAKE_BINARY_DIR}/desktop/${HALYARD_DESKTOP_ID}.desktop @ONLY)
  configure_file(resources/desktop/halyard.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/desktop/${HALYARD_DESKTOP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/desktop/${HALYARD_DESKTOP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_BINARY_DIR}/desktop/${HALYARD_DESKTOP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# The .deb: `make package` in the build folder, or `cpack -G DEB` there.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halyard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${HALYARD_VENDOR})
set(CPACK_PACKAGE_CONTACT ${HALYARD_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
# Lines of the long description as dpkg shows them (under 80 columns).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Halyard plays a small, single-user ACS: it sends a home gateway (CPE) a"
  "connection request, serves the device's CWMP session, and shows, exports"
  "and prints what the device answered."
  ""
  "The package holds the desktop program, halyard-cli (the same operations in"
  "a terminal) and halyard-cpe-sim (a simulated gateway for trying Halyard"
  "without hardware).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debug information stays in the build; the package carries stripped programs.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the libraries the programs link (dpkg-shlibdeps) ...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(HALYARD_GUI)
  # ... and the plugin Qt loads at run time, which no linker sees, to draw
  # the SVG pictures (the X11 platform plugin comes with libqt6gui6).
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
  # Wayland without XWayland; the help page and the report open in the browser.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")
endif()
include(CPack)
