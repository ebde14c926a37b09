# End-to-end tests: a Win32 driver, built here, runs the 64-bit programs under wine64 on a private
# Xvfb display and a private Wine prefix that the wine_session fixture sets up and takes down.
add_executable(tapwell-e2e
    tests/e2e/check.cpp
    tests/e2e/timeout_hook.cpp
    tests/e2e/bench.cpp
    tests/e2e/main_window_test.cpp
    tests/e2e/sending_test.cpp
    tests/e2e/click_sound_test.cpp
    tests/e2e/shutdown_test.cpp
    tests/e2e/tips_panel_test.cpp
    tests/e2e/exit_popup_test.cpp
    tests/e2e/startup_test.cpp
    tests/e2e/soak_support.cpp
    tests/e2e/soak_sending_test.cpp)
target_compile_definitions(tapwell-e2e PRIVATE UNICODE _UNICODE)
target_link_options(tapwell-e2e PRIVATE -static)
target_link_libraries(tapwell-e2e PRIVATE gdi32 user32)
add_dependencies(tapwell-e2e tapwell tapwell-msg refused-start refuse-main-window)

set(WINE_SESSION ${CMAKE_SOURCE_DIR}/tests/e2e/wine-session.sh)
add_test(NAME e2e.setup COMMAND ${WINE_SESSION} start ${CMAKE_BINARY_DIR})
add_test(NAME e2e.cleanup COMMAND ${WINE_SESSION} stop ${CMAKE_BINARY_DIR})
set_tests_properties(e2e.setup PROPERTIES FIXTURES_SETUP wine_session)
set_tests_properties(e2e.cleanup PROPERTIES FIXTURES_CLEANUP wine_session)

# One ctest entry per suite; they share one display and one keyboard, so they run one at a time.
function(add_e2e_suite suite)
    add_test(NAME e2e.${suite}
             COMMAND ${WINE_SESSION} run ${CMAKE_BINARY_DIR} ${ARGN}
                     $<TARGET_FILE:tapwell-e2e> ${suite})
    set_tests_properties(e2e.${suite} PROPERTIES
        FIXTURES_REQUIRED wine_session RESOURCE_LOCK wine_display TIMEOUT 600)
endfunction()

add_e2e_suite(StartUp)
add_e2e_suite(MainWindowTest)
add_e2e_suite(Sending)
add_e2e_suite(ClickSound --trace mci)
add_e2e_suite(Shutdown)
add_e2e_suite(TipsPanel --trace gdi)
add_e2e_suite(ExitPopup --trace mci)
add_e2e_suite(RoundButton --trace mci)
add_e2e_suite(PopupGdi --trace gdi)
add_e2e_suite(SoakSending)
set_tests_properties(e2e.SoakSending PROPERTIES LABELS soak)

# Benchmarks print figures and assert nothing; tools/bench runs them.
add_executable(tapwell-bench bench/tapwell_bench.cpp tests/e2e/bench.cpp)
target_include_directories(tapwell-bench PRIVATE tests/e2e)
target_compile_definitions(tapwell-bench PRIVATE UNICODE _UNICODE PSAPI_VERSION=2)
target_link_options(tapwell-bench PRIVATE -static)
target_link_libraries(tapwell-bench PRIVATE gdi32 user32)
add_dependencies(tapwell-bench tapwell tapwell-msg)
