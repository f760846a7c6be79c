# Installs the build into a fresh prefix and checks that exactly the program and its
# manual page arrive, and that the installed program runs.
# Run with -DBUILD_DIR=... -DPREFIX=... -P install_tree.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
set(expected "bin/vantor;share/man/man1/vantor.1")
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed files: '${installed}', expected '${expected}'")
endif()

execute_process(COMMAND "${PREFIX}/bin/vantor" --version OUTPUT_VARIABLE version
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version STREQUAL "Vantor Character Editor\nVersion 1.0\n")
  message(FATAL_ERROR "installed vantor --version gave ${status}: '${version}'")
endif()

file(READ "${PREFIX}/share/man/man1/vantor.1" page)
foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS" "SEE ALSO")
  if(NOT page MATCHES "\n\\.SH ${section}\n")
    message(FATAL_ERROR "the manual page has no ${section} section")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
