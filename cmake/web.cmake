# Toolchain of the web build: Debian's Emscripten. Configure with
#   cmake -S . -B build-web -G Ninja --toolchain cmake/web.cmake
# (scripts/web-build does it); the libraries come from scripts/web-libs (see CMakeLists.txt).
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE VANDOR_EMSCRIPTEN_ROOT
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT VANDOR_EMSCRIPTEN_ROOT)
  set(VANDOR_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
include(${VANDOR_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# emcc's link step runs Debian's JavaScript tools (acorn) under the node on the path, which
# finds Debian's node modules only through NODE_PATH when it is not Debian's own node.
set(vandor_node_path "/usr/share/nodejs")
if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
  string(APPEND vandor_node_path ":$ENV{NODE_PATH}")
endif()
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${vandor_node_path})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${vandor_node_path})
