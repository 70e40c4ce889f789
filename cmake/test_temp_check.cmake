# cmake -DFOLDER=<the tests' temporary folder> -DNOTE=<file> -DSTEP=note|check -P test_temp_check.cmake
#   note:  writes down what the folder holds now, before the tests run.
#   check: fails naming each entry of the folder that was not written down, with what it holds
#          (a device's top folders tell which kind of test made it).
# A device whose folder is too deep for socket paths keeps its sockets in a short folder outside
# it ("<XDG_RUNTIME_DIR or /tmp>/qor-<uid>/<hash>", holding a file "root" that names the device):
# those of devices in FOLDER are written down and looked for as well.
#
# With the environment variable QOR_TEST_TEMP_KEEP_NOTE set, "note" keeps a note already there:
# a second try of failed tests (tools/ctest-second-try.sh) runs this fixture again, and a new
# note would take what the first try left for what was there before it.
cmake_minimum_required(VERSION 3.22)
file(MAKE_DIRECTORY "${FOLDER}")
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${FOLDER}" "${FOLDER}/*" "${FOLDER}/.*")
list(REMOVE_ITEM entries "." "..")

execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(bases /tmp)
string(LENGTH "$ENV{XDG_RUNTIME_DIR}" runtime_length)
if("$ENV{XDG_RUNTIME_DIR}" MATCHES "^/" AND runtime_length LESS 40)
  list(APPEND bases "$ENV{XDG_RUNTIME_DIR}")
endif()
foreach(base IN LISTS bases)
  file(GLOB notes "${base}/qor-${uid}/*/root")
  foreach(note IN LISTS notes)
    # Read so that a note another run's device takes away meanwhile is no error.
    execute_process(COMMAND head -c 4096 "${note}" OUTPUT_VARIABLE named ERROR_QUIET)
    string(STRIP "${named}" named)
    string(FIND "${named}" "${FOLDER}/" at)
    if(at EQUAL 0)
      get_filename_component(socket_folder "${note}" DIRECTORY)
      list(APPEND entries "${socket_folder}")
    endif()
  endforeach()
endforeach()
list(SORT entries)

if(STEP STREQUAL "note")
  if(DEFINED ENV{QOR_TEST_TEMP_KEEP_NOTE} AND EXISTS "${NOTE}")
    message("kept the note of what ${FOLDER} held before the first try")
    return()
  endif()
  list(JOIN entries "\n" text)
  file(WRITE "${NOTE}" "${text}\n")
  list(LENGTH entries count)
  message("${count} entries in ${FOLDER} and its devices' socket folders before the tests")
  return()
endif()

set(noted "")
if(EXISTS "${NOTE}")
  file(STRINGS "${NOTE}" noted)
endif()
set(left "")
foreach(entry IN LISTS entries)
  if(entry IN_LIST noted)
    continue()
  endif()
  set(path "${FOLDER}/${entry}")
  if(IS_ABSOLUTE "${entry}")
    set(path "${entry}")
    execute_process(COMMAND head -c 4096 "${entry}/root" OUTPUT_VARIABLE named ERROR_QUIET)
    string(STRIP "${named}" named)
    set(entry "${entry} (the socket folder of ${named})")
  endif()
  set(holds "")
  if(IS_DIRECTORY "${path}")
    file(GLOB_RECURSE inside LIST_DIRECTORIES true RELATIVE "${path}" "${path}/*")
    list(SORT inside)
    list(SUBLIST inside 0 12 inside)
    list(JOIN inside " " holds)
    set(holds " (holds: ${holds})")
  endif()
  string(APPEND left "\n  ${entry}${holds}")
endforeach()
if(left)
  message(FATAL_ERROR "the tests left this in ${FOLDER} or its devices' socket folders:${left}")
endif()
message("the tests left nothing in ${FOLDER} or its devices' socket folders")
