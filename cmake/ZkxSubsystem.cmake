# zkx_subsystem(<name> [DEPS <targets>...] [EXCLUDE <sub-folders or file patterns>...])
# One static library per subsystem folder, made of every .cpp below it except
# those in the EXCLUDE sub-folders and those matching an EXCLUDE pattern ending
# in .cpp (libraries of their own). A folder
# with no sources yet is an interface library so that dependants still link.
# Headers are included by their path from the repository root
# ("platform/runloop/RunLoop.h", "ZKXPlayer/Url.h").
function(zkx_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder IN LISTS ARG_EXCLUDE)
    if(folder MATCHES "\\.cpp$")
      file(GLOB excluded CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    else()
      file(GLOB_RECURSE excluded CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    endif()
    if(excluded)
      list(REMOVE_ITEM sources ${excluded})
    endif()
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  zkx_library_folder(${name})
endfunction()

# zkx_library_folder(<name>)
# Names the current source folder as the home of library <name> for the include-order check
# (cmake/IncludeOrder.cmake): every header below it, but in the folders of other libraries,
# belongs to <name>.
function(zkx_library_folder name)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY ZKX_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY ZKX_FOLDER_${name} ${folder})
endfunction()

# zkx_test(<folder> [LABEL <label>] [DEPS <targets>...] [LAUNCHER <command>...])
# One GoogleTest executable per tests/ folder, made of every .cpp in it; each
# test case becomes its own ctest entry, labelled with the folder's name or
# LABEL. (One label only: the discovered tests' properties cannot carry a list.)
# A LAUNCHER command runs the executable, for listing and for each test case
# (for example inside a D-Bus session of its own).
function(zkx_test folder)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS;LAUNCHER" ${ARGN})
  set(label ${folder})
  if(ARG_LABEL)
    set(label ${ARG_LABEL})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target "${folder}_tests")
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} zkx_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  zkx_test_precompiled_headers(${target})
  if(ARG_LAUNCHER)
    # gtest_discover_tests runs the tests through the target's emulator.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
  endif()
  # ZKX_CHECK_SNAPSHOTS: every look at a view tree is checked for views that changed what they draw
  # without marking themselves (platform/web/Snapshotter.h).
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600 LABELS ${label}
               ENVIRONMENT "ZKX_RESOURCES_DIR=${ZKX_RESOURCES_DIR};ZKX_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZKX_CHECK_SNAPSHOTS=1")
endfunction()

# zkx_test_precompiled_headers(<target>)
# The outside headers that nearly every test file includes, compiled once per test executable: they
# are most of a test file's compile time, and each sanitizer stage builds every test again.
function(zkx_test_precompiled_headers target)
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
    <algorithm> <chrono> <filesystem> <fstream> <functional> <memory> <optional> <string> <vector>)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # ccache caches GCC's compiles through a precompiled header only with this flag (and its
    # "pch_defines,time_macros" sloppiness); the compiler itself is unchanged by it.
    target_compile_options(${target} PRIVATE -fpch-preprocess)
    # Through a precompiled header GCC 12 no longer leaves aside the false warnings on the
    # std::string code it inlined itself (GCC bug 105651, -Wrestrict in CMakeLists.txt).
    if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
    endif()
  endif()
endfunction()
