# cmake -DAR=ar -DOUT=OUT.a -P merge_archives.cmake LIB.a...: one archive with every member of the
# given archives, through ar's MRI script mode.
set(script "create ${OUT}\n")
set(first_lib 0)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(first_lib GREATER 0 AND i GREATER_EQUAL first_lib)
    string(APPEND script "addlib ${CMAKE_ARGV${i}}\n")
  elseif("${CMAKE_ARGV${i}}" STREQUAL "-P")
    math(EXPR first_lib "${i} + 2")  # after the script's own path
  endif()
endforeach()
string(APPEND script "save\nend\n")
file(WRITE ${OUT}.mri "${script}")
file(REMOVE ${OUT})
execute_process(COMMAND ${AR} -M INPUT_FILE ${OUT}.mri RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${AR} -M failed merging into ${OUT}")
endif()
