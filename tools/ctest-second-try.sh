#!/bin/sh
# ctest-second-try.sh <build folder> [ctest options...]
#
# Runs the tests of a build folder; a test that fails runs once more, and only a test that fails
# both times fails the run. The tests that passed only on their second try are named at the end
# of the run, every time (a race they show is a fault to find, not noise to hide).
set -u
build=$1
shift
cd "$build" || exit 2
failed_log=Testing/Temporary/LastTestsFailed.log

rm -f "$failed_log"
ctest "$@"
first=$?
if [ "$first" -eq 0 ]; then
  echo "second tries: none needed"
  exit 0
fi
if [ ! -s "$failed_log" ]; then
  echo "second tries: ctest failed ($first) without naming a failed test"
  exit "$first"
fi
# "<number>:<name>" a line.
sed 's/^[0-9]*://' "$failed_log" | sort > Testing/Temporary/first-try-failures.txt

# The temp check (test_temp_noted, test_temp_left_empty) runs again with the tests it guards; it
# keeps its note of the first try, so what a test left then still fails the run.
QOR_TEST_TEMP_KEEP_NOTE=1 ctest --rerun-failed "$@"
second=$?
if [ "$second" -eq 0 ]; then
  : > Testing/Temporary/second-try-failures.txt
else
  sed 's/^[0-9]*://' "$failed_log" | sort > Testing/Temporary/second-try-failures.txt
fi
passed=$(comm -23 Testing/Temporary/first-try-failures.txt Testing/Temporary/second-try-failures.txt)

echo
if [ -n "$passed" ]; then
  echo "second tries: these tests failed once and passed only on their second try:"
  echo "$passed" | sed 's/^/  /'
else
  echo "second tries: none passed on a second try"
fi
if [ "$second" -ne 0 ]; then
  echo "failed twice:"
  sed 's/^/  /' Testing/Temporary/second-try-failures.txt
fi
exit "$second"
