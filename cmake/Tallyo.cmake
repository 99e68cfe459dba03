# Shared build helpers: one library per src/ folder, one test program per tests/ folder.

# One precompiled header of standard and JSON headers, shared by every library.
set(TALLYO_PCH_HEADERS <string> <vector> <map> <unordered_map> <memory> <functional> <optional>
    <algorithm> <chrono> <mutex> <filesystem> <cstdint> <utility> <nlohmann/json.hpp>)
file(WRITE ${CMAKE_BINARY_DIR}/tallyo_pch.cpp "// precompiled header carrier\n")
add_library(tallyo_pch STATIC ${CMAKE_BINARY_DIR}/tallyo_pch.cpp)
target_link_libraries(tallyo_pch PUBLIC nlohmann_json::nlohmann_json Threads::Threads)
target_precompile_headers(tallyo_pch PRIVATE ${TALLYO_PCH_HEADERS})

# tallyo_library(NAME DIR [DEPS ...] [PKG ...])
# Every .cpp under DIR (recursively) builds the static library tallyo_NAME; src/ is the include root.
function(tallyo_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PKG;LIBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(tallyo_${name} STATIC ${srcs})
  target_include_directories(tallyo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tallyo_${name} PUBLIC nlohmann_json::nlohmann_json Threads::Threads)
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(tallyo_${name} PUBLIC tallyo_${dep})
  endforeach()
  foreach(pkg IN LISTS ARG_PKG)
    string(MAKE_C_IDENTIFIER ${pkg} id)
    if(NOT TARGET PkgConfig::PC_${id})
      pkg_check_modules(PC_${id} REQUIRED IMPORTED_TARGET GLOBAL ${pkg})
    endif()
    target_link_libraries(tallyo_${name} PUBLIC PkgConfig::PC_${id})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(tallyo_${name} PUBLIC ${ARG_LIBS})
  endif()
  target_precompile_headers(tallyo_${name} REUSE_FROM tallyo_pch)
endfunction()

# tallyo_tests(NAME DEPS ... [LAUNCHER COMMAND...]): tests/<NAME>/*Test.cpp → tests_<NAME>, each
# test run in its own process (own app home, fresh application state), through LAUNCHER when given.
function(tallyo_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;LAUNCHER" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(tests_${name} ${srcs})
  target_link_libraries(tests_${name} PRIVATE tallyo_testsupport GTest::gtest GTest::gmock)
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(tests_${name} PRIVATE tallyo_${dep})
  endforeach()
  target_precompile_headers(tests_${name} PRIVATE ${TALLYO_PCH_HEADERS} <gtest/gtest.h>)
  if(ARG_LAUNCHER)
    # gtest_discover_tests runs the listing and every test through the target's emulator.
    set_target_properties(tests_${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
  endif()
  # Listing the tests takes seconds on a busy machine, or under a sanitizer.
  gtest_discover_tests(tests_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TALLYO_RESOURCES=${PROJECT_SOURCE_DIR}/resources;TALLYO_FIXTURES=${PROJECT_SOURCE_DIR}/fixtures"
               TIMEOUT 120)
endfunction()
