cmake_policy(VERSION 3.25)
# Stages and zips the Windows package (cmake/WindowsPackage.cmake): vantor.exe and the
# player's README.txt at the top, the licence, the examples in their folder. The same tree
# gives the same zip: the program stripped without a time stamp, the zip's times from
# SOURCE_DATE_EPOCH (cmake/deterministic_zip.py).
file(REMOVE_RECURSE ${STAGE})
set(top ${STAGE}/vantor)
file(MAKE_DIRECTORY ${top}/examples)
# strip stamps the time of the strip into the PE header unless SOURCE_DATE_EPOCH names
# one; 0 is what the link wrote (no time at all).
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
                        ${STRIP} --strip-all -o ${top}/vantor.exe ${EXE}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${MAKE_SAMPLES} ${top}/examples COMMAND_ERROR_IS_FATAL ANY)
# Text files with Windows line ends, so that Notepad of any age shows them as lines.
foreach(pair "src/platform/windows/README.txt|README.txt" "LICENSE|LICENSE.txt")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(READ ${SOURCE}/${from} text)
  string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${top}/${to} "${text}")
endforeach()
get_filename_component(dir ${ZIP} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${PYTHON} ${SOURCE}/cmake/deterministic_zip.py ${top} ${ZIP}
                COMMAND_ERROR_IS_FATAL ANY)
