# cmake -DCOMPILER=... -DSOURCE=... -DSHIM=... -DINCLUDE=... -DPANELS=... -DWORK=<folder> -P compile_32bit.cmake
# Skipped (77) when the compiler cannot compile for 32 bits at all.
file(WRITE ${WORK}/probe32.cpp "static_assert(sizeof(void*) == 4);\n")
execute_process(COMMAND ${COMPILER} -m32 -fsyntax-only ${WORK}/probe32.cpp
                RESULT_VARIABLE probe OUTPUT_QUIET ERROR_QUIET)
if(NOT probe EQUAL 0)
  message(STATUS "the compiler does not compile for 32 bits: skipped")
  cmake_language(EXIT 77)
endif()
execute_process(COMMAND ${COMPILER} -m32 -ffreestanding -std=c++20 -nostdinc++ -isystem ${SHIM} -I${INCLUDE}
                        -I${PANELS} -fsyntax-only ${SOURCE}
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the shared records do not have the device's 32-bit layout:\n${errors}")
endif()
message(STATUS "the shared records have the device's 32-bit layout")
