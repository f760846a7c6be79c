# The host's nlohmann-json headers for a cross-build (cmake/mingw-w64-x86_64.cmake): only
# the nlohmann folder is put on the include path, through a link in the build tree.
set(nlohmann_json_VERSION 3.11.0)
if(NOT TARGET nlohmann_json::nlohmann_json)
  find_path(VANTOR_HOST_NLOHMANN nlohmann/json.hpp PATHS /usr/include /usr/local/include
            NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  set(dir ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${dir})
  if(NOT EXISTS ${dir}/nlohmann)
    file(CREATE_LINK ${VANTOR_HOST_NLOHMANN}/nlohmann ${dir}/nlohmann SYMBOLIC)
  endif()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${dir})
endif()
set(nlohmann_json_FOUND TRUE)
