# The Debian package: cpack -G DEB in a build directory makes
# dialguard_<version>_<arch>.deb (the binary stripped, the man page) and
# dialguard-dbgsym_<version>_<arch>.ddeb (the debug info split off, found by
# build id). The runtime dependencies come from dpkg-shlibdeps, so they are
# the libraries the binary links (libc alone with DIALGUARD_STATIC_RUNTIME,
# else libstdc++ and ncursesw too), and libcups2 and libxlsxwriter4, named
# here because the binary loads them only to print and to write an xlsx
# workbook (dlopen). The full screen reads the
# terminal's description from the terminfo database at run time:
# ncurses-base (essential, so never named) holds the common terminals
# (xterm, screen, tmux, linux, vt100), ncurses-term the rest.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dialguard)
set(CPACK_PACKAGE_VENDOR "DIALGUARD")
set(CPACK_PACKAGE_CONTACT "DIALGUARD maintainers <dialguard@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "phone list keeper for a dial-up BBS")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "DIALGUARD keeps the telephone numbers, real names and handles of a\n"
       "bulletin board's callers in one text file. It is a full-screen program\n"
       "for the sysop and a command-line tool for the board's event scripts.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libxlsxwriter4 is named by hand too: export --format xlsx loads it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcups2 (>= 2.2), libxlsxwriter4")  # shlibdeps' list is added to it
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ncurses-term")
# Splits the debug info off and strips the binary (so no CPACK_STRIP_FILES,
# which would leave nothing to split).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
include(CPack)
