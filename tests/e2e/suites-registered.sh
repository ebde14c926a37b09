#!/usr/bin/env bash
# Holds the suites of the end-to-end driver against those cmake/e2e.cmake registers as ctest
# entries: a TEST under a suite that add_e2e_suite does not name compiles, and never runs.
#   suites-registered.sh SUITE... -- COMMAND...
# COMMAND runs the driver with --gtest_list_tests; each SUITE is one that add_e2e_suite names.
# Fails, naming them, if the driver has a suite that is not registered, or a registered suite has
# no test in the driver.
set -euo pipefail
registered=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case $1 in
    -*)
        echo "suites-registered.sh: $1 is no option: SUITE... -- COMMAND..." >&2
        exit 2
        ;;
    esac
    registered+=("$1")
    shift
done
if [ $# -lt 2 ]; then
    echo "usage: suites-registered.sh SUITE... -- COMMAND..." >&2
    exit 2
fi
shift
status=0
listing=$("$@" 2>/dev/null | tr -d '\r') || status=$?
# GoogleTest lists a suite at the start of a line, ended by a dot, and its tests indented below.
mapfile -t listed < <(echo "$listing" | sed -n 's/^\([^ ][^ ]*\)\.\( .*\)\{0,1\}$/\1/p')
if [ ${#listed[@]} -eq 0 ]; then
    echo "the driver listed no suite (exit status $status):"
    echo "$listing" | tail -n 20
    exit 1
fi
faults=0
for suite in "${listed[@]}"; do
    if [[ " ${registered[*]} " != *" $suite "* ]]; then
        echo "suite $suite of the driver has no ctest entry: add add_e2e_suite($suite ...) to cmake/e2e.cmake"
        faults=$((faults + 1))
    fi
done
for suite in "${registered[@]}"; do
    if [[ " ${listed[*]} " != *" $suite "* ]]; then
        echo "suite $suite is registered in cmake/e2e.cmake, but the driver has no test in it"
        faults=$((faults + 1))
    fi
done
[ $faults -eq 0 ] || exit 1
echo "the driver's ${#listed[@]} suites all have their ctest entries: ${listed[*]}"
