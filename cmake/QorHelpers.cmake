# Adds every immediate subfolder of DIR that has a CMakeLists.txt, in name order, skipping the
# folders given after DIR. Areas and deliverables are discovered, so adding one touches no shared file.
function(qor_add_subdirectories dir)
  set(skip ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt
       AND NOT child IN_LIST skip)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# qor_add_gtest(<name> [CORE] SOURCES ... [LIBS ...] [DEPENDS ...])
# One GoogleTest executable registered with CTest; every test runs in its own temporary device
# (see tests/support), so they run in parallel, in the tests' temporary folder (QorTestTemp.cmake).
# CORE puts its tests in the core (QorTestBuild.cmake) where its folder is not.
function(qor_add_gtest name)
  cmake_parse_arguments(T "CORE" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE qor_test_support ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  qor_compile_as_test(${name})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  # One variable only: the discovery script splits a list-valued property into loose arguments
  # (the source folder comes from the tests' compile definitions).
  set(environment "QOR_BUILD_OUT=${QOR_OUTPUT_DIR}")
  qor_is_core_test_folder(${CMAKE_CURRENT_SOURCE_DIR} core)
  if(T_CORE)
    set(core TRUE)
    set_property(GLOBAL APPEND PROPERTY QOR_CORE_TEST_TARGETS ${name})
  endif()
  if(core)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "${environment}" LABELS core ${QOR_TEST_TEMP_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "${environment}" ${QOR_TEST_TEMP_PROPERTIES})
  endif()
endfunction()

# qor_add_benchmark(<name> SOURCES ... [LIBS ...])
function(qor_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE qor_test_support ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/QorFuzz.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/QorTestBuild.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/QorTestTemp.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/QorFloors.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/QorSoname.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/QorLinking.cmake)

# qor_add_device_programs_target(<name>): a target that builds what a device runs — every
# program, library and generated file defined so far under sources/ and tools/ — and none of the
# tests or benchmarks (`make run` builds it; `make test` builds everything).
function(qor_collect_buildsystem_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    qor_collect_buildsystem_targets(${child} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Makes <name> depend on every target defined in <dir> and below it (interface libraries have
# nothing to build).
function(qor_depend_on_folder_targets name dir)
  qor_collect_buildsystem_targets(${dir} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(${name} ${target})
    endif()
  endforeach()
endfunction()

function(qor_add_device_programs_target name)
  add_custom_target(${name})
  get_property(children DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${child})
    if(relative MATCHES "^(sources|tools)/")
      qor_depend_on_folder_targets(${name} ${child})
    endif()
  endforeach()
endfunction()
