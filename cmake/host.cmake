# Host build: the engine against its recording fake, and the pure helpers.
find_package(GTest REQUIRED)
include(GoogleTest)

# GoogleTest's results, for the summary of what failed (tests/e2e/runner.py): tools/test has every
# GoogleTest program write them into HOST_RESULTS, each run a file that GoogleTest names; an entry
# that runs a whole program names its own, HOST_RESULTS/<entry>.json, as its tests are those of
# other entries too.
set(HOST_RESULTS ${CMAKE_BINARY_DIR}/results)

set(UNIT_TEST_SOURCES
    tests/engine/fake_platform.cpp
    tests/engine/engine_test.cpp
    tests/engine/layout_test.cpp
    tests/engine/popup_geometry_test.cpp
    app/layout.cpp
    confirm/popup_geometry.cpp)
add_executable(engine_tests ${UNIT_TEST_SOURCES})
target_include_directories(engine_tests PRIVATE tests/engine app confirm)
target_link_libraries(engine_tests PRIVATE engine GTest::gtest_main)
gtest_discover_tests(engine_tests TEST_PREFIX host.)

# The same tests with the engine compiled in, under AddressSanitizer and UndefinedBehaviorSanitizer.
add_executable(engine_tests_asan_ubsan ${ENGINE_SOURCES} ${UNIT_TEST_SOURCES})
target_include_directories(engine_tests_asan_ubsan PRIVATE engine tests/engine app confirm)
target_compile_options(engine_tests_asan_ubsan PRIVATE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1 -g)
target_link_options(engine_tests_asan_ubsan PRIVATE -fsanitize=address,undefined)
target_link_libraries(engine_tests_asan_ubsan PRIVATE GTest::gtest_main)
add_test(NAME host.engine_under_asan_ubsan COMMAND engine_tests_asan_ubsan)
set_tests_properties(host.engine_under_asan_ubsan PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;GTEST_OUTPUT=json:${HOST_RESULTS}/host.engine_under_asan_ubsan.json")

# The workers as real threads against a thread-safe fake, under ThreadSanitizer.
add_executable(engine_threads_test
    ${ENGINE_SOURCES}
    tests/engine/threaded_platform.cpp
    tests/engine/threads_test.cpp)
target_include_directories(engine_threads_test PRIVATE engine tests/engine)
target_compile_options(engine_threads_test PRIVATE -fsanitize=thread -O1 -g)
target_link_options(engine_threads_test PRIVATE -fsanitize=thread)
target_link_libraries(engine_threads_test PRIVATE GTest::gtest_main)
add_test(NAME host.engine_threads_under_tsan COMMAND engine_threads_test)
set_tests_properties(host.engine_threads_under_tsan PROPERTIES
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1;GTEST_OUTPUT=json:${HOST_RESULTS}/host.engine_threads_under_tsan.json")

# The end-to-end driver's click matcher, on made-up recordings: portable, so it is tested here.
add_executable(click_matching_tests tests/e2e/driver/click_matching.cpp tests/e2e/driver/click_matching_test.cpp)
target_link_libraries(click_matching_tests PRIVATE GTest::gtest_main)
gtest_discover_tests(click_matching_tests TEST_PREFIX host.)

# The reader of the recorder's log and the checks held against it, on made-up logs: they need
# nothing of Windows, so a fault in them fails here in seconds rather than after a Wine run.
add_executable(recorded_checks_tests
    tests/e2e/driver/recorder_log.cpp
    tests/e2e/driver/recorded_threads.cpp
    tests/e2e/driver/recorded_words.cpp
    tests/e2e/driver/recorded_workers.cpp
    tests/e2e/driver/recorded_clicks.cpp
    tests/e2e/driver/recorded_gdi.cpp
    tests/e2e/driver/recorded_forbidden.cpp
    tests/e2e/driver/recorded_checks_test.cpp)
target_compile_options(recorded_checks_tests PRIVATE -Wall -Wextra)
target_link_libraries(recorded_checks_tests PRIVATE GTest::gtest_main)
gtest_discover_tests(recorded_checks_tests TEST_PREFIX host.)

# Its rule of whole lines, which the suites hold what was typed and received to.
add_executable(lines_tests tests/e2e/driver/lines.cpp tests/e2e/driver/lines_test.cpp)
target_link_libraries(lines_tests PRIVATE GTest::gtest_main)
gtest_discover_tests(lines_tests TEST_PREFIX host.)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
    add_test(NAME host.static_checker_selftest
             COMMAND Python3::Interpreter -m unittest discover -s ${CMAKE_SOURCE_DIR}/tests/static -p "test_*.py")
    # The rules of the end-to-end runs' bookkeeping, on made-up runs.
    add_test(NAME host.runner
             COMMAND Python3::Interpreter -m unittest discover -s ${CMAKE_SOURCE_DIR}/tests/e2e -p "test_runner.py")
endif()
