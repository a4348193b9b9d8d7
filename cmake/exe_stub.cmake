# The program stub vxexe carries (tools/exe/exe_stub.h): the native build makes it with the
# toolchain of the 32-bit Windows build, in a nested build of that target alone under
# stub-win32/ or VX_EXE_STUB_BUILD_DIR (incremental: later builds only relink what changed; a
# whole Windows build tree there shares its objects), and embeds it. The Windows builds embed the
# stub they build themselves (cmake/program.cmake). Without the cross compiler the stub is empty
# and vxexe says that it cannot write exes.
set(VX_EXE_STUB_CPP ${CMAKE_BINARY_DIR}/generated/exe_stub.cpp)
set(embed ${CMAKE_COMMAND} -DOUT=${VX_EXE_STUB_CPP} -DSYMBOL=ExeStub -DHEADER=tools/exe/exe_stub.h)
set(embed_script -P ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake)
set(toolchain ${CMAKE_SOURCE_DIR}/cmake/toolchain-mingw32.cmake)
find_program(VX_MINGW32_CXX i686-w64-mingw32-g++-posix)
if(TARGET vxexe_stub)
  add_custom_command(OUTPUT ${VX_EXE_STUB_CPP} COMMAND ${embed} -DIN=$<TARGET_FILE:vxexe_stub> ${embed_script}
                     DEPENDS vxexe_stub ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake VERBATIM)
elseif(NOT VX_MINGW32_CXX)
  message(STATUS "No i686-w64-mingw32-g++-posix: vxexe is built without a program stub")
  add_custom_command(OUTPUT ${VX_EXE_STUB_CPP} COMMAND ${embed} -DIN= ${embed_script}
                     DEPENDS ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake VERBATIM)
else()
  set(VX_EXE_STUB_BUILD_DIR ${CMAKE_BINARY_DIR}/stub-win32 CACHE PATH
      "The 32-bit Windows build that makes vxexe's program stub: may be a whole Windows build tree")
  set(stub_dir ${VX_EXE_STUB_BUILD_DIR})
  set(stub_exe ${stub_dir}/bin/vxexe_stub.exe)
  add_custom_command(
    OUTPUT ${stub_dir}/CMakeCache.txt
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${stub_dir} -DCMAKE_BUILD_TYPE=Release
            -DVX_WERROR=${VX_WERROR} -DCMAKE_TOOLCHAIN_FILE=${toolchain}
    VERBATIM)
  # Always asks the nested build, which knows what changed.
  add_custom_target(exe_stub_build
    COMMAND ${CMAKE_COMMAND} --build ${stub_dir} --target vxexe_stub
    DEPENDS ${stub_dir}/CMakeCache.txt
    BYPRODUCTS ${stub_exe}
    VERBATIM)
  add_custom_command(OUTPUT ${VX_EXE_STUB_CPP} COMMAND ${embed} -DIN=${stub_exe} ${embed_script}
                     DEPENDS ${stub_exe} exe_stub_build ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
                     VERBATIM)
endif()
add_library(vxexestub STATIC ${VX_EXE_STUB_CPP})
