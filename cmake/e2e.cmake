# End-to-end tests: the drivers of tests/e2e, built as a project of their own with the posix
# MinGW, run the programs under Wine on a private Xvfb display and a private Wine prefix that a
# wine_session fixture sets up and takes down.
include(ExternalProject)
set(DRIVERS ${CMAKE_BINARY_DIR}/drivers)
ExternalProject_Add(drivers
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/e2e
    BINARY_DIR ${DRIVERS}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-x86_64-posix.cmake
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${DRIVERS}/tapwell-e2e.exe ${DRIVERS}/tapwell-bench.exe)
add_dependencies(drivers tapwell tapwell-msg hooked-start refuse-main-window recorder bare-popup)

# Every suite runs against the 64-bit build here under the system's wine64 (e2e64), against the
# 32-bit deliverables of the win32 preset under the private 32-bit Wine of tools/wine32 (e2e32),
# and, where tools/wine10 has prepared it, against the 64-bit build under trixie's Wine 10 (e2e10):
# a second implementation of Win32 to answer to. The driver is this 64-bit build every time.
# Each Wine has several sessions side by side (tests/e2e/sessions.sh), each with its own display,
# sound device and prefix in build/win64/sessions; ctest hands each entry a free session of its
# Wine and a share of the processor through the resources of sessions/resources.json, which is planned
# here for the processors this configure may run on.
set(TAPWELL_WIN32_DIR ${CMAKE_SOURCE_DIR}/build/win32 CACHE PATH "Build folder of the 32-bit deliverables")
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/wine32 --path OUTPUT_VARIABLE WINE32_LOADER
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(E2E_SESSIONS ${CMAKE_SOURCE_DIR}/tests/e2e/sessions.sh)
set(E2E_POOL ${CMAKE_BINARY_DIR}/sessions)
set(E2E_ARCHITECTURES 64 32)
set(E2E_WINE_64 wine64)
set(E2E_WINE_32 wine32)
set(E2E_START_64 --programs ${CMAKE_BINARY_DIR} --artifacts ${CMAKE_BINARY_DIR}/artifacts)
set(E2E_START_32 --wine ${WINE32_LOADER} --programs ${TAPWELL_WIN32_DIR} --artifacts ${CMAKE_BINARY_DIR}/wine32/artifacts)
set(E2E_LABEL_64 win64)
set(E2E_LABEL_32 win32)
# qemu-user now and then faults a thread of the emulated Wine over and over, and a program's MCI
# call may then wait on it for good: an e2e32 entry that failed with those faults while a test
# failed runs once more in a fresh session (tests/e2e/runner.py holds the rule), and the summary
# tells its first failure.
set(E2E_RUN_32 --rerun-on-emulator-faults)
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/wine10 --ready RESULT_VARIABLE WINE10_MISSING
                OUTPUT_QUIET ERROR_VARIABLE WINE10_WHY ERROR_STRIP_TRAILING_WHITESPACE)
if(WINE10_MISSING)
    message(STATUS "No e2e10 tests: ${WINE10_WHY}")
else()
    list(APPEND E2E_ARCHITECTURES 10)
    set(E2E_WINE_10 wine10)
    set(E2E_START_10 --wine10 --programs ${CMAKE_BINARY_DIR} --artifacts ${CMAKE_BINARY_DIR}/wine10/artifacts)
    set(E2E_LABEL_10 wine10)
endif()
foreach(arch IN LISTS E2E_ARCHITECTURES)
    # How the sessions of this Wine are started, one option a line, for sessions.sh.
    string(REPLACE ";" "\n" options "${E2E_START_${arch}}")
    file(WRITE ${E2E_POOL}/${E2E_WINE_${arch}}.options "${options}\n")
    add_test(NAME e2e${arch}.setup COMMAND ${E2E_SESSIONS} ${E2E_POOL} start ${E2E_WINE_${arch}})
    add_test(NAME e2e${arch}.cleanup COMMAND ${E2E_SESSIONS} ${E2E_POOL} stop ${E2E_WINE_${arch}})
    set_tests_properties(e2e${arch}.setup PROPERTIES FIXTURES_SETUP wine_session${arch} LABELS "e2e;${E2E_LABEL_${arch}}")
    set_tests_properties(e2e${arch}.cleanup PROPERTIES FIXTURES_CLEANUP wine_session${arch} LABELS "e2e;${E2E_LABEL_${arch}}")
