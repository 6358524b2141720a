# The two Debian packages scripts/package builds with CPack from the install rules:
#   pelkorloader       the window program and pelkorloader-cli with their desktop integration
#   pelkorloader-demo  the device emulator, the stand-in for the vendor's server and the demo data
#                      generator, so support staff can reproduce a case without the source
# Their dependencies are read from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelkorloader)
set(CPACK_PACKAGE_VENDOR "${PELKOR_DEVELOPER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PELKOR_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL pelkorloader demo)
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PELKOR_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_PELKORLOADER_PACKAGE_NAME pelkorloader)
# Qt loads its SQLite driver as a plugin, so no linked library names it: the local store needs it.
set(CPACK_DEBIAN_PELKORLOADER_PACKAGE_DEPENDS "libqt6sql6-sqlite")
# Neither is linked, and the program works without them: Qt's own Swedish texts are read at run
# time (without them Qt's standard buttons and dialogs are in English), and the window hands files
# and web pages to xdg-open (without it the log says nothing opens them).
set(CPACK_DEBIAN_PELKORLOADER_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PELKORLOADER_DESCRIPTION
    "speed-camera database, firmware and drive log for Pelkor and Vigilnav
For owners of Pelkor and Vigilnav GPS speed-camera warners. With the device
plugged in over its USB serial adapter, PelkorLoader finds and identifies it
and installs the current speed-camera database from the vendor's server. It
also updates firmware, lists the drive log, shows device information, edits
settings, resets counters and the PIN, and keeps the owner's personal camera
positions.

The package has the window program (pelkorloader), the same work from a
terminal (pelkorloader-cli), and the udev rule that lets the logged-in user
open the device's adapter. The program speaks Swedish.")

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME pelkorloader-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_DEMO_PACKAGE_RECOMMENDS pelkorloader)
set(CPACK_DEBIAN_DEMO_DESCRIPTION
    "emulated Pelkor and Vigilnav devices and a stand-in vendor server
Tools to reproduce what PelkorLoader does without a device or the vendor's
server: pelkor-devicesim emulates a Pelkor or Vigilnav speed-camera warner on
a pseudo-terminal behind an emulated USB adapter, pelkor-vendorsim serves the
vendor's control files, archives, firmware and REST methods on loopback, and
pelkor-demodata writes realistic demo databases for it.")

include(CPack)
