# zkx_check_include_order(<library>...)
# The libraries are listed lowest first. At configure time each library may link only
# libraries before it in the list; at build time, before a library compiles, every
# `#include "..."` of the files in its folder must name a header of the library itself or of
# one it links (directly or through others), never one of a library above it or of tests/,
# tools/ or bench/ (cmake/CheckIncludeOrder.cmake reports the file, the line and the libraries
# it may use).
function(zkx_check_include_order)
  set(order ${ARGN})
  get_property(registered GLOBAL PROPERTY ZKX_LIBRARIES)
  foreach(name IN LISTS registered)
    if(NOT name IN_LIST order)
      message(FATAL_ERROR "The library ${name} has no place in the library order of CMakeLists.txt")
    endif()
  endforeach()

  # Every library's folder, as "folder=library" entries.
  set(folders "")
  foreach(name IN LISTS order)
    get_property(folder GLOBAL PROPERTY ZKX_FOLDER_${name})
    if(NOT folder)
      message(FATAL_ERROR "The library ${name} of the library order has no folder")
    endif()
    list(APPEND folders "${folder}=${name}")
  endforeach()
  # The folders of libraries this build leaves out (a test library) belong to none, so that their
  # files are not taken for those of the library around them.
  get_property(unowned GLOBAL PROPERTY ZKX_UNOWNED_FOLDERS)
  foreach(folder IN LISTS unowned)
    list(APPEND folders "${folder}=")
  endforeach()

  set(below "")
  foreach(name IN LISTS order)
    # What it links, directly and through the libraries it links.
    set(reachable "")
    set(pending ${name})
    while(pending)
      list(POP_FRONT pending current)
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
      foreach(link IN LISTS links)
        if(link IN_LIST order AND NOT link IN_LIST reachable)
          if(current STREQUAL name AND NOT link IN_LIST below)
            message(FATAL_ERROR "${name} links ${link}, which stands above it in the library order")
          endif()
          list(APPEND reachable ${link})
          list(APPEND pending ${link})
        endif()
      endforeach()
    endwhile()
    list(APPEND below ${name})

    get_property(folder GLOBAL PROPERTY ZKX_FOLDER_${name})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    set(stamp ${CMAKE_BINARY_DIR}/include-order/${name}.stamp)
    list(JOIN folders "|" folder_list)
    list(JOIN reachable "|" allowed_list)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DLIBRARY=${name} -DFOLDERS=${folder_list}
              -DALLOWED=${allowed_list} -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludeOrder.cmake
      DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludeOrder.cmake
      COMMENT "Checking the include order of ${name}"
      VERBATIM)
    add_custom_target(${name}_include_order ALL DEPENDS ${stamp})
    get_target_property(type ${name} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(${name} ${name}_include_order)
    endif()
  endforeach()
endfunction()
