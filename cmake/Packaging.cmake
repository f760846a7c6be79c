# What `cmake --install` puts where, and the Debian package `make deb` builds from the
# same rules with CPack.
include(GNUInstallDirs)

# The sample roster and object files, written by the project's own generator, for an
# installed user to try the editor on a copy.
set(VANTOR_EXAMPLE_FILES ROSTER.CHR WEAPONS.ITM ARMOUR.ITM)
set(examples_dir ${CMAKE_BINARY_DIR}/examples)
list(TRANSFORM VANTOR_EXAMPLE_FILES PREPEND ${examples_dir}/ OUTPUT_VARIABLE example_paths)
add_custom_command(OUTPUT ${example_paths}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${examples_dir}
                   COMMAND make-samples ${examples_dir}
                   DEPENDS make-samples
                   COMMENT "Writing the example roster and object files")

# Debian wants the manual page and the changelog compressed, without a name or time
# stamp inside, so that two builds give the same bytes.
set(manual_gz ${CMAKE_BINARY_DIR}/vantor.1.gz)
set(changelog_gz ${CMAKE_BINARY_DIR}/changelog.gz)
set(readme_gz ${CMAKE_BINARY_DIR}/README.md.gz)
foreach(pair "docs/vantor.1|${manual_gz}" "docs/changelog|${changelog_gz}" "README.md|${readme_gz}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 compressed)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/${source} > ${compressed}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
endforeach()
add_custom_target(vantor_install_data ALL DEPENDS ${example_paths} ${manual_gz} ${changelog_gz}
                                                  ${readme_gz})

# The installed program carries no debug information (the build tree keeps it).
option(VANTOR_INSTALL_STRIP "Strip the installed program" ON)
if(VANTOR_INSTALL_STRIP)
  install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()
install(TARGETS vantor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A plain strip keeps the compiler's version notes, which nobody running the program needs;
# these go as well, as Debian's own packaging tools take them out.
if(VANTOR_INSTALL_STRIP AND CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(
        COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vantor\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()
install(FILES ${manual_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${example_paths} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${changelog_gz} ${readme_gz} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME copyright)

set(VANTOR_DEB_MAINTAINER "the vantor developers <vantor@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantor)
set(CPACK_PACKAGE_VENDOR "the vantor developers")
set(CPACK_PACKAGE_CONTACT "${VANTOR_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "character roster editor for Bard's Tale Construction Set")
set(CPACK_PACKAGE_DESCRIPTION
    "vantor is a full-screen, keyboard-driven terminal editor for the character
roster file of the game Bard's Tale Construction Set. It pages through the
characters and changes their names, races, classes, levels, experience, hit
and spell points, ability scores, gold, spell levels and objects, and writes
the roster back only when asked to.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vantor)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Directories 0755 and files 0644 whatever the umask of the one who builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/;/build.*/;/scratch/")
include(CPack)
