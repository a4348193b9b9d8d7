# The program, glassgarden. The native build links the layers as the tools and tests do. The
# Windows build (the real target) compiles the layers' sources once more for the program alone,
# for size: no exceptions, RTTI or unwind tables, -Oz with link-time optimisation and section
# garbage collection, no C runtime start-up, stripped. Only the mixing routine the program plays
# every note through (and its fast paths) is compiled for speed, as in the release build, and kept
# out of link-time optimisation so that its code stays as compiled. Mixing arithmetic is plain
# IEEE single precision with SSE2 either way, so the flags change no output bits.
if(NOT WIN32)
  add_executable(glassgarden ${CMAKE_SOURCE_DIR}/frame/entry/main.cpp)
  target_link_libraries(glassgarden PRIVATE vxframe vxsongdata)
  return()
endif()

set(program_sources)
set(program_libs)
foreach(layer vxbase vxaudio vxplayer vxframe)
  get_target_property(srcs ${layer} SOURCES)
  list(APPEND program_sources ${srcs})
  get_target_property(libs ${layer} LINK_LIBRARIES)
  list(APPEND program_libs ${libs})
endforeach()
list(REMOVE_ITEM program_libs vxbase vxaudio vxplayer vxframe)
# The Windows programs take their song from their own image (frame/stub/).
list(REMOVE_ITEM program_sources ${CMAKE_SOURCE_DIR}/frame/linked_program_song.cpp)
list(REMOVE_DUPLICATES program_libs)

set(program_fast_sources ${program_sources})
list(FILTER program_fast_sources INCLUDE REGEX "/audio/mono8_stereo_linear[^/]*\\.cpp$")
list(REMOVE_ITEM program_sources ${program_fast_sources})

# A 4-byte stack alignment is what Windows gives a 32-bit thread anyway; the compiler realigns the
# stack only in the functions that keep 16-byte values there. Functions called once stay calls:
# inlined, their callers' register and stack handling grows by more than the call costs.
set(program_flags -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables
                  -fno-unwind-tables -ffunction-sections -fdata-sections -fomit-frame-pointer
                  -fno-inline-functions-called-once -fno-partial-inlining)
# Calls push their arguments instead of storing them into room reserved in the caller's frame:
# shorter call sites, and no stack re-adjustment behind each call of a Windows function (which
# pops its own arguments). Pushed arguments rule out stack probes, which Windows needs only in a
# frame of a page or more (from 4000 bytes); the build holds every frame below half of that instead
# (checked where the code is generated: at compilation and at the link-time optimisation).
set(program_frame_flags)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(program_frame_flags -mno-accumulate-outgoing-args -mno-stack-arg-probe
                          -Werror=frame-larger-than=2048)
  list(APPEND program_flags -mpreferred-stack-boundary=2 -Werror=vla ${program_frame_flags})
endif()
# Everything but the mixing routine: for size. Data keeps the alignment its type needs (not the
# 32 bytes x86 builds give every larger array and record, for faster copies).
set(program_size_flags -Oz -malign-data=abi)
add_library(vxprogram_fast OBJECT ${program_fast_sources})
target_compile_options(vxprogram_fast PRIVATE ${program_flags} -O3 -DVX_COMPACT_MIXING=1)
# One static library, so that the linker takes only the objects the program refers to (the
# layers also hold what only the tools and tests use).
add_library(vxprogram STATIC ${program_sources} $<TARGET_OBJECTS:vxprogram_fast>)
target_compile_options(vxprogram PRIVATE ${program_flags} ${program_size_flags})
# Every mixing routine but the played one, and the conversion to every output format, through one
# loop each that takes the format at run time (same bits, less code).
target_compile_definitions(vxprogram PRIVATE VX_COMPACT_MIXING=1)
target_link_libraries(vxprogram PUBLIC ${program_libs})
# The 64-bit division helpers are called only from the code that link-time optimisation generates,
# so they must be plain objects for the linker to find them before libgcc's.
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/win32/int64_division.cpp PROPERTIES COMPILE_OPTIONS -fno-lto)

# Build helpers for the build machine, compiled with its own compiler.
find_program(VX_HOST_CXX NAMES c++ g++ REQUIRED)
function(add_host_tool name)
  set(sources ${ARGN})
  list(TRANSFORM sources PREPEND ${CMAKE_SOURCE_DIR}/)
  set(tool ${CMAKE_BINARY_DIR}/host/${name})
  set(headers)
  foreach(source ${sources})
    string(REGEX REPLACE "\\.cpp$" ".h" header ${source})
    if(EXISTS ${header})
      list(APPEND headers ${header})
    endif()
  endforeach()
  add_custom_command(
    OUTPUT ${tool}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${VX_HOST_CXX} -std=c++17 -O2 -I${CMAKE_SOURCE_DIR} ${sources} -o ${tool}
    DEPENDS ${sources} ${headers}
    VERBATIM)
  add_custom_target(${name}_tool DEPENDS ${tool})
  set(${name} ${tool} PARENT_SCOPE)
