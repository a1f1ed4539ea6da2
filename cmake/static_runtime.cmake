# How the program links its runtime. A BBS event starts the command line
# once a caller, and at the lists boards keep, starting is most of its
# time; the dynamic loader spends it on libraries that only the full screen
# uses (ncursesw, tinfo) and on resolving libstdc++. With
# DIALGUARD_STATIC_RUNTIME those are linked into the binary, and it loads
# libc alone (libcups stays loaded by the first print). The terminfo
# database is read at run time as before (ncurses-base, ncurses-term).
#
# dialguard_terminal_libraries: what the terminal adapter links (ncursesw
# and tinfo, their archives or their shared libraries).
# dialguard_link_runtime_statically(TARGET): libstdc++ and libgcc into an
# executable, and only the shared libraries it uses named as needed.
#
# The sanitizer and fuzz builds keep the shared libraries: the sanitizers'
# runtimes expect the shared C++ runtime.
if(DIALGUARD_SANITIZE OR DIALGUARD_FUZZ)
  set(static_runtime_default OFF)
else()
  set(static_runtime_default ON)
endif()
option(DIALGUARD_STATIC_RUNTIME "Link libstdc++, libgcc, ncursesw and tinfo into the program" ${static_runtime_default})

add_library(dialguard_terminal_libraries INTERFACE)
target_compile_options(dialguard_terminal_libraries INTERFACE ${NCURSESW_CFLAGS_OTHER})
target_include_directories(dialguard_terminal_libraries INTERFACE ${NCURSESW_INCLUDE_DIRS})
if(DIALGUARD_STATIC_RUNTIME)
  # Each library pkg-config names for a static link, as its archive, but
  # libdl: its functions are in libc itself.
  foreach(library ${NCURSESW_STATIC_LIBRARIES})
    if(library STREQUAL "dl")
      target_link_libraries(dialguard_terminal_libraries INTERFACE ${CMAKE_DL_LIBS})
      continue()
    endif()
    find_library(archive_${library} NAMES lib${library}.a HINTS ${NCURSESW_STATIC_LIBRARY_DIRS} NO_CACHE)
    if(NOT archive_${library})
      message(FATAL_ERROR "DIALGUARD_STATIC_RUNTIME: no lib${library}.a (libncurses-dev has it; "
                          "or configure with -DDIALGUARD_STATIC_RUNTIME=OFF)")
    endif()
    target_link_libraries(dialguard_terminal_libraries INTERFACE ${archive_${library}})
  endforeach()
else()
  target_link_libraries(dialguard_terminal_libraries INTERFACE PkgConfig::NCURSESW)
endif()

function(dialguard_link_runtime_statically target)
  if(DIALGUARD_STATIC_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc LINKER:--as-needed)
  endif()
endfunction()
