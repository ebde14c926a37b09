# The two programs, their resources, and (64-bit only) the end-to-end tests under Wine.
enable_language(RC)

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(PROGRAM_SOURCES
    app/main.cpp
    app/main_window.cpp
    app/layout.cpp
    app/click_sound.cpp
    app/engine_platform.cpp
    controls/tips_image_panel.cpp
    controls/resource_bitmap.cpp
    controls/round_button.cpp
    confirm/confirm_exit.cpp
    confirm/popup_geometry.cpp
    res/tapwell.rc)

# One set of sources, two label sets: TAPWELL_MSG_LABELS picks the second.
function(add_tapwell_program name)
    add_executable(${name} WIN32 ${PROGRAM_SOURCES})
    target_include_directories(${name} PRIVATE app controls confirm res)
    target_compile_definitions(${name} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN ${ARGN})
    target_compile_options(${name} PRIVATE -fno-exceptions -fno-rtti)
    target_link_options(${name} PRIVATE -static-libgcc -static-libstdc++ -s -Wl,--no-insert-timestamp)
    target_link_libraries(${name} PRIVATE engine winmm gdi32 user32 kernel32)
endfunction()

add_tapwell_program(tapwell)
add_tapwell_program(tapwell-msg TAPWELL_MSG_LABELS)
set_source_files_properties(res/tapwell.rc PROPERTIES OBJECT_DEPENDS
    "${CMAKE_SOURCE_DIR}/res/tapwell.ico;${CMAKE_SOURCE_DIR}/res/portrait.bmp;${CMAKE_SOURCE_DIR}/res/tips.bmp;${CMAKE_SOURCE_DIR}/res/clip.mp3")

# Test fixtures, built for each architecture because a hook library is loaded only into processes
# of its own kind: hooked-start runs the program with a hook library set, the one that makes the
# creation of its main window fail, or the in-process recorder that logs its calls. --kill-at: the
# 32-bit build would export the hooks as RefuseMainWindow@12 and RecorderHook@12, names that
# hooked-start does not ask for.
add_library(refuse-main-window SHARED tests/e2e/fixtures/refuse_main_window.cpp)
set_target_properties(refuse-main-window PROPERTIES PREFIX "")
target_link_options(refuse-main-window PRIVATE -static -Wl,--kill-at)
add_library(recorder SHARED tests/e2e/fixtures/recorder.cpp)
set_target_properties(recorder PROPERTIES PREFIX "")
target_link_options(recorder PRIVATE -static -Wl,--kill-at)
add_executable(hooked-start tests/e2e/fixtures/hooked_start.cpp)
target_compile_definitions(hooked-start PRIVATE UNICODE _UNICODE)
target_link_options(hooked-start PRIVATE -municode -static)
# A bare program showing a popup with the exit popup's region, for Wine's own cost of it.
add_executable(bare-popup WIN32 tests/e2e/fixtures/bare_popup.cpp)
target_compile_definitions(bare-popup PRIVATE UNICODE _UNICODE)
target_link_options(bare-popup PRIVATE -static)
target_link_libraries(bare-popup PRIVATE gdi32 user32)

# The click sound is read from the working directory, so it sits beside the programs.
configure_file(res/button.mp3 ${CMAKE_BINARY_DIR}/button.mp3 COPYONLY)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(PE_ARCH i386)
else()
    set(PE_ARCH amd64)
endif()
add_test(NAME static.pe_${PE_ARCH}
         COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/static/check_pe.py
                 --arch ${PE_ARCH} $<TARGET_FILE:tapwell> $<TARGET_FILE:tapwell-msg>)

include(cmake/bench.cmake)
if(PE_ARCH STREQUAL amd64)
    include(cmake/e2e.cmake OPTIONAL)
else()
    include(cmake/release.cmake)
endif()
