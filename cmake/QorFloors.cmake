# Includes point down the floors: platform <- common <- deliverables, and no deliverable uses
# another deliverable's folder; what two deliverables share lives in sources/common.
#
# qor_check_floor_targets(): at configure time, every target defined under sources/ may link,
# depend on, compile and include only what its floor may use: a target of platform/ only
# platform/, one of common/ also common/, one of a deliverable's folder also its own folder.
# A target that breaks the rule stops the configuration.
#
# qor_add_include_check(): a build step (and a test) that reads every source under sources/
# and fails when an include or a deliverable's CMake file reaches another deliverable's folder
# (cmake/check_includes.cmake).

function(qor_floor_of path out)
  set(floor "")
  cmake_path(IS_PREFIX QOR_FLOORS_SOURCES "${path}" NORMALIZE inside)
  if(inside)
    file(RELATIVE_PATH relative "${QOR_FLOORS_SOURCES}" "${path}")
    string(REGEX MATCH "^[^/]+" floor "${relative}")
  endif()
  set(${out} "${floor}" PARENT_SCOPE)
endfunction()

function(qor_floor_may_use floor other out)
  if(other STREQUAL "" OR other STREQUAL "platform" OR other STREQUAL floor)
    set(${out} TRUE PARENT_SCOPE)
  elseif(other STREQUAL "common")
    if(floor STREQUAL "platform")
      set(${out} FALSE PARENT_SCOPE)
    else()
      set(${out} TRUE PARENT_SCOPE)
    endif()
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(qor_check_floor_targets)
  set(QOR_FLOORS_SOURCES ${CMAKE_SOURCE_DIR}/sources)
  set(targets "")
  get_property(children DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    qor_floor_of("${child}" floor)
    if(NOT floor STREQUAL "")
      qor_collect_buildsystem_targets(${child} found)
      list(APPEND targets ${found})
    endif()
  endforeach()
  set(faults "")
  foreach(target IN LISTS targets)
    get_target_property(home ${target} SOURCE_DIR)
    qor_floor_of("${home}" floor)
    if(floor STREQUAL "")
      continue()
    endif()
    # What it links and waits for.
    set(used "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
      get_target_property(values ${target} ${property})
      if(values)
        list(APPEND used ${values})
      endif()
    endforeach()
    foreach(item IN LISTS used)
      if(item MATCHES "^\\$<" OR NOT TARGET "${item}")
        continue()
      endif()
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
      get_target_property(item_home ${item} SOURCE_DIR)
      qor_floor_of("${item_home}" other)
      qor_floor_may_use("${floor}" "${other}" ok)
      if(NOT ok)
        list(APPEND faults "${target} (${floor}) uses ${item} (${other})")
      endif()
    endforeach()
    # What it compiles and the folders it includes from.
    set(paths "")
    foreach(property SOURCES INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(values ${target} ${property})
      if(values)
        list(APPEND paths ${values})
      endif()
    endforeach()
    foreach(path IN LISTS paths)
      if(path MATCHES "^\\$<" OR path STREQUAL "")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${path}")
        set(path "${home}/${path}")
      endif()
      cmake_path(NORMAL_PATH path)
      qor_floor_of("${path}" other)
      qor_floor_may_use("${floor}" "${other}" ok)
      if(NOT ok)
        list(APPEND faults "${target} (${floor}) takes ${path}")
      endif()
    endforeach()
  endforeach()
  if(faults)
    list(REMOVE_DUPLICATES faults)
    string(REPLACE ";" "\n  " listed "${faults}")
    message(FATAL_ERROR "Targets must point down the floors: platform <- common <- deliverables, and "
            "no deliverable uses another's folder (what two share belongs in sources/common):\n  ${listed}")
  endif()
endfunction()

# The check reads the tree as it is at each build (under a second), so a file added, moved or
# removed since the last configuration is seen too.
function(qor_add_include_check)
  add_custom_target(include_floors ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCES=${CMAKE_SOURCE_DIR}/sources -P ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking that includes point down the floors"
    VERBATIM)
  add_test(NAME include_floors
    COMMAND ${CMAKE_COMMAND} -DSOURCES=${CMAKE_SOURCE_DIR}/sources -P ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake)
  set_tests_properties(include_floors PROPERTIES LABELS core)
endfunction()
