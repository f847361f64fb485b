# quellin_pages(<module> [ONE src...] [TWO src...] [THREE src...])
# Adds a module's page sources to the page libraries QuellinSystemOne, -Two
# and -Three. Each list holds the module's pages_<one|two|three>.cpp, which
# defines lumora::<module>::registerSystem<One|Two|Three>(PageRegistry&).
function(quellin_pages module)
  cmake_parse_arguments(P "" "" "ONE;TWO;THREE" ${ARGN})
  foreach(lib ONE TWO THREE)
    if(P_${lib})
      list(TRANSFORM P_${lib} PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
      set_property(GLOBAL APPEND PROPERTY QUELLIN_${lib}_SOURCES ${P_${lib}})
      set_property(GLOBAL APPEND PROPERTY QUELLIN_${lib}_MODULES ${module})
    endif()
  endforeach()
endfunction()
