# The platform sides of a source list. "x_web.cpp" is the browser's side: the web build takes it
# in place of "x.cpp" (when there is one) and the desktop build leaves it out. "x_desktop.cpp" is
# the desktop's side of something whose browser side is an "x_web.cpp": only the desktop build
# takes it. Everything else is in both builds.
function(vandor_platform_sources out)
  set(result "")
  foreach(src ${ARGN})
    if(src MATCHES "_web\\.cpp$")
      if(EMSCRIPTEN)
        list(APPEND result ${src})
      endif()
    elseif(src MATCHES "_desktop\\.cpp$")
      if(NOT EMSCRIPTEN)
        list(APPEND result ${src})
      endif()
    else()
      string(REGEX REPLACE "\\.cpp$" "_web.cpp" twin "${src}")
      if(NOT (EMSCRIPTEN AND EXISTS "${twin}"))
        list(APPEND result ${src})
      endif()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
