# debian_package.cmake — CPack settings for the Debian package that `make package` builds.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME snorkelbun)
set(CPACK_PACKAGE_VENDOR "Snorkelbun maintainers")
set(SNORKELBUN_PACKAGE_MAINTAINER "Snorkelbun maintainers <maintainers@snorkelbun.invalid>"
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

include(CPack)
