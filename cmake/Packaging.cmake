# Installation as a desktop application and the Debian package built from it by CPack.
#
#   cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRELVO_BUILD_TESTS=OFF -DBRELVO_BUILD_BENCH=OFF
#   cmake --build build-pkg --target brelvo brelvo-sim brelvo-run
#   (cd build-pkg && cpack -G DEB)

add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${PROJECT_BINARY_DIR}/packaging)

# A package is what users install: never one built with sanitizers (they slow everything down
# and abort on the first report) nor an unoptimised debug build.
set(_brelvo_release_types Release RelWithDebInfo MinSizeRel)
if(BRELVO_SANITIZE)
  message(STATUS "Packaging: off in a sanitizer build (configure with -DBRELVO_SANITIZE=OFF)")
  return()
endif()
if(NOT CMAKE_BUILD_TYPE IN_LIST _brelvo_release_types)
  message(STATUS "Packaging: off in a '${CMAKE_BUILD_TYPE}' build (use -DCMAKE_BUILD_TYPE=Release)")
  return()
endif()

set(BRELVO_PACKAGE_MAINTAINER "Brelvo developers <brelvo@example.org>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brelvo)
set(CPACK_PACKAGE_VENDOR "Brelvo developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${BRELVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test and operate CAN-to-Ethernet converters")
set(CPACK_PACKAGE_DESCRIPTION
"Brelvo is a desktop tool for the network side of CAN-to-Ethernet converters.
Each connection window is one link to a converter port - TCP server, TCP
client with keep-alive and automatic reconnection, or UDP - carrying CAN
frames as 13-byte records. Frames are composed and sent once or periodically,
every sent and received frame is listed, a status pane follows every link,
received frames can be logged to dated text files, and windows are kept in
projects. The user interface is in simplified Chinese.

The package also holds brelvo-sim, a command-line converter simulator for
trying the tool without hardware, and brelvo-run, which runs a project and
its test plan without a screen, for production lines and CI.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRELVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

# What the loader cannot see: libqt6svg6 holds the plugins that draw the SVG application icon
# (loaded at run time, not linked), qt6-translations-l10n holds Qt's own Chinese texts (standard
# buttons, file dialogs), and the Chinese user interface needs a font with CJK glyphs.
set(_brelvo_runtime_depends "libqt6svg6, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")
find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
if(DPKG_SHLIBDEPS_EXECUTABLE AND EXISTS "${DPKG_SHLIBDEPS_EXECUTABLE}")
  # The linked libraries (libc, libstdc++, the Qt 6 modules, Qt Charts) with the versions the build needs.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_brelvo_runtime_depends}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= ${Qt6_VERSION}), libqt6gui6 (>= ${Qt6_VERSION}), libqt6widgets6 (>= ${Qt6_VERSION}), libqt6network6 (>= ${Qt6_VERSION}), libqt6charts6 (>= ${Qt6_VERSION}), ${_brelvo_runtime_depends}")
endif()

include(CPack)
