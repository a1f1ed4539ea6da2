# The Debian package: cpack -G DEB in a build directory makes
# dialguard_<version>-<release>_<arch>.deb (the binary stripped, the man
# page, the copyright and the Debian changelog) and
# dialguard-dbgsym_<version>-<release>_<arch>.ddeb (the debug info split
# off, found by build id), as lintian --pedantic accepts them. The runtime
# dependencies come from dpkg-shlibdeps, so they are the libraries the
# binary links (libc; libstdc++ too without DIALGUARD_STATIC_RUNTIME), and
# libncursesw6, libcups2 and libxlsxwriter4, named here because the binary
# loads them (dlopen) only for the full screen, to print and to write an
# xlsx workbook. The full screen reads the
# terminal's description from the terminfo database at run time:
# ncurses-base (essential, so never named) holds the common terminals
# (xterm, screen, tmux, linux, vt100), ncurses-term the rest.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dialguard)
set(CPACK_PACKAGE_VENDOR "DIALGUARD")
# Who answers for the package (its Maintainer field and changelog):
# DEBFULLNAME and DEBEMAIL, as Debian's own tools take them, when set.
if(DEFINED ENV{DEBEMAIL} AND DEFINED ENV{DEBFULLNAME})
  set(maintainer_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(maintainer_default "DIALGUARD maintainers <maintainers@dialguard.example>")
endif()
set(DIALGUARD_MAINTAINER "${maintainer_default}" CACHE STRING "The package's maintainer: NAME <ADDRESS>")
set(CPACK_PACKAGE_CONTACT "${DIALGUARD_MAINTAINER}")
# The Debian revision of this packaging of the version.
set(DIALGUARD_DEBIAN_RELEASE 1 CACHE STRING "The package's Debian revision")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${DIALGUARD_DEBIAN_RELEASE})
set(DIALGUARD_DEBIAN_VERSION "${PROJECT_VERSION}-${DIALGUARD_DEBIAN_RELEASE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "phone list keeper for a dial-up BBS")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "DIALGUARD keeps the telephone numbers, real names and handles of a\n"
       "bulletin board's callers in one text file. It is a full-screen program\n"
       "for the sysop and a command-line tool for the board's event scripts.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libncursesw6 (>= 6), libcups2 (>= 2.2), libxlsxwriter4")  # shlibdeps' list is added to it
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ncurses-term")
# Splits the debug info off and strips the binary (so no CPACK_STRIP_FILES,
# which would leave nothing to split).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)

configure_file(${CMAKE_CURRENT_LIST_DIR}/debian_changelog.in ${CMAKE_BINARY_DIR}/changelog.Debian @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.Debian.gz
                   COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_BINARY_DIR}/changelog.Debian > ${CMAKE_BINARY_DIR}/changelog.Debian.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/changelog.Debian VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian_lintian_overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME dialguard)
include(CPack)
