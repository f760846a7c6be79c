# The Windows zip, dist/vantor-VERSION-windows-x86_64.zip (`make windows`): the stripped
# program, the Windows player's README and the licence as Windows text, and the example
# roster and object files. The examples come from the host's make-samples (VANTOR_HOST_MAKE_SAMPLES, a
# Linux build's): the generator writes the same bytes everywhere, and no Wine is needed.
set(VANTOR_HOST_MAKE_SAMPLES "" CACHE FILEPATH "make-samples of a Linux build, for the zip's examples")
set(VANTOR_DIST_DIR ${PROJECT_SOURCE_DIR}/dist CACHE PATH "Where the zip goes")
if(VANTOR_HOST_MAKE_SAMPLES)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(zip ${VANTOR_DIST_DIR}/vantor-${PROJECT_VERSION}-windows-x86_64.zip)
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:vantor> -DSTRIP=${CMAKE_STRIP}
            -DMAKE_SAMPLES=${VANTOR_HOST_MAKE_SAMPLES} -DSOURCE=${PROJECT_SOURCE_DIR}
            -DPYTHON=${Python3_EXECUTABLE} -DVERSION=${PROJECT_VERSION}
            -DSTAGE=${CMAKE_BINARY_DIR}/zip-stage -DZIP=${zip}
            -P ${PROJECT_SOURCE_DIR}/cmake/windows_zip.cmake
    DEPENDS vantor ${VANTOR_HOST_MAKE_SAMPLES} ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/src/platform/windows/README.txt
            ${PROJECT_SOURCE_DIR}/cmake/windows_zip.cmake
            ${PROJECT_SOURCE_DIR}/cmake/deterministic_zip.py
    VERBATIM)
  add_custom_target(windows_zip DEPENDS ${zip})
endif()
