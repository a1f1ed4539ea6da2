# How the program links. A BBS event starts the command line once a
# caller, and at the lists boards keep, starting is most of its time; the
# dynamic loader spends it on resolving libstdc++. With
# DIALGUARD_STATIC_RUNTIME libstdc++ and libgcc are linked into the binary
# (as every C++ program's own code, not a library Debian ships apart).
# ncursesw and tinfo are shared libraries, as Debian wants them (a copy
# linked in would miss their security updates), loaded (dlopen) when the
# full screen starts (platform/linux/terminal/curses_calls.h), as libcups by the
# first print and libxlsxwriter by the first workbook: the command line
# starts without them.
#
# dialguard_terminal_libraries: what the terminal adapter compiles with
# (ncursesw's headers) and links (the dynamic loader's calls).
# dialguard_link_program(TARGET): the executable's link as Debian's
# hardening has it (read-only relocations bound at start-up, -z relro -z
# now), the C++ runtime linked in with DIALGUARD_STATIC_RUNTIME, only the
# shared libraries it uses named as needed, and no .comment section (the
# compilers' version strings, of no use at run time).
#
# The sanitizer and fuzz builds keep the shared C++ runtime: the
# sanitizers' runtimes expect it.
if(DIALGUARD_SANITIZE OR DIALGUARD_FUZZ)
  set(static_runtime_default OFF)
else()
  set(static_runtime_default ON)
endif()
option(DIALGUARD_STATIC_RUNTIME "Link libstdc++ and libgcc into the program" ${static_runtime_default})

add_library(dialguard_terminal_libraries INTERFACE)
target_compile_options(dialguard_terminal_libraries INTERFACE ${NCURSESW_CFLAGS_OTHER})
target_include_directories(dialguard_terminal_libraries INTERFACE ${NCURSESW_INCLUDE_DIRS})
target_link_libraries(dialguard_terminal_libraries INTERFACE ${CMAKE_DL_LIBS})

function(dialguard_link_program target)
  target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now LINKER:--as-needed)
  if(DIALGUARD_STATIC_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>
                     VERBATIM)
endfunction()
