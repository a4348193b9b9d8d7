# Links data/glass_garden.vxm into the native program and the tools as one writable, 4-byte-aligned
# block (`EmbeddedSongImage`, `EmbeddedSongSize`). Without the file the block is empty.
set(VX_SONG_IMAGE ${CMAKE_SOURCE_DIR}/data/glass_garden.vxm)
set(VX_SONG_CPP ${CMAKE_BINARY_DIR}/generated/embedded_song.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VX_SONG_IMAGE})
set(deps ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake)
if(EXISTS ${VX_SONG_IMAGE})
  list(APPEND deps ${VX_SONG_IMAGE})
endif()
add_custom_command(
  OUTPUT ${VX_SONG_CPP}
  COMMAND ${CMAKE_COMMAND} -DIN=${VX_SONG_IMAGE} -DOUT=${VX_SONG_CPP} -P ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
  DEPENDS ${deps}
  VERBATIM)
add_library(vxsongdata STATIC ${VX_SONG_CPP})
