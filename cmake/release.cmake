# The release (32-bit only): tools/release packs a clean build of this preset with this target.
# The version is the project's and appears only in file names and README.txt.
add_custom_target(release
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/pack_release.py
            --version ${PROJECT_VERSION} --out ${CMAKE_SOURCE_DIR}/dist
            $<TARGET_FILE:tapwell> $<TARGET_FILE:tapwell-msg> ${CMAKE_BINARY_DIR}/button.mp3
    DEPENDS tapwell tapwell-msg
    VERBATIM)

# Two releases of the committed sources, built from two clones, must be the same bytes.
add_test(NAME release.reproducible
         COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/release/reproducible.py
                 ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/reproducible)
set_tests_properties(release.reproducible PROPERTIES TIMEOUT 900)
