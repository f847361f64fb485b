# quellin_pages(<module>[/<sub>] [ONE src...] [TWO src...] [THREE src...])
# Adds a module's (or a module sub-folder's) page sources to the page
# libraries QuellinSystemOne, -Two and -Three. Each list holds a page table
# that defines lumora::<module>[::<sub>]::registerSystem<One|Two|Three>
# (PageRegistry&).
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
