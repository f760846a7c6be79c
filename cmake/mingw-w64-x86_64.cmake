# Cross-building vantor.exe for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, which std::thread and friends need):
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake
# The tests, where built, run under Wine (scripts/wine_tests.sh keeps one Wine server for
# the whole run).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# Every program self-contained: without libstdc++ and libgcc's DLLs beside it a program
# does not start at all (under Wine: status 53 and not a word).
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(VANTOR_PLATFORM windows CACHE STRING "")
# nlohmann-json is headers alone: the host's copy serves, seen through a folder that holds
# nothing else, so that no other host header can stand in for a Windows one.
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw CACHE PATH "")
