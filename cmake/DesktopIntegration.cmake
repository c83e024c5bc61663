# How the programs are laid out when installed, in three install components:
#   programs  the programs themselves, in the install folder
#   folder    a folder install (cmake --install): the install folder is also a
#             studio, with the studio's folders, the icons and desktop entries
#             that point into it
#   system    only in the Debian package (cpack -G DEB): links in /usr/bin,
#             menu entries, icons and the manual page under /usr/share
# `cmake --install` lays out programs and folder; the package takes programs
# and system, so one build tree serves both.

# Where the package puts the programs; the /usr/bin links point there.
set(PLATEFORGE_PACKAGE_FOLDER /opt/plateforge)

# plateforge_install_window_program(NAME n TEMPLATE f PNG f PNG_SIZE s PNGS f... SVG f)
#   NAME      the program's target and file name
#   TEMPLATE  its desktop entry, with @DESKTOP_EXEC@, @DESKTOP_ICON@ and @DESKTOP_PATH_LINE@
#             (a whole line with its end, or nothing)
#   PNG       the window icon, PNG_SIZE pixels square
#   PNGS      more sizes, each file named <anything>-<size>.png
#   SVG       the scalable icon
function(plateforge_install_window_program)
  cmake_parse_arguments(ARG "" "NAME;TEMPLATE;SVG;PNG;PNG_SIZE" "PNGS" ${ARGN})
  install(TARGETS ${ARG_NAME} RUNTIME DESTINATION . COMPONENT programs)

  install(FILES ${ARG_PNG} ${ARG_SVG} DESTINATION . COMPONENT folder)
  install(CODE "
    set(DESKTOP_EXEC \"\${CMAKE_INSTALL_PREFIX}/${ARG_NAME}\")
    set(DESKTOP_ICON \"\${CMAKE_INSTALL_PREFIX}/${ARG_NAME}.png\")
    set(DESKTOP_PATH_LINE \"Path=\${CMAKE_INSTALL_PREFIX}\\n\")
    configure_file(\"${ARG_TEMPLATE}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ARG_NAME}.desktop\" @ONLY)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ARG_NAME}.desktop\")"
    COMPONENT folder)

  plateforge_link_into_path(${ARG_NAME})
  set(DESKTOP_EXEC ${ARG_NAME})
  set(DESKTOP_ICON ${ARG_NAME})
  set(DESKTOP_PATH_LINE "")
  configure_file(${ARG_TEMPLATE} ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.desktop @ONLY)
  plateforge_install_system_files(${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.desktop DESTINATION /usr/share/applications)
  plateforge_install_system_files(${ARG_PNG}
    DESTINATION /usr/share/icons/hicolor/${ARG_PNG_SIZE}x${ARG_PNG_SIZE}/apps)
  foreach(png ${ARG_PNGS})
    string(REGEX REPLACE ".*-([0-9]+)\\.png$" "\\1" size ${png})
    plateforge_install_system_files(${png} DESTINATION /usr/share/icons/hicolor/${size}x${size}/apps
      RENAME ${ARG_NAME}.png)
  endforeach()
  plateforge_install_system_files(${ARG_SVG} DESTINATION /usr/share/icons/hicolor/scalable/apps)
endfunction()

# Files of the package's system component: never laid out by a plain
# `cmake --install`, which must not write to /usr.
function(plateforge_install_system_files)
  install(FILES ${ARGN} COMPONENT system EXCLUDE_FROM_ALL)
endfunction()

# A link /usr/bin/NAME to the program in the package's folder: the programs
# must run from there, where they find what the install ships.
function(plateforge_link_into_path name)
  set(link ${CMAKE_BINARY_DIR}/usr-bin/${name})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/usr-bin)
  file(CREATE_LINK ${PLATEFORGE_PACKAGE_FOLDER}/${name} ${link} SYMBOLIC)
  plateforge_install_system_files(${link} DESTINATION /usr/bin)
endfunction()
