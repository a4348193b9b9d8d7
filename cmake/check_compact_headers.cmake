# cmake -DEXE=probe.exe -DTOOL=compact_headers -DNM=nm -DSTAMP=file -P check_compact_headers.cmake
# Compacts a copy of EXE, a program linked with its symbol table, and fails unless the copy is a
# file block smaller and lists the same symbols: the symbol table moves with the sections. The
# copy is kept beside STAMP, which is touched when the check passes.
set(copy ${STAMP}.exe)
file(COPY_FILE ${EXE} ${copy})
execute_process(COMMAND ${TOOL} ${copy} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "compact_headers failed on ${copy}")
endif()
file(SIZE ${EXE} before)
file(SIZE ${copy} after)
if(NOT after LESS before)
  message(FATAL_ERROR "compact_headers left ${copy} as it was: the check proves nothing")
endif()
execute_process(COMMAND ${NM} ${EXE} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
execute_process(COMMAND ${NM} ${copy} OUTPUT_VARIABLE moved RESULT_VARIABLE movedFailed)
if(failed OR movedFailed OR symbols STREQUAL "" OR NOT symbols STREQUAL moved)
  message(FATAL_ERROR "compact_headers lost the symbol table of ${copy}")
endif()
file(TOUCH ${STAMP})
