# The public C API (api/): the library vxapi over the layers, the tools built on it alone
# (VX_API_TOOLS), the C examples, and the install: one static archive libglassgarden.a holding
# every layer it needs, the header, a CMake package config and a pkg-config file.
enable_language(C)
set(CMAKE_C_STANDARD 99)
set(CMAKE_C_STANDARD_REQUIRED ON)

vx_layer(vxapi DIRS api DEPS vxtools)
target_include_directories(vxapi PUBLIC ${CMAKE_SOURCE_DIR}/api)

foreach(tool ${VX_API_TOOLS})
  file(GLOB tool_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/${tool}/*.cpp)
  add_executable(${tool} ${tool_srcs})
  target_link_libraries(${tool} PRIVATE vxapi)
endforeach()

foreach(example render_to_wav live_rows)
  add_executable(${example} ${CMAKE_SOURCE_DIR}/examples/${example}.c)
  target_link_libraries(${example} PRIVATE vxapi)
endforeach()

# The layers merged into one archive, so that users link one library.
set(api_archive ${CMAKE_BINARY_DIR}/lib/libglassgarden.a)
set(api_layers vxapi vxtools vxplayer vxaudio vxbase)
set(api_layer_files)
foreach(layer ${api_layers})
  list(APPEND api_layer_files $<TARGET_FILE:${layer}>)
endforeach()
add_custom_command(OUTPUT ${api_archive}
                   COMMAND ${CMAKE_COMMAND} -DAR=${CMAKE_AR} -DOUT=${api_archive}
                           -P ${CMAKE_SOURCE_DIR}/cmake/merge_archives.cmake ${api_layer_files}
                   DEPENDS ${api_layers} ${CMAKE_SOURCE_DIR}/cmake/merge_archives.cmake
                   COMMENT "Merging the API's layers into libglassgarden.a")
add_custom_target(glassgarden_archive ALL DEPENDS ${api_archive})

# What a program linking the archive links besides it, for CMake and for pkg-config (the C++
# runtime too: a C program's link does not bring it).
if(WIN32)
  set(VX_API_LINK_LIBS ${VX_AUDIO_SYSLIBS} stdc++)
  set(VX_API_PC_LIBS "")
  foreach(lib ${VX_AUDIO_SYSLIBS})
    string(APPEND VX_API_PC_LIBS " -l${lib}")
  endforeach()
  set(VX_API_FIND_THREADS "")
else()
  set(VX_API_LINK_LIBS Threads::Threads asound stdc++ m)
  set(VX_API_PC_LIBS " -lasound -lpthread")
  set(VX_API_FIND_THREADS "find_dependency(Threads)")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/GlassGardenConfig.cmake.in
               ${CMAKE_BINARY_DIR}/GlassGardenConfig.cmake @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/glassgarden.pc.in ${CMAKE_BINARY_DIR}/glassgarden.pc
               @ONLY)
install(FILES ${api_archive} DESTINATION lib)
install(FILES ${CMAKE_SOURCE_DIR}/api/glassgarden.h DESTINATION include)
install(FILES ${CMAKE_BINARY_DIR}/GlassGardenConfig.cmake DESTINATION lib/cmake/GlassGarden)
install(FILES ${CMAKE_BINARY_DIR}/glassgarden.pc DESTINATION lib/pkgconfig)
