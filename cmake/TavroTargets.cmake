# Helpers that keep every folder's CMakeLists to a few lines.

# tavro_library(<name> [DEPS <targets>...] [EXCLUDE <subfolders>...])
# One static library from every .cpp/.c below the calling folder, less the
# EXCLUDE subfolders (libraries of their own).
function(tavro_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# tavro_test(<name> DEPS <targets>... [ENGINE_MAIN | OWN_MAIN] [EXCLUDE <subfolders>...])
# One GoogleTest executable from every .cpp below the calling folder, less the
# EXCLUDE subfolders. ENGINE_MAIN takes the one engine test main
# (tests/support/TestMain.cpp: the engine starts as the player starts it, with
# the libraries the program names through TAVRO_TEST_ENGINE_LIBRARIES); with
# OWN_MAIN the folder supplies main(); otherwise GoogleTest's main runs.
function(tavro_test name)
  cmake_parse_arguments(ARG "OWN_MAIN;ENGINE_MAIN" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  add_executable(${name} ${sources})
  if(ARG_ENGINE_MAIN)
    set(gtest_main_lib tavro_test_main)
  elseif(ARG_OWN_MAIN)
    set(gtest_main_lib "")
  else()
    set(gtest_main_lib GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${gtest_main_lib} GTest::gtest GTest::gmock Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# Adds AddressSanitizer to a target in the Sanitize build. Only executables take
# it: a library built with it would ask every program that links it (tools, the
# player, the managed runtime's tests) for the sanitizer's runtime.
function(tavro_enable_asan target)
  if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
    target_compile_options(${target} PRIVATE -fsanitize=address)
    target_link_options(${target} PRIVATE -fsanitize=address)
  endif()
endfunction()
