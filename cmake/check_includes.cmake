# cmake -DSOURCES=<folder> -P check_includes.cmake
#
# Checks that includes point down the floors of <folder> (the tree's sources/): a file of
# platform/ includes only platform/; a file of common/ includes platform/ and common/; a file of
# a deliverable's folder (any other top folder: Ambrel, Weather, device, ...) includes platform/,
# common/ and its own folder, never another deliverable's. A quoted or angled include is taken as
# the compiler would find it: beside the including file first (also "../" paths), else in
# whichever floor holds a file ending with that path; an include found only in a floor the file
# may not use is a fault. A name that climbs ("../") is also followed from every folder of the
# floors the file may use, since any of them can be an include folder, and must not leave them.
# The CMake files of a deliverable may not name another deliverable's folder (sources/<Other>)
# either. Every fault is listed and the script fails.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCES OR NOT IS_DIRECTORY "${SOURCES}")
  message(FATAL_ERROR "check_includes: SOURCES must name the sources folder")
endif()
get_filename_component(SOURCES "${SOURCES}" ABSOLUTE)

file(GLOB floors LIST_DIRECTORIES true RELATIVE "${SOURCES}" "${SOURCES}/*")
set(deliverables "")
foreach(floor IN LISTS floors)
  if(IS_DIRECTORY "${SOURCES}/${floor}" AND NOT floor STREQUAL "platform" AND NOT floor STREQUAL "common")
    list(APPEND deliverables "${floor}")
  endif()
endforeach()

file(GLOB_RECURSE code LIST_DIRECTORIES false RELATIVE "${SOURCES}"
     "${SOURCES}/*.h" "${SOURCES}/*.hpp" "${SOURCES}/*.hh" "${SOURCES}/*.inc" "${SOURCES}/*.ipp"
     "${SOURCES}/*.c" "${SOURCES}/*.cc" "${SOURCES}/*.cpp" "${SOURCES}/*.cxx")
file(GLOB_RECURSE build_files LIST_DIRECTORIES false RELATIVE "${SOURCES}"
     "${SOURCES}/*CMakeLists.txt" "${SOURCES}/*.cmake")

# Every tail of every file's path ("a/b/c.h": "c.h", "b/c.h", "a/b/c.h" below its floor) names
# the floors that hold a file ending so.
foreach(file IN LISTS code)
  string(REPLACE "/" ";" parts "${file}")
  list(POP_FRONT parts floor)
  set(tail "")
  list(REVERSE parts)
  foreach(part IN LISTS parts)
    if(tail STREQUAL "")
      set(tail "${part}")
    else()
      set(tail "${part}/${tail}")
    endif()
    set(key "tail:${tail}")
    if(NOT floor IN_LIST ${key})
      list(APPEND ${key} "${floor}")
    endif()
  endforeach()
endforeach()

# Every folder below the floors, each a possible include folder.
file(GLOB_RECURSE include_roots LIST_DIRECTORIES true RELATIVE "${SOURCES}" "${SOURCES}/*")
set(folders "")
foreach(root IN LISTS include_roots)
  if(IS_DIRECTORY "${SOURCES}/${root}")
    list(APPEND folders "${root}")
  endif()
endforeach()
set(include_roots ${folders})

function(allowed_floors floor out)
  if(floor STREQUAL "platform")
    set(${out} platform PARENT_SCOPE)
  elseif(floor STREQUAL "common")
    set(${out} platform common PARENT_SCOPE)
  else()
    set(${out} platform common "${floor}" PARENT_SCOPE)
  endif()
endfunction()

set(faults "")
foreach(file IN LISTS code)
  string(REGEX MATCH "^[^/]+" floor "${file}")
  allowed_floors("${floor}" allowed)
  get_filename_component(folder "${SOURCES}/${file}" DIRECTORY)
  file(STRINGS "${SOURCES}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" name "${line}")
    set(found "")
    # Beside the including file (also "../" paths).
    get_filename_component(beside "${folder}/${name}" ABSOLUTE)
    if(EXISTS "${beside}" AND NOT IS_DIRECTORY "${beside}")
      file(RELATIVE_PATH relative "${SOURCES}" "${beside}")
      if(NOT relative MATCHES "^\\.\\./")
        string(REGEX MATCH "^[^/]+" found "${relative}")
        if(NOT found IN_LIST allowed)
          list(APPEND faults "${file}: #include \"${name}\" is ${relative}")
        endif()
      endif()
      continue()
    endif()
    # A name that climbs ("../Other/x.h") reaches, from an include folder, wherever it leads: any
    # folder of a floor the file may use can be one, so each is tried.
    if(name MATCHES "(^|/)\\.\\./")
      foreach(root IN LISTS include_roots)
        string(REGEX MATCH "^[^/]+" root_floor "${root}")
        if(NOT root_floor IN_LIST allowed)
          continue()
        endif()
        get_filename_component(reached "${SOURCES}/${root}/${name}" ABSOLUTE)
        if(EXISTS "${reached}" AND NOT IS_DIRECTORY "${reached}")
          file(RELATIVE_PATH relative "${SOURCES}" "${reached}")
          string(REGEX MATCH "^[^/]+" found "${relative}")
          if(relative MATCHES "^\\.\\./" OR NOT found IN_LIST allowed)
            list(APPEND faults "${file}: #include \"${name}\" reaches ${relative} (from ${root}/)")
            break()
          endif()
        endif()
      endforeach()
      continue()
    endif()
    # Else through an include folder: a floor the file may use wins.
    string(REGEX REPLACE "^(\\./)+" "" name "${name}")
    set(key "tail:${name}")
    if(NOT DEFINED ${key})
      continue()   # a system or generated header
    endif()
    set(usable FALSE)
    foreach(holder IN LISTS ${key})
      if(holder IN_LIST allowed)
        set(usable TRUE)
      endif()
    endforeach()
    if(NOT usable)
      string(REPLACE ";" ", " holders "${${key}}")
      list(APPEND faults "${file}: #include \"${name}\" is only in ${holders}")
    endif()
  endforeach()
endforeach()

# A deliverable's build files name no other deliverable's folder, in the sources or the build tree.
foreach(file IN LISTS build_files)
  string(REGEX MATCH "^[^/]+" floor "${file}")
  allowed_floors("${floor}" allowed)
  file(STRINGS "${SOURCES}/${file}" lines REGEX "sources/[A-Za-z0-9_]+")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "sources/[A-Za-z0-9_]+" names "${line}")
    foreach(named IN LISTS names)
      string(REGEX REPLACE "^sources/" "" other "${named}")
      if(other IN_LIST deliverables OR other STREQUAL "common")
        if(NOT other IN_LIST allowed)
          string(STRIP "${line}" shown)
          list(APPEND faults "${file}: names ${named} (${shown})")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(REMOVE_DUPLICATES faults)
  list(LENGTH faults count)
  string(REPLACE ";" "\n  " listed "${faults}")
  message(FATAL_ERROR
    "Includes must point down the floors: platform <- common <- deliverables, and no deliverable "
    "includes another's folder (what two deliverables share belongs in sources/common). "
    "${count} fault(s):\n  ${listed}")
endif()
