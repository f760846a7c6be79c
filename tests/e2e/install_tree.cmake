# Installs the build into a fresh prefix and checks that exactly the program, its
# manual page, the README, the examples, the changelog and the copyright file arrive, that the program is
# stripped, compiler notes too, and that the installed program runs on the installed examples.
# Run with -DBUILD_DIR=... -DPREFIX=... -DREADELF=... -P install_tree.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
set(expected bin/vantor share/doc/vantor/README.md.gz share/doc/vantor/changelog.gz
             share/doc/vantor/copyright
             share/doc/vantor/examples/ARMOUR.ITM
             share/doc/vantor/examples/ROSTER.CHR share/doc/vantor/examples/WEAPONS.ITM
             share/man/man1/vantor.1.gz)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed files: '${installed}', expected '${expected}'")
endif()

# No symbol table, no debug information and no compiler version notes left in the program.
execute_process(COMMAND "${READELF}" --section-headers --wide "${PREFIX}/bin/vantor"
                OUTPUT_VARIABLE sections RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT sections MATCHES "\\.text")
  message(FATAL_ERROR "readelf could not read the installed vantor: ${status}")
endif()
if(sections MATCHES "\\.symtab|\\.debug_|\\.comment")
  message(FATAL_ERROR "the installed vantor is not stripped:\n${sections}")
endif()

execute_process(COMMAND "${PREFIX}/bin/vantor" --version OUTPUT_VARIABLE version
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version STREQUAL "Vantor Character Editor\nVersion 1.0\n")
  message(FATAL_ERROR "installed vantor --version gave ${status}: '${version}'")
endif()

# The examples are a roster the program reads, with the characters the samples hold.
execute_process(COMMAND "${PREFIX}/bin/vantor" --list
                        "${PREFIX}/share/doc/vantor/examples/ROSTER.CHR"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT listing MATCHES "\n +1  Aldric +Human +Warrior")
  message(FATAL_ERROR "vantor --list on the installed example gave ${status}: '${listing}'")
endif()
foreach(objects WEAPONS.ITM ARMOUR.ITM)
  file(SIZE "${PREFIX}/share/doc/vantor/examples/${objects}" size)
  math(EXPR partial "${size} % 94")
  if(size EQUAL 0 OR NOT partial EQUAL 0)
    message(FATAL_ERROR "${objects} is ${size} bytes, not whole 94-byte records")
  endif()
endforeach()

# Compressed at the highest level with neither a file name nor a time stamp inside.
set(page_gz "${PREFIX}/share/man/man1/vantor.1.gz")
foreach(compressed "${page_gz}" "${PREFIX}/share/doc/vantor/changelog.gz")
  file(READ "${compressed}" header HEX LIMIT 9)
  if(NOT header STREQUAL "1f8b08000000000002")
    message(FATAL_ERROR "${compressed} does not start as gzip -9n writes: ${header}")
  endif()
endforeach()
execute_process(COMMAND gzip -dc "${page_gz}" OUTPUT_VARIABLE page RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip -dc vantor.1.gz failed: ${status}")
endif()
foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS" "SEE ALSO")
  if(NOT page MATCHES "\n\\.SH ${section}\n")
    message(FATAL_ERROR "the manual page has no ${section} section")
  endif()
endforeach()

file(READ "${PREFIX}/share/doc/vantor/copyright" copyright)
if(NOT copyright MATCHES "^MIT License\n")
  message(FATAL_ERROR "the copyright file is not the licence")
endif()
file(REMOVE_RECURSE "${PREFIX}")
