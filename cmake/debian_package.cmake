# debian_package.cmake — CPack settings for the Debian package that `make package` builds.
#
# The package is native (its version is the project's) and holds what `make install` installs,
# the program and its manual page, and besides them the copyright file in Debian's
# machine-readable format, made from LICENSE, a changelog and lintian's overrides
# (cmake/lintian_overrides, the reasons given there), which only the package installs: a
# distribution's own packaging brings its own. The two documents are written into the build
# folder each time CMake configures.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME snorkelbun)
set(CPACK_PACKAGE_VENDOR "the Snorkelbun developers")
set(SNORKELBUN_PACKAGE_MAINTAINER "Snorkelbun developers <developers@snorkelbun.invalid>"
    CACHE STRING "Name and e-mail address of the Debian package's maintainer")
set(CPACK_PACKAGE_CONTACT "${SNORKELBUN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive console password generator")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Snorkelbun asks how many letters, symbols and numbers a password should\n"
  "hold and for an optional word of your own, draws the characters from the\n"
  "operating system's cryptographically secure random source with exactly\n"
  "uniform draws, shuffles them together with the word and shows the result,\n"
  "the word escaped so that nothing typed can act on the terminal. It stores\n"
  "nothing.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The dependencies are computed from the program where dpkg-shlibdeps (dpkg-dev) and file can do
# it, and stated elsewhere: the program links only the C library dynamically, the C++ runtime
# being built into it. A fully static program needs nothing.
find_program(SNORKELBUN_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(SNORKELBUN_FILE file)
if(SNORKELBUN_STATIC_PROGRAM)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
elseif(SNORKELBUN_DPKG_SHLIBDEPS AND SNORKELBUN_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(SNORKELBUN_HAS_STATIC_CXX_RUNTIME)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()

# Every time in the package is the date of the sources, and cpack, which reads it from
# SOURCE_DATE_EPOCH, runs this file first.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/cpack_settings.cmake")
file(CONFIGURE OUTPUT "${CPACK_PROJECT_CONFIG_FILE}" @ONLY CONTENT
"# Made by cmake/debian_package.cmake each time CMake configures: what cpack reads when it starts.
set(ENV{SOURCE_DATE_EPOCH} @SNORKELBUN_SOURCE_DATE_EPOCH@)
")

# The copyright file: the copyright line and the terms of LICENSE, as an Expat licence (the
# name Debian gives the MIT licence).
file(STRINGS LICENSE license_lines)
list(FILTER license_lines EXCLUDE REGEX "^MIT License$")
set(copyright_holders "")
set(license_text "")
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(copyright_holders "${CMAKE_MATCH_1}")
  elseif(copyright_holders STREQUAL "")
    continue()
  elseif(line STREQUAL "")
    string(APPEND license_text "\n .")
  else()
    string(APPEND license_text "\n ${line}")
  endif()
endforeach()
string(REGEX REPLACE "^\n \\." "" license_text "${license_text}")
if(copyright_holders STREQUAL "" OR license_text STREQUAL "")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) ...\" followed by the licence's terms")
endif()
set(SNORKELBUN_COPYRIGHT "${PROJECT_BINARY_DIR}/doc/copyright")
file(CONFIGURE OUTPUT "${SNORKELBUN_COPYRIGHT}" @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: snorkelbun
Comment: Made from the file LICENSE of the sources, which has the same terms.

Files: *
Copyright: @copyright_holders@
License: Expat@license_text@
")

# The changelog of a native package: one entry for this version, dated with the sources.
snorkelbun_source_date(changelog_date "%a, %d %b %Y %H:%M:%S +0000")
set(SNORKELBUN_CHANGELOG "${PROJECT_BINARY_DIR}/doc/changelog")
file(CONFIGURE OUTPUT "${SNORKELBUN_CHANGELOG}" @ONLY CONTENT
"snorkelbun (@PROJECT_VERSION@) unstable; urgency=medium

  * Release @PROJECT_VERSION@.

 -- @SNORKELBUN_PACKAGE_MAINTAINER@  @changelog_date@
")
snorkelbun_gzip("${SNORKELBUN_CHANGELOG}")

# The package's own files: a component that `cmake --install` leaves out and cpack puts in the one
# package with the rest.
install(FILES "${SNORKELBUN_COPYRIGHT}" "${SNORKELBUN_CHANGELOG}.gz"
        DESTINATION ${CMAKE_INSTALL_DOCDIR} PERMISSIONS ${SNORKELBUN_DOCUMENT_PERMISSIONS}
        COMPONENT package_only EXCLUDE_FROM_ALL)
install(FILES cmake/lintian_overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME snorkelbun PERMISSIONS ${SNORKELBUN_DOCUMENT_PERMISSIONS}
        COMPONENT package_only EXCLUDE_FROM_ALL)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified package_only)

# The folders cpack makes for the files have the modes of the installed ones, whatever the umask;
# the umask still sets the modes of the package's own members, so `make package` runs cpack with
# umask 022.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
include(CPack)
