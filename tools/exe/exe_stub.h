#pragma once
#include <cstddef>

// The program stub vxexe lays songs into, built with the Windows cross compiler and linked into
// vxexe (cmake/exe_stub.cmake); ExeStubSize is 0 where the build had no cross compiler.
extern const unsigned char ExeStub[];
extern const std::size_t ExeStubSize;
