# The web build's libraries: the prefix that scripts/web-libs builds from Debian's source packages
# (built on the first configure and kept in a cache outside the clone). They get the target names
# the desktop's pkg-config and package files give, so the rest of the build is the same for both.
set(VANDOR_WEB_LIBS "" CACHE PATH "Prefix of the web libraries (empty: scripts/web-libs builds or finds them)")
set(web_libs ${VANDOR_WEB_LIBS})
if(NOT web_libs)
  # Asked at every configure, so that new versions of the sources get their own build.
  message(STATUS "Web libraries: scripts/web-libs (the first build takes a few minutes)")
  execute_process(COMMAND ${VANDOR_ROOT}/scripts/web-libs
                  OUTPUT_VARIABLE libs_out RESULT_VARIABLE libs_rc)
  if(NOT libs_rc EQUAL 0)
    message(FATAL_ERROR "scripts/web-libs failed")
  endif()
  string(STRIP "${libs_out}" libs_out)
  string(REGEX REPLACE ".*\n" "" web_libs "${libs_out}")
endif()
if(NOT EXISTS ${web_libs}/.complete)
  message(FATAL_ERROR "No finished web libraries at ${web_libs}; run scripts/web-libs")
endif()
message(STATUS "Web libraries: ${web_libs}")
list(APPEND CMAKE_FIND_ROOT_PATH ${web_libs})
list(APPEND CMAKE_PREFIX_PATH ${web_libs})

function(vandor_web_library target)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES;DEPS;LINK_OPTIONS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(paths "")
  foreach(lib ${L_LIBS})
    list(APPEND paths ${web_libs}/lib/lib${lib}.a)
  endforeach()
  set(includes "")
  foreach(dir ${L_INCLUDES})
    list(APPEND includes ${web_libs}/${dir})
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${paths};${L_DEPS}"
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_LINK_OPTIONS "${L_LINK_OPTIONS}")
endfunction()

vandor_web_library(PkgConfig::SDL2 LIBS SDL2 INCLUDES include include/SDL2)
vandor_web_library(PkgConfig::SDL2_IMAGE LIBS SDL2_image DEPS PkgConfig::SDL2)
vandor_web_library(PkgConfig::FREETYPE LIBS freetype INCLUDES include/freetype2)
vandor_web_library(PkgConfig::HARFBUZZ LIBS harfbuzz INCLUDES include/harfbuzz DEPS PkgConfig::FREETYPE)
vandor_web_library(PkgConfig::SDL2_TTF LIBS SDL2_ttf DEPS PkgConfig::SDL2 PkgConfig::HARFBUZZ PkgConfig::FREETYPE)
vandor_web_library(PkgConfig::SDL2_MIXER LIBS SDL2_mixer DEPS PkgConfig::SDL2)
vandor_web_library(PkgConfig::PHYSFS LIBS physfs INCLUDES include)
vandor_web_library(nlohmann_json::nlohmann_json INCLUDES include)
vandor_web_library(fmt::fmt LIBS fmt INCLUDES include)
vandor_web_library(PkgConfig::UTF8PROC LIBS utf8proc INCLUDES include)

# A program for the page: vandor.js and vandor.wasm in build-web/web/, beside the hosting page
# and the content package (web/CMakeLists.txt). The browser sides of the engine that need script
# of their own keep it beside them as "x_web.js"; each becomes a --pre-js of the program.
function(vandor_web_program target)
  cmake_parse_arguments(P "" "OUTPUT_DIRECTORY" "" ${ARGN})
  if(NOT P_OUTPUT_DIRECTORY)
    set(P_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/web)
  endif()
  file(GLOB_RECURSE pre_js CONFIGURE_DEPENDS ${VANDOR_ROOT}/engine/*_web.js ${VANDOR_ROOT}/client/*_web.js)
  set(options
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    # Script functions that SDL's audio calls from its own script (Emscripten's SDL port would add
    # them): starting the page's audio at the first click or key, as browsers require.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${VANDOR_ROOT}/cmake/web_library_functions.json)
  foreach(js ${pre_js})
    list(APPEND options "SHELL:--pre-js ${js}")
  endforeach()
  target_link_options(${target} PRIVATE ${options})
  set_target_properties(${target} PROPERTIES
    SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY}
    LINK_DEPENDS "${pre_js}")
endfunction()
