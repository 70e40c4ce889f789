# cmake -DCHECK=<check_includes.cmake> -DFIXTURES=<tests/fixtures/floors> -P check_includes_test.cmake
set(failures "")

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCES=${FIXTURES}/good -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  list(APPEND failures "the sound tree failed the check:\n${err}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCES=${FIXTURES}/bad -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  list(APPEND failures "the tree with faults passed the check")
endif()
string(REGEX REPLACE "[ \t]*\n[ \t]*" " " err "${err}")
set(expected
  [[Beta/reaches.cpp: #include "view/view.h" is only in Alpha]]
  [[Beta/reaches.cpp: #include "../Alpha/alpha_main.h" is Alpha/alpha_main.h]]
  [[common/cities/up.cpp: #include "beta.h" is only in Beta]]
  [[platform/kernel/up.cpp: #include "cities/city.h" is only in common]]
  [[Beta/deep/climbs.cpp: #include "../Alpha/view/view.h" reaches Alpha/view/view.h]]
  [[Beta/CMakeLists.txt: names sources/Alpha]]
  [[6 fault(s)]])
foreach(fault IN LISTS expected)
  string(FIND "${err}" "${fault}" at)
  if(at EQUAL -1)
    list(APPEND failures "not reported: ${fault}")
  endif()
endforeach()

if(failures)
  string(REPLACE ";" "\n" listed "${failures}")
  message(FATAL_ERROR "${listed}\n--- output:\n${err}")
endif()
message(STATUS "include check: sound tree passes, every planted fault named")
