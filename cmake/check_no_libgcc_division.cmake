# cmake -DMAP=link.map -DEXE=program.exe -P check_no_libgcc_division.cmake
# Fails (and removes EXE, so that the next build links and checks again) when the linker took any
# of libgcc's 64-bit division routines: 32-bit x86 builds divide with their own small helpers
# (platform/win32/int64_division.cpp), and a routine they lack is linked from libgcc silently.
# The map's first part names each archive member the linker took, one to a line from column 0.
file(STRINGS ${MAP} members REGEX "^[^ ].*libgcc\\.a\\(_u?(div|mod|divmod)di[34]\\.o\\)")
if(members)
  file(REMOVE ${EXE})
  string(REPLACE ";" "\n  " members "${members}")
  message(FATAL_ERROR "${EXE} links libgcc's 64-bit division; give platform/win32/int64_division.cpp "
                      "the routine instead:\n  ${members}")
endif()