endforeach()

# add_e2e_suite(<suite> SECONDS <wine64> <wine32> <wine10> CPU <wine64> <wine32> <wine10>
#               [TRACE <channel>] [LABELS <label>...] [TIMEOUT <seconds>] [NOT_IN <session>...])
# One ctest entry per suite and Wine, e2e64.<suite>, e2e32.<suite> and e2e10.<suite>, each run in
# a session of its own Wine. SECONDS is how long the suite took in each Wine, alone on two
# processors: ctest starts the longest first, so that the sessions end together, until it has
# timed the entries itself. CPU is the processor time it took there, in tenths of a second for
# each second it ran (10: one processor busy throughout): the share of the budget it holds while
# it runs. docs/testing.md says how they were measured.
set(E2E_COLUMN_64 0)
set(E2E_COLUMN_32 1)
set(E2E_COLUMN_10 2)
function(add_e2e_suite suite)
    cmake_parse_arguments(PARSE_ARGV 1 E2E "" "TIMEOUT;TRACE" "SECONDS;CPU;LABELS;NOT_IN")
    if(NOT E2E_TIMEOUT)
        set(E2E_TIMEOUT 600)
    endif()
    set_property(GLOBAL APPEND PROPERTY E2E_SUITES ${suite})
    set(trace)
    if(E2E_TRACE)
        set(trace --trace ${E2E_TRACE})
    endif()
    foreach(arch IN LISTS E2E_ARCHITECTURES)
        if(arch IN_LIST E2E_NOT_IN)
            continue()
        endif()
        list(GET E2E_SECONDS ${E2E_COLUMN_${arch}} seconds)
        list(GET E2E_CPU ${E2E_COLUMN_${arch}} cpu)
        set(wine ${E2E_WINE_${arch}})
        set(labels e2e ${E2E_LABEL_${arch}} ${E2E_LABELS})
        add_test(NAME e2e${arch}.${suite}
                 COMMAND ${E2E_SESSIONS} ${E2E_POOL} run ${wine} --entry e2e${arch}.${suite} ${E2E_RUN_${arch}} ${trace}
                         ${DRIVERS}/tapwell-e2e.exe --gtest_filter=${suite}.*)
        set_tests_properties(e2e${arch}.${suite} PROPERTIES
            FIXTURES_REQUIRED wine_session${arch} RESOURCE_GROUPS "${wine}:1,cpus:${cpu}"
            TIMEOUT ${E2E_TIMEOUT} LABELS "${labels}" COST ${seconds})
        get_property(work GLOBAL PROPERTY E2E_WORK_${wine})
        get_property(processor GLOBAL PROPERTY E2E_PROCESSOR)
        get_property(longest GLOBAL PROPERTY E2E_LONGEST)
        math(EXPR work "0${work} + ${seconds}")
        math(EXPR processor "0${processor} + ${seconds} * ${cpu}")
        if(seconds GREATER "0${longest}")
            set(longest ${seconds})
        endif()
        set_property(GLOBAL PROPERTY E2E_WORK_${wine} ${work})
        set_property(GLOBAL PROPERTY E2E_PROCESSOR ${processor})
        set_property(GLOBAL PROPERTY E2E_LONGEST ${longest})
    endforeach()
endfunction()

#                                  wine64 wine32 wine10
add_e2e_suite(StartUp        SECONDS   5   5   6  CPU  5  6  4)
add_e2e_suite(MainWindowTest SECONDS   6  18   6  CPU 10 10  9)
add_e2e_suite(Sending        SECONDS  28  40  27  CPU  6  8  4)
add_e2e_suite(ClickSound     SECONDS  20  30  20  CPU  6  8  5)
add_e2e_suite(InFront        SECONDS  40  60  40  CPU  5  7  4)
add_e2e_suite(Shutdown       SECONDS   6  11   7  CPU  7  9  6)
add_e2e_suite(TipsPanel      SECONDS   6   9   7  CPU  8  9  8  TRACE gdi)
add_e2e_suite(ExitPopup      SECONDS  24  58  20  CPU  7  8  5)
add_e2e_suite(RoundButton    SECONDS   7  15   7  CPU  8 10  7)
add_e2e_suite(PopupGdi       SECONDS  12  25  11  CPU 10 11  8  TRACE gdi)
add_e2e_suite(Closing        SECONDS  21  37  20  CPU  5  8  4)
add_e2e_suite(Recorder       SECONDS  14  31  13  CPU  7  9  5)
add_e2e_suite(Listening      SECONDS  62  69  60  CPU  3  4  3)
add_e2e_suite(SoakListening  SECONDS  43  49  43  CPU  4  6  4  TRACE gdi LABELS soak)
add_e2e_suite(SoakSending    SECONDS 163 169 161  CPU  3  3  2  LABELS soak)
add_e2e_suite(SoakPopups     SECONDS  95 138  90  CPU  6 10  6  TRACE gdi LABELS soak)

