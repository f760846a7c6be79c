# Stages and zips the Windows package (cmake/WindowsPackage.cmake), with times fixed so
# that two builds of the same tree give the same zip.
file(REMOVE_RECURSE ${STAGE})
set(top ${STAGE}/vantor)
file(MAKE_DIRECTORY ${top}/examples)
execute_process(COMMAND ${STRIP} -o ${top}/vantor.exe ${EXE} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${MAKE_SAMPLES} ${top}/examples COMMAND_ERROR_IS_FATAL ANY)
# Text files with Windows line ends, so that Notepad of any age shows them as lines.
foreach(pair "README.md|README.txt" "docs/WINDOWS.md|WINDOWS.txt" "LICENSE|LICENSE.txt")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(READ ${SOURCE}/${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${top}/${to} "${text}")
endforeach()
file(GLOB_RECURSE staged RELATIVE ${STAGE} ${STAGE}/*)
list(SORT staged)
get_filename_component(dir ${ZIP} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip --mtime=2000-01-01 -- ${staged}
                WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
