# The floors of the benchmark, for both architectures: built with the programs' own flags, so
# that tools/bench can set the programs' figures against them. Never shipped, and built only on
# request (tools/bench asks for them).
add_executable(tapwell-floor WIN32 EXCLUDE_FROM_ALL bench/floor.cpp)
target_compile_definitions(tapwell-floor PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_compile_options(tapwell-floor PRIVATE -fno-exceptions -fno-rtti)
target_link_options(tapwell-floor PRIVATE -static-libgcc -static-libstdc++ -s)
target_link_libraries(tapwell-floor PRIVATE gdi32 user32 kernel32)
