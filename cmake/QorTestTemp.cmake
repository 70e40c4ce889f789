# The tests' temporary folder. Every test runs with TMPDIR at <build>/tmp, a folder of the build's
# own: the tests' devices and other temporary files land there, never in the machine's shared /tmp
# (which once filled up with tens of thousands of devices that tests left behind), and what a run
# leaves is seen. "test_temp_left_empty" runs after every other test (a CTest fixture's cleanup)
# and fails naming whatever the run left there: a test, or a program a test started, that does
# not take away what it made. A test that failed or was killed may leave its own device.
# Short, as a device's sockets live in its folder only while "<device>/run/sockets/<pid>" fits a
# socket address (107 bytes); past that they go to a folder of the user's under /tmp.
set(QOR_TEST_TEMP ${CMAKE_BINARY_DIR}/tmp)
# Also there for a test run without its fixture (ctest -FA, or -E naming the fixture's tests).
file(MAKE_DIRECTORY ${QOR_TEST_TEMP})

# The properties that put a test on the tests' temporary folder, given with its other properties.
# Each is one value: gtest_discover_tests splits a property's list into loose arguments.
set(QOR_TEST_TEMP_PROPERTIES ENVIRONMENT_MODIFICATION "TMPDIR=set:${QOR_TEST_TEMP}" FIXTURES_REQUIRED qor_test_temp)

function(qor_test_uses_test_temp test)
  set_tests_properties(${test} PROPERTIES ${QOR_TEST_TEMP_PROPERTIES})
endfunction()

# The fixture's two tests: before the others, what the folder already holds is written down (what
# a killed earlier run left, or the devices of a run going on in the same build folder); after
# them, anything else there fails the run. Nothing is deleted: what is left is a test's to find.
function(qor_add_test_temp_check)
  set(arguments -DFOLDER=${QOR_TEST_TEMP} -DNOTE=${CMAKE_BINARY_DIR}/Testing/Temporary/temp-before-tests.txt)
  add_test(NAME test_temp_noted COMMAND ${CMAKE_COMMAND} ${arguments} -DSTEP=note -P ${CMAKE_SOURCE_DIR}/cmake/test_temp_check.cmake)
  add_test(NAME test_temp_left_empty COMMAND ${CMAKE_COMMAND} ${arguments} -DSTEP=check -P ${CMAKE_SOURCE_DIR}/cmake/test_temp_check.cmake)
  set_tests_properties(test_temp_noted PROPERTIES FIXTURES_SETUP qor_test_temp LABELS core)
  set_tests_properties(test_temp_left_empty PROPERTIES FIXTURES_CLEANUP qor_test_temp LABELS core)
endfunction()
