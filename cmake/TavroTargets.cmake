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
  # The library's place in the layer map: its whole folder, less the EXCLUDE ones.
  set_target_properties(${name} PROPERTIES TAVRO_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# tavro_write_layer_map(<file> <folders>...)
# Writes what scripts/check-layers judges includes by, from the targets the
# folders' CMakeLists made, once they have all been made:
#   library <target> <type> <folder>   the folder of its sources
#   links <target> <targets>...        what the target itself compiles against
#   passes <target> <targets>...       what it hands on to its dependents
# A target of tavro_library has its own folder; any other the folder that holds
# all of its sources.
function(tavro_write_layer_map file)
  set(lines "")
  foreach(dir ${ARGN})
    get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR}/${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      get_target_property(folder ${target} TAVRO_FOLDER)
      if(NOT folder)
        set(folder "")
        get_target_property(source_dir ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        foreach(source ${sources})
          cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
          cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${source} NORMALIZE generated)
          cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${source} NORMALIZE inside)
          if(generated OR NOT inside)
            continue()
          endif()
          cmake_path(GET source PARENT_PATH parent)
          if(folder STREQUAL "")
            set(folder ${parent})
          endif()
          cmake_path(IS_PREFIX folder ${parent} NORMALIZE holds)
          while(NOT holds)
            cmake_path(GET folder PARENT_PATH folder)
            cmake_path(IS_PREFIX folder ${parent} NORMALIZE holds)
          endwhile()
        endforeach()
        if(folder STREQUAL "")
          continue()
        endif()
      endif()
      file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${folder})
      get_target_property(links ${target} LINK_LIBRARIES)
      get_target_property(passes ${target} INTERFACE_LINK_LIBRARIES)
      list(FILTER links EXCLUDE REGEX "-NOTFOUND$")
      # A static library's private links reach only its dependents' link lines.
      list(FILTER passes EXCLUDE REGEX "-NOTFOUND$|^\\$<LINK_ONLY:")
      list(JOIN links " " links)
      list(JOIN passes " " passes)
      string(APPEND lines "library ${target} ${type} ${folder}\nlinks ${target} ${links}\npasses ${target} ${passes}\n")
    endforeach()
  endforeach()
  file(WRITE ${file} "${lines}")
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
