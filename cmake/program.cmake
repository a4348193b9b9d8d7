# The program, glassgarden. The native build links the layers as the tools and tests do. The
# Windows build (the real target) compiles the layers' sources once more for the program alone,
# for size: no exceptions, RTTI or unwind tables, -Os with section garbage collection, stripped.
# Only the mixing routine the program plays every note through (and its fast paths) stays
# optimised for speed. Mixing arithmetic is plain IEEE single precision with SSE2 either way, so
# the flags change no output bits.
option(VX_SMALL_PROGRAM "Build the program for size from its own copy of the layers" ${WIN32})

if(NOT VX_SMALL_PROGRAM)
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
list(REMOVE_DUPLICATES program_libs)

set(program_fast_sources ${program_sources})
list(FILTER program_fast_sources INCLUDE REGEX "/audio/mono8_stereo_linear[^/]*\\.cpp$")
list(REMOVE_ITEM program_sources ${program_fast_sources})

# One static library, so that the linker takes only the objects the program refers to (the
# layers also hold what only the tools and tests use).
set(program_flags -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables
                  -fno-unwind-tables -ffunction-sections -fdata-sections)
add_library(vxprogram_fast OBJECT ${program_fast_sources})
target_compile_options(vxprogram_fast PRIVATE ${program_flags} -O2)
add_library(vxprogram STATIC ${program_sources} $<TARGET_OBJECTS:vxprogram_fast>)
target_compile_options(vxprogram PRIVATE ${program_flags} -Oz)
target_link_libraries(vxprogram PUBLIC ${program_libs})

add_executable(glassgarden ${CMAKE_SOURCE_DIR}/frame/entry/main.cpp ${VX_SONG_CPP})
target_compile_options(glassgarden PRIVATE ${program_flags} -Oz)
# Without the C runtime's start-up code: the process starts in OsProcessStart.
target_link_options(glassgarden PRIVATE -nostartfiles -Wl,-e,_OsProcessStart@0 -Wl,--gc-sections,--disable-reloc-section
                    $<$<CONFIG:Release,MinSizeRel>:-s>)
target_link_libraries(glassgarden PRIVATE vxprogram)
set_property(TARGET vxprogram_fast vxprogram glassgarden PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
