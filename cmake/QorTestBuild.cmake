# How test executables are compiled. Test code checks; it needs no optimisation, and nearly all of
# the build's time went into optimising and describing (full debug information) test files full of
# GoogleTest macros: a test file cost ten times a source file. Test executables compile without
# optimisation and with line tables only (enough for sanitizer reports and backtraces), and share
# one precompiled header of GoogleTest, gmock, <windows.h> and the standard headers they all parse.
# The code under test keeps the build type's flags.
option(QOR_TEST_PCH "Compile the tests with one shared precompiled header" ON)
set(QOR_TEST_COMPILE_OPTIONS -O0 -g1)

# The executable that builds the shared header, compiled exactly as a test is (a precompiled
# header is used only by compilations with the same code-model and optimisation flags).
function(qor_add_test_pch_host)
  add_executable(qor_test_pch ${CMAKE_SOURCE_DIR}/tests/support/pch_host.cpp)
  target_link_libraries(qor_test_pch PRIVATE qor_test_support GTest::gtest GTest::gmock)
  target_compile_options(qor_test_pch PRIVATE ${QOR_TEST_COMPILE_OPTIONS})
  if(QOR_TEST_PCH)
    target_precompile_headers(qor_test_pch PRIVATE
      <windows.h> <gtest/gtest.h> <gmock/gmock.h>
      <algorithm> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
      <fstream> <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string>
      <string_view> <thread> <unordered_map> <utility> <vector>)
  endif()
endfunction()

# Compiles a test executable as above.
function(qor_compile_as_test target)
  target_compile_options(${target} PRIVATE ${QOR_TEST_COMPILE_OPTIONS})
  if(QOR_TEST_PCH)
    target_precompile_headers(${target} REUSE_FROM qor_test_pch)
  endif()
endfunction()

# The core of the suite, run under the sanitizers where CI has no time for the whole: the
# platform, the foundation, the fuzz replays and every reader of outside bytes (templates,
# downloaded forecasts, stored data, commands, the receiver, set-up files, skins and layouts).
# A test executable of another folder that reads outside bytes is put in the core by itself
# (qor_add_gtest's CORE): the screen program's control socket, the weather program's set-up
# file and downloaded weather-image archives.
set(QOR_CORE_TEST_FOLDERS
  "^(platform|common|fuzz|floors)(/|$)"
  "^Ambrel/(template|data|commands|store|builtin)(/|$)"
  "^(Pellick|Drisken|Maroval)(/|$)"
  "^Weather/(layout|app/setup)(/|$)")

function(qor_is_core_test_folder dir out)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/tests ${dir})
  set(core FALSE)
  foreach(pattern IN LISTS QOR_CORE_TEST_FOLDERS)
    if(relative MATCHES "${pattern}")
      set(core TRUE)
    endif()
  endforeach()
  set(${out} ${core} PARENT_SCOPE)
endfunction()

# Labels a test added by add_test in the current folder "core" when the folder is one of them.
function(qor_label_if_core test)
  qor_is_core_test_folder(${CMAKE_CURRENT_SOURCE_DIR} core)
  if(core)
    set_tests_properties(${test} PROPERTIES LABELS core)
  endif()
endfunction()

# `core_tests` builds what the core tests run: every device program and library, and every
# executable of the core test folders (the tests and the programs they start).
function(qor_collect_core_targets dir target)
  qor_is_core_test_folder(${dir} core)
  if(core)
    qor_depend_on_folder_targets(${target} ${dir})
    return()
  endif()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    qor_collect_core_targets(${child} ${target})
  endforeach()
endfunction()

function(qor_add_core_tests_target)
  add_custom_target(core_tests)
  add_dependencies(core_tests device_programs)
  qor_collect_core_targets(${CMAKE_SOURCE_DIR}/tests core_tests)
  get_property(named GLOBAL PROPERTY QOR_CORE_TEST_TARGETS)
  if(named)
    add_dependencies(core_tests ${named})
  endif()
endfunction()