endfunction()

# Without the C runtime's start-up code: the process starts in OsProcessStart (a stdcall name
# on 32-bit Windows).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(entry _OsProcessStart@0)
else()
  set(entry OsProcessStart)
endif()

# Moves the linked exe's headers over the DOS stub program, so that they take one file block.
add_host_tool(compact_headers cmake/compact_headers.cpp tools/exe/pe_checksum.cpp)

# compact_headers on a small program that keeps its symbol table: the build fails unless the
# symbols read the same afterwards. Only a 32-bit image can show it: with room kept for one more
# section header, the 16 bytes longer headers of a 64-bit image never come out a block smaller.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_executable(compact_headers_probe ${CMAKE_SOURCE_DIR}/cmake/compact_headers_probe.cpp)
  # Whole .data and .bss sections: with one section per variable, zero-filled data goes to .data.
  target_compile_options(compact_headers_probe PRIVATE ${program_flags} ${program_size_flags}
                         -fno-ident -fno-data-sections)
  target_link_options(compact_headers_probe PRIVATE -Wl,-T,${CMAKE_SOURCE_DIR}/cmake/program.ld
                      -nostartfiles -Wl,-e,_ProbeStart -Wl,--gc-sections,--disable-reloc-section)
  set(probe_stamp ${CMAKE_BINARY_DIR}/compact_headers_probe.checked)
  add_custom_command(
    OUTPUT ${probe_stamp}
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:compact_headers_probe> -DTOOL=${compact_headers}
            -DNM=${CMAKE_NM} -DSTAMP=${probe_stamp} -P ${CMAKE_SOURCE_DIR}/cmake/check_compact_headers.cmake
    DEPENDS compact_headers_probe ${compact_headers} ${CMAKE_SOURCE_DIR}/cmake/check_compact_headers.cmake
    VERBATIM)
  add_custom_target(compact_headers_check ALL DEPENDS ${probe_stamp})
endif()

# A program exe from the layers and the song sources given after the name.
function(add_program name)
  add_executable(${name} ${CMAKE_SOURCE_DIR}/frame/entry/main.cpp ${ARGN})
  target_compile_options(${name} PRIVATE ${program_flags} ${program_size_flags})
  # No time stamp in the headers: every build of the same sources gives the same bytes, so that
  # the stub vxexe carries and the one the Windows build links are one file.
  target_link_options(${name} PRIVATE -nostartfiles -Wl,-e,${entry} -Wl,--gc-sections,--disable-reloc-section
                      -Wl,--no-insert-timestamp $<$<CONFIG:Release,MinSizeRel>:-s> ${program_frame_flags})
  target_link_libraries(${name} PRIVATE vxprogram)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(${name} PRIVATE -Wl,-T,${CMAKE_SOURCE_DIR}/cmake/program.ld)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/program.ld)
    # The link map shows whether libgcc's 64-bit division came in; the build fails if it did.
    set(map ${CMAKE_BINARY_DIR}/${name}.map)
    target_link_options(${name} PRIVATE -Wl,-Map,${map})
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DMAP=${map} -DEXE=$<TARGET_FILE:${name}>
              -P ${CMAKE_SOURCE_DIR}/cmake/check_no_libgcc_division.cmake
      VERBATIM)
  endif()
  add_custom_command(TARGET ${name} POST_BUILD COMMAND ${compact_headers} $<TARGET_FILE:${name}> VERBATIM)
  add_dependencies(${name} compact_headers_tool)
  # A changed compact_headers relinks the program, so that its headers are laid out anew.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${compact_headers})
  set_property(TARGET ${name} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
endfunction()

# The program stub vxexe lays songs into: the program with the song source that finds the banner
# and the packed song in a section of the stub's own image.
add_program(vxexe_stub ${CMAKE_SOURCE_DIR}/frame/stub/image_program_song.cpp)
# The program itself is made the same way: the same stub, with the song and the program's banner
# laid in by vxexe's own code, which checks that the exe gives the song back.
add_program(glassgarden ${CMAKE_SOURCE_DIR}/frame/stub/image_program_song.cpp)
if(EXISTS ${VX_SONG_IMAGE})
  add_host_tool(make_song_exe cmake/make_song_exe.cpp frame/banner.cpp tools/exe/song_exe.cpp
                tools/exe/pe_checksum.cpp tools/common/pack.cpp memory/unpack.cpp memory/pack_model.cpp)
  add_custom_command(TARGET glassgarden POST_BUILD
    COMMAND ${make_song_exe} $<TARGET_FILE:glassgarden> ${VX_SONG_IMAGE} VERBATIM)
  add_dependencies(glassgarden make_song_exe_tool)
  set_property(TARGET glassgarden APPEND PROPERTY LINK_DEPENDS ${VX_SONG_IMAGE} ${make_song_exe})
endif()
set_property(TARGET vxprogram PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
