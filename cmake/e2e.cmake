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
# a second implementation of Win32 to answer to. The driver is this 64-bit build every time; each
# session has its own display and prefix, so sessions can run side by side.
set(TAPWELL_WIN32_DIR ${CMAKE_SOURCE_DIR}/build/win32 CACHE PATH "Build folder of the 32-bit deliverables")
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/wine32 --path OUTPUT_VARIABLE WINE32_LOADER
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(WINE_SESSION ${CMAKE_SOURCE_DIR}/tests/e2e/wine-session.sh)
set(E2E_ARCHITECTURES 64 32)
set(E2E_SESSION_64 ${CMAKE_BINARY_DIR})
set(E2E_SESSION_32 ${CMAKE_BINARY_DIR}/wine32)
set(E2E_START_64)
set(E2E_START_32 --wine ${WINE32_LOADER} --programs ${TAPWELL_WIN32_DIR})
set(E2E_LABEL_64 win64)
set(E2E_LABEL_32 win32)
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/wine10 --ready RESULT_VARIABLE WINE10_MISSING
                OUTPUT_QUIET ERROR_VARIABLE WINE10_WHY ERROR_STRIP_TRAILING_WHITESPACE)
if(WINE10_MISSING)
    message(STATUS "No e2e10 tests: ${WINE10_WHY}")
else()
    list(APPEND E2E_ARCHITECTURES 10)
    set(E2E_SESSION_10 ${CMAKE_BINARY_DIR}/wine10)
    set(E2E_START_10 --wine10 --programs ${CMAKE_BINARY_DIR})
    set(E2E_LABEL_10 wine10)
endif()
foreach(arch IN LISTS E2E_ARCHITECTURES)
    add_test(NAME e2e${arch}.setup COMMAND ${WINE_SESSION} start ${E2E_SESSION_${arch}} ${E2E_START_${arch}})
    add_test(NAME e2e${arch}.cleanup COMMAND ${WINE_SESSION} stop ${E2E_SESSION_${arch}})
    set_tests_properties(e2e${arch}.setup PROPERTIES FIXTURES_SETUP wine_session${arch} LABELS "e2e;${E2E_LABEL_${arch}}")
    set_tests_properties(e2e${arch}.cleanup PROPERTIES FIXTURES_CLEANUP wine_session${arch} LABELS "e2e;${E2E_LABEL_${arch}}")
endforeach()

# add_e2e_suite(<suite> SECONDS <seconds> [--trace <channel>] [LABELS <label>...] [TIMEOUT <seconds>]
#               [NOT_IN <session>...])
# One ctest entry per suite and session, e2e64.<suite>, e2e32.<suite> and e2e10.<suite>. The suites of one
# session share its display and keyboard, so they run one at a time. SECONDS is about how long the
# suite takes in the 64-bit session (half as long again under emulation): ctest starts the longest
# first, so that sessions side by side end together.
function(add_e2e_suite suite)
    cmake_parse_arguments(PARSE_ARGV 1 E2E "" "TIMEOUT;SECONDS" "LABELS;NOT_IN")
    if(NOT E2E_TIMEOUT)
        set(E2E_TIMEOUT 600)
    endif()
    foreach(arch IN LISTS E2E_ARCHITECTURES)
        if(arch IN_LIST E2E_NOT_IN)
            continue()
        endif()
        set(labels e2e ${E2E_LABEL_${arch}} ${E2E_LABELS})
        add_test(NAME e2e${arch}.${suite}
                 COMMAND ${WINE_SESSION} run ${E2E_SESSION_${arch}} ${E2E_UNPARSED_ARGUMENTS}
                         ${DRIVERS}/tapwell-e2e.exe --gtest_filter=${suite}.*)
        set(cost ${E2E_SECONDS})
        if(arch EQUAL 32)
            math(EXPR cost "${cost} * 3 / 2")
        endif()
        set_tests_properties(e2e${arch}.${suite} PROPERTIES
            FIXTURES_REQUIRED wine_session${arch} RESOURCE_LOCK wine_display${arch}
            TIMEOUT ${E2E_TIMEOUT} LABELS "${labels}" COST ${cost})
    endforeach()
endfunction()

add_e2e_suite(StartUp SECONDS 6)
add_e2e_suite(MainWindowTest SECONDS 6)
add_e2e_suite(Sending SECONDS 30)
add_e2e_suite(ClickSound SECONDS 8)
add_e2e_suite(Shutdown SECONDS 7)
add_e2e_suite(TipsPanel SECONDS 8 --trace gdi)
add_e2e_suite(ExitPopup SECONDS 23)
add_e2e_suite(RoundButton SECONDS 8)
add_e2e_suite(PopupGdi SECONDS 14 --trace gdi)
add_e2e_suite(Closing SECONDS 18)
add_e2e_suite(Recorder SECONDS 15)
# Wine 10 sessions have no sound device (docs/wine10.md), so nothing can be heard there.
add_e2e_suite(Listening SECONDS 58 NOT_IN 10)
add_e2e_suite(SoakListening SECONDS 44 --trace gdi LABELS soak NOT_IN 10)
add_e2e_suite(SoakSending SECONDS 162 LABELS soak)
add_e2e_suite(SoakPopups SECONDS 94 --trace gdi LABELS soak)