# A suite of the driver that no add_e2e_suite names would compile and never run: the driver's own
# list of its suites is held against the entries above.
get_property(E2E_REGISTERED GLOBAL PROPERTY E2E_SUITES)
add_test(NAME e2e.suites
         COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/suites-registered.sh ${E2E_REGISTERED} --
                 ${E2E_SESSIONS} ${E2E_POOL} run wine64 --entry e2e.suites ${DRIVERS}/tapwell-e2e.exe --gtest_list_tests)
set_tests_properties(e2e.suites PROPERTIES
    FIXTURES_REQUIRED wine_session64 RESOURCE_GROUPS "wine64:1,cpus:10" LABELS "e2e;win64" COST 1000)

# The sessions and the budget of the processor, from the figures above and the processors this
# configure may run on (taskset limits them; tools/test configures under its own). Each entry holds
# its CPU figure of a budget of ten slots a processor, so that what runs together would keep the
# processors busy, were each entry to take what it took alone; measured, that kept four processors
# 84 % busy, while a fifth more kept them 94 % busy and starved the emulated entries. A small
# budget is cut into few pieces, which an entry waits for whole while the processors still idle,
# so below four processors it gets E2E_SPARE slots more, by default five on two (77 % busy
# without them, 86 % with six); docs/testing.md has the runs. The end-to-end phase cannot be
# shorter than its longest entry, nor than the processor time of all entries spread over the
# budget; each Wine gets as many sessions as its share of the entries' time needs to end within
# that bound.
set(E2E_SPARE "" CACHE STRING "Slots of the end-to-end budget beyond ten a processor (empty: five on two processors, none from four)")
execute_process(COMMAND nproc OUTPUT_VARIABLE processors OUTPUT_STRIP_TRAILING_WHITESPACE)
set(spare "${E2E_SPARE}")
if(spare STREQUAL "")
    set(spare 0)
    if(processors LESS 4)
        math(EXPR spare "(4 - ${processors}) * 5 / 2")
    endif()
endif()
math(EXPR budget "${processors} * 10 + ${spare}")
# The emulated listening entries lost clicks when the processors were starved (a click cut by the
# next one, as the 32-bit program opened the first even later than its usual 1.5 s), twice on two
# processors side by side, and once at 85 % busy on eight, where the soak heard 6 ms of sound that
# was no part of the clip: they take turns, and each holds two processors of the budget, so that
# less runs beside them (or the whole budget, where that is less).
set(listening_slots 20)
if(budget LESS listening_slots)
    set(listening_slots ${budget})
endif()
if(TEST e2e32.Listening)
    set_tests_properties(e2e32.Listening e2e32.SoakListening PROPERTIES
        RESOURCE_LOCK emulated_listening RESOURCE_GROUPS "wine32:1,cpus:${listening_slots}")
endif()
get_property(processor GLOBAL PROPERTY E2E_PROCESSOR)
get_property(bound GLOBAL PROPERTY E2E_LONGEST)
math(EXPR busy "(${processor} + ${budget} - 1) / ${budget}")
if(busy GREATER bound)
    set(bound ${busy})
endif()
set(plan cpus=${budget})
foreach(wine wine64 wine32 wine10)
    get_property(work GLOBAL PROPERTY E2E_WORK_${wine})
    math(EXPR sessions "(0${work} + ${bound} - 1) / ${bound}")
    list(APPEND plan ${wine}=${sessions})
endforeach()
execute_process(COMMAND ${E2E_SESSIONS} ${E2E_POOL} plan ${plan} OUTPUT_VARIABLE planned
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "End-to-end sessions on ${processors} processors: ${planned}")
set(CTEST_RESOURCE_SPEC_FILE ${E2E_POOL}/resources.json)
