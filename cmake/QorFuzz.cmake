# qor_add_fuzz_target(<name> CORPUS <folder> SOURCES ... [LIBS ...])
# A fuzz target of a reader of untrusted input. The ordinary build links it with the replay
# driver and runs it over its saved corpus as the test <name>_corpus. A clang build configured
# with -DQOR_FUZZ=ON (or -DQOR_LIBFUZZER=ON) and
# -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined (so the code under test is
# instrumented too) links libFuzzer instead, for fuzzing sessions:
#   build-fuzz/out/<name> -max_total_time=300 <work dir> <corpus folder>
option(QOR_FUZZ "Build the fuzz harnesses as libFuzzer programs (clang)" OFF)

function(qor_add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(QOR_FUZZ OR QOR_LIBFUZZER)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    add_executable(${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    add_test(NAME ${name}_corpus COMMAND ${name} ${F_CORPUS})
    qor_label_if_core(${name}_corpus)
    qor_test_uses_test_temp(${name}_corpus)
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
endfunction()
