# Cross-build of the 64-bit test drivers: the posix thread model, whose std::mutex GoogleTest
# needs. Never used for the programs, which keep the win32 model and link no thread library.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(TAPWELL_MINGW_PREFIX x86_64-w64-mingw32)
set(TAPWELL_MINGW_THREADS -posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
