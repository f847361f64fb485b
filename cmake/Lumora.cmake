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

# quellin_units(<ONE|TWO|THREE> src...)
# Adds units that serve the pages of several sub-folders of a module, and
# hold no page table, to one page library.
function(quellin_units lib)
  set(_sources ${ARGN})
  list(TRANSFORM _sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY QUELLIN_${lib}_SOURCES ${_sources})
endfunction()

# lumora_subfolders()
# Adds every sub-folder of the calling folder (a module or its tests) that
# has a CMakeLists.txt, in name order: a new sub-folder is picked up by
# being there.
function(lumora_subfolders)
  file(GLOB _subs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _subs)
  foreach(sub ${_subs})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
      add_subdirectory(${sub})
    endif()
  endforeach()
endfunction()
