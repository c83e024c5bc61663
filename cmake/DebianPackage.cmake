# `cpack -G DEB` in a build folder makes plateforge_<version>_<arch>.deb from
# the programs and system components (see DesktopIntegration.cmake): the
# programs in /opt/plateforge, links in /usr/bin, menu entries, icons and the
# manual page under /usr/share. The package has no maintainer scripts: dpkg's
# own triggers renew the menu and icon caches, and removing the package removes
# exactly what it installed, never a user's studio folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plateforge)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Plateforge developers <plateforge@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "photo-album template preparation (Plateforge, plateforge-cli, Scriptdeck)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Plateforge tags the photo frames of layered PSD page templates, writes the
templates back and makes JPEG previews and spread thumbnails with sample
photos. plateforge-cli runs the same batches without a window; Scriptdeck
has Adobe Photoshop run the studio's scripts.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${PLATEFORGE_PACKAGE_FOLDER})
set(CPACK_STRIP_FILES ON)
# One package of the two components; the folder install's studio folders and
# desktop entries stay out of it.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL programs system)
include(CPack)
