# Helpers that keep every folder's CMakeLists to a few lines.

# Unity batches: a library compiles its sources TAVRO_UNITY_BATCH at a time and
# a test program TAVRO_TEST_UNITY_BATCH at a time (a target's own
# TAVRO_UNITY_BATCH property sets its size), each batch one translation unit,
# so that the headers they share are read and parsed once a batch rather than
# once a file. CMake's own unity
# build names each source by its absolute path, and a clone in another folder
# would then miss the compiler cache on every batch; these batches name their
# sources from the source root. A source that cannot share a unit (its own
# compile options or definitions, or the SKIP_UNITY_BUILD_INCLUSION property a
# folder sets on it) compiles alone. The batches are written at the end of the
# folder's CMakeLists, once it has set its source properties.
# Writes one batch, the text of the variable named content_var, and lists it
# among the target's written batches (a macro: it appends to the caller's
# `written` and reads its `extension`).
macro(_tavro_unity_emit file content_var)
  _tavro_unity_write(${file} "${${content_var}}")
  list(APPEND written ${file})
  # A class of one source whose members are of another type of that source's
  # anonymous namespace is no fault there, but in the batch the source reads
  # as a header and GCC warns of it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND extension STREQUAL "cpp")
    set_source_files_properties(${file} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
endmacro()

function(_tavro_unity target)
  # A folder whose sources cannot share units at all sets UNITY_BUILD OFF.
  get_property(unity_set TARGET ${target} PROPERTY UNITY_BUILD SET)
  get_target_property(unity ${target} UNITY_BUILD)
  if(unity_set AND NOT unity)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  # Batches are cut from the folder's whole list, and a source that compiles
  # alone (or that the ThreadSanitizer tree leaves out) leaves a gap in its
  # batch rather than moving every later source into another one.
  get_target_property(all ${target} TAVRO_UNITY_SOURCES)
  if(NOT all)
    set(all ${sources})
  else()
    # Sources a folder adds to a program after its own (a fixture of another
    # folder's tests) join the batches after them.
    set(listed "")
    foreach(source ${all})
      get_filename_component(path ${source} ABSOLUTE)
      list(APPEND listed ${path})
    endforeach()
    foreach(source ${sources})
      get_filename_component(path ${source} ABSOLUTE)
      if(NOT path IN_LIST listed)
        list(APPEND all ${path})
      endif()
    endforeach()
  endif()
  set(batchable "")
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE)
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(header ${source} HEADER_FILE_ONLY)
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
    if(NOT (skip OR header OR options OR definitions))
      list(APPEND batchable ${path})
    endif()
  endforeach()
  # The batchable sources, for the check that no two of a target name one
  # thing (scripts/check-unity-names): any two may meet in a batch. The test
  # code's are held to every rule, the libraries' and tools' to the
  # declarations no compiler takes in one unit.
  file(RELATIVE_PATH place ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(line ${target})
  foreach(path ${batchable})
    if(path MATCHES "\\.(cpp|c)$")
      string(APPEND line "\t${path}")
    endif()
  endforeach()
  if(place MATCHES "^tests(/|$)")
    set_property(GLOBAL APPEND PROPERTY TAVRO_UNITY_TEST_SOURCES "${line}\n")
  else()
    set_property(GLOBAL APPEND PROPERTY TAVRO_UNITY_LIBRARY_SOURCES "${line}\n")
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}.unity)
  set(written "")
  set(batched "")
  foreach(extension cpp c)
    set(members "")
    foreach(source ${all})
      get_filename_component(path ${source} ABSOLUTE)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
      # Sources generated outside the tree compile alone.
      if(path MATCHES "\\.${extension}$" AND NOT relative MATCHES "^\\.\\./")
        list(APPEND members ${path})
      endif()
    endforeach()
    # Sources that share a heavy header's instantiations (a folder sets the
    # same TAVRO_UNITY_GROUP on them) make a batch of their own, so that the
    # compiler instantiates that header's templates once rather than once a
    # batch; each leaves a gap in the batch it had, as a source that compiles
    # alone does.
    set(groups "")
    set(grouped "")
    foreach(path ${members})
      get_source_file_property(group ${path} TAVRO_UNITY_GROUP)
      if(group AND path IN_LIST batchable)
        list(APPEND groups ${group})
        list(APPEND group_${group} ${path})
        list(APPEND grouped ${path})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES groups)
    foreach(group ${groups})
      set(content "")
      foreach(path ${group_${group}})
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
        string(APPEND content "#include \"${relative}\"\n")
        list(APPEND batched ${path})
      endforeach()
      _tavro_unity_emit(${folder}/${group}.${extension} content)
      unset(group_${group})
    endforeach()
    list(LENGTH members count)
    if(count LESS 2)
      continue()
    endif()
    # Batches of even size, so that no batch is left with a file or two.
    get_target_property(batch ${target} TAVRO_UNITY_BATCH)
    if(NOT batch)
      set(batch ${TAVRO_UNITY_BATCH})
    endif()
    math(EXPR batches "(${count} + ${batch} - 1) / ${batch}")
    math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
    set(position 0)
    foreach(index RANGE 0 ${batches})
      set(content_${index} "")
      set(taken_${index} 0)
    endforeach()
    foreach(path ${members})
      math(EXPR index "${position} / ${size}")
      math(EXPR position "${position} + 1")
      if(path IN_LIST batchable AND NOT path IN_LIST grouped)
        file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
        string(APPEND content_${index} "#include \"${relative}\"\n")
        math(EXPR taken_${index} "${taken_${index}} + 1")
      endif()
    endforeach()
    foreach(index RANGE 0 ${batches})
      # A batch of one is left to compile as the source it is.
      if(taken_${index} GREATER 1)
        _tavro_unity_emit(${folder}/${index}.${extension} content_${index})
        string(REGEX MATCHALL "\"[^\"]+\"" included "${content_${index}}")
        foreach(relative ${included})
          string(REPLACE "\"" "" relative ${relative})
          list(APPEND batched ${CMAKE_SOURCE_DIR}/${relative})
        endforeach()
      endif()
    endforeach()
  endforeach()
  if(written)
    # The batched sources leave this target's list (and this target's only: a
    # source another program of the folder also compiles stays a source there).
    set(kept "")
    foreach(source ${sources})
      get_filename_component(path ${source} ABSOLUTE)
      if(NOT path IN_LIST batched)
        list(APPEND kept ${source})
      endif()
    endforeach()
    # The layer map still places a target by the sources it was made from.
    set_property(TARGET ${target} PROPERTY TAVRO_SOURCES_BEFORE_BATCHES ${sources})
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${written})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# Writes a batch only when its text changed, so that configuring again does not
# rebuild it.
function(_tavro_unity_write file content)
  set(content "// Generated by the build: one batch of a target's sources.\n${content}")
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${file} "${content}")
endfunction()

# Makes a target of the calling folder a unity build (see _tavro_unity).
function(tavro_unity target)
  if(TAVRO_UNITY)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _tavro_unity ${target})")
  endif()
endfunction()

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
  # A library whose folder holds no source yet still exists, so that the
  # libraries and programs above can link it before its first class lands.
  if(NOT sources)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}.empty.cpp)
    if(NOT EXISTS ${placeholder})
      file(WRITE ${placeholder} "// Generated by the build: the library has no source yet.\n")
    endif()
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  file(RELATIVE_PATH place ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT tavro_game_unity_batch STREQUAL "" AND place IN_LIST TAVRO_GAME_LIBRARY_DIRS)
    set_target_properties(${name} PROPERTIES TAVRO_UNITY_BATCH ${tavro_game_unity_batch})
  endif()
  tavro_unity(${name})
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
        get_target_property(sources ${target} TAVRO_SOURCES_BEFORE_BATCHES)
        if(NOT sources)
          get_target_property(sources ${target} SOURCES)
        endif()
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

# tavro_test(<name> DEPS <targets>... [ENGINE_MAIN | OWN_MAIN] [EXCLUDE <subfolders>...]
#            [TSAN <filter>] [SOAK <filter>])
# One GoogleTest executable from every .cpp below the calling folder, less the
# EXCLUDE subfolders. ENGINE_MAIN takes the one engine test main
# (tests/support/TestMain.cpp: the engine starts as the player starts it, with
# the libraries the program names through TAVRO_TEST_ENGINE_LIBRARIES); with
# OWN_MAIN the folder supplies main(); otherwise GoogleTest's main runs.
# TSAN names the program's threaded tests (a GoogleTest filter): the
# ThreadSanitizer tree builds only the programs that have them, each from the
# sources that hold them (see tavro_tsan_sources), and scripts/tsan runs them.
# SOAK names the program's tests that take over five seconds (a GoogleTest
# filter): CTest labels them "soak", so `ctest -LE soak` leaves them out.
function(tavro_test name)
  cmake_parse_arguments(ARG "OWN_MAIN;ENGINE_MAIN" "TSAN;SOAK" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  # In the ThreadSanitizer tree a program without threaded tests stays out of
  # the build (the folder may still set its properties).
  set(exclude "")
  set(all_sources ${sources})
  if(TAVRO_TSAN AND NOT (ARG_TSAN AND TAVRO_TSAN_SOURCES))
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_executable(${name} ${exclude} ${sources})
  set_target_properties(${name} PROPERTIES TAVRO_UNITY_SOURCES "${all_sources}" TAVRO_UNITY_BATCH ${TAVRO_TEST_UNITY_BATCH})
  tavro_unity(${name})
  tavro_test_compiler_heap(${name})
  if(ARG_ENGINE_MAIN)
    set(gtest_main_lib tavro_test_main)
  elseif(ARG_OWN_MAIN)
    set(gtest_main_lib "")
  else()
    set(gtest_main_lib GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${gtest_main_lib} GTest::gtest GTest::gmock Threads::Threads)
  tavro_test_pch(${name})
  if(ARG_TSAN)
    tavro_tsan_test(${name} "${ARG_TSAN}")
  endif()
  if(NOT TAVRO_TSAN)
    tavro_discover_tests(${name} "${ARG_SOAK}")
  endif()
endfunction()

# tavro_test_program(<program>)
# A test program its folder makes itself (sources and links of its own)
# compiles as tavro_test's do: in batches of TAVRO_TEST_UNITY_BATCH, with the
# larger compiler heap and the shared precompiled GoogleTest header, rather
# than file by file, each parsing GoogleTest again.
function(tavro_test_program target)
  set_target_properties(${target} PROPERTIES TAVRO_UNITY_BATCH ${TAVRO_TEST_UNITY_BATCH})
  tavro_unity(${target})
  tavro_test_compiler_heap(${target})
  tavro_test_pch(${target})
endfunction()

# tavro_test_compiler_heap(<target>)
# A batch of test sources grows g++'s heap far past its collector's default
# floor, and the collector then runs again and again over it. With a floor of
# 512 MB it runs once or twice; the object code is the same.
function(tavro_test_compiler_heap target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE --param=ggc-min-heapsize=524288)
  endif()
endfunction()

# tavro_test_pch(<program>)
# GoogleTest's header and the standard headers the tests read (see
# TAVRO_TEST_PCH_HEADERS), precompiled once for every test program of the
# tree (TAVRO_PCH): they are most of what a test unit parses, and one
# precompiled copy a program would cost each program more than it saves, the
# precompiled header being large. The programs share one made by
# the target tavro_test_pch, with their compile flags; a program whose flags would make
# the compiler refuse it fails the build (-Winvalid-pch with -Werror), never
# quietly parses the header again (clang refuses a header made with other
# flags outright). In the clang tree only the leak-checked programs take it
# (tavro_enable_asan): the sanitizers of its other programs differ from one
# to the next.
function(tavro_test_pch target)
  if(NOT TAVRO_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$" OR TAVRO_FUZZ)
    return()
  endif()
  # glibc's headers read _REENTRANT, which SDL's flags define for every program
  # that links the UI kit; beside g++'s _GNU_SOURCE it changes nothing, and a
  # header is only shared by programs that agree on it.
  target_compile_definitions(${target} PRIVATE _REENTRANT)
  target_precompile_headers(${target} REUSE_FROM tavro_test_pch)
endfunction()

# tavro_test_libraries_pch(FOLDERS <folders>...)
# The static libraries made in or below the folders that compile against
# GoogleTest (the tests' fixtures and helpers) read the test programs' shared
# precompiled header too, rather than parsing GoogleTest again for each of
# their sources; those that do not name it are left as they are.
function(tavro_test_libraries_pch)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  tavro_compiled_targets(targets FOLDERS ${ARG_FOLDERS})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(type STREQUAL "STATIC_LIBRARY" AND "GTest::gtest" IN_LIST links AND NOT own AND NOT reused)
      tavro_test_compiler_heap(${target})
      tavro_test_pch(${target})
    endif()
  endforeach()
endfunction()

# The standard headers beyond GoogleTest's own that the test units read
# through the headers under test: the libraries' set (TAVRO_LIBRARY_PCH_HEADERS)
# and these, the threads, files, clocks and random numbers the tests
# themselves use, which enough test units read that the larger header pays
# for itself in the units that read none of them. Only standard headers, as
# for the libraries, so that no test program is given a header of a layer it
# does not link.
set(TAVRO_TEST_PCH_HEADERS chrono deque filesystem fstream optional random span thread unordered_map variant)

# The target whose precompiled header the test programs share (see
# tavro_test_pch); the top-level CMakeLists.txt makes it before the test folders.
function(tavro_make_test_pch)
  if(NOT TAVRO_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/tavro_test_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Generated by the build: the test programs' precompiled header is made beside it.\n")
  endif()
  # The Sanitize build's leak-checked programs compile with AddressSanitizer,
  # which defines a macro the header reads: they share a copy of their own.
  set(names tavro_test_pch)
  if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
    list(APPEND names tavro_test_pch_asan)
  endif()
  set(headers "")
  foreach(header gtest/gtest.h ${TAVRO_LIBRARY_PCH_HEADERS} ${TAVRO_TEST_PCH_HEADERS})
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:<${header}>>")
  endforeach()
  foreach(name ${names})
    add_library(${name} OBJECT ${source})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock Threads::Threads)
    target_compile_definitions(${name} PRIVATE _REENTRANT)
    target_precompile_headers(${name} PRIVATE ${headers})
    if(TAVRO_TSAN AND TAVRO_TSAN_SOURCES)
      tavro_tsan_test_macros(macros)
      target_precompile_headers(${name} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${macros}>")
    endif()
    tavro_test_compiler_heap(${name})
  endforeach()
  if(TARGET tavro_test_pch_asan)
    target_compile_options(tavro_test_pch_asan PRIVATE -fsanitize=address)
  endif()
endfunction()

# tavro_discover_tests(<program> [<soak filter>])
# Registers a GoogleTest program's tests with CTest once it is built
# (cmake/TavroSuites.cmake): one CTest test per suite, so that
# `ctest -R <Suite>` still picks a family and a failure names the suite and,
# in its output, the test; the tests the soak filter takes are each a CTest test
# of their own, labelled "soak", and a parallel run starts them first (their
# cost), so that the longest do not end the run alone.
function(tavro_discover_tests target)
  set(soak "${ARGN}")
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD BYPRODUCTS ${suites}
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${target}> -D DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
            -D "SOAK=${soak}" -D OUTPUT=${suites} -P ${CMAKE_SOURCE_DIR}/cmake/TavroSuites.cmake
    VERBATIM)
  # A program not built yet shows as one failing test rather than none.
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include} "if(EXISTS [==[${suites}]==])\n  include([==[${suites}]==])\nelse()\n"
                        "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# tavro_tsan_test(<program> <filter>)
# Lists a test program's threaded tests for scripts/tsan (tsan-tests.txt in the
# ThreadSanitizer tree: the target, its file and the filter, one program a
# line). tavro_test does it for TSAN; programs of their own call it directly,
# after their sources and precompiled header are set. With TAVRO_TSAN_SOURCES
# the ThreadSanitizer tree builds the program from the sources of the tests
# the filter names (tavro_tsan_sources) and makes no code for the other tests
# of those sources (tavro_tsan_leave_out).
function(tavro_tsan_test target filter)
  set_property(GLOBAL APPEND PROPERTY TAVRO_TSAN_TESTS "${target}\t$<TARGET_FILE:${target}>\t${filter}\n")
  if(NOT (TAVRO_TSAN AND TAVRO_TSAN_SOURCES))
    return()
  endif()
  get_target_property(listed ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(readable "")
  set(others "")
  foreach(source ${listed})
    if(source MATCHES "\\$<")
      list(APPEND others ${source})
    else()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${folder})
      list(APPEND readable ${path})
    endif()
  endforeach()
  tavro_tsan_sources(kept "${filter}" ${readable})
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${others})
  tavro_tsan_unthreaded_tests(unthreaded "${filter}" ${kept})
  if(unthreaded)
    tavro_tsan_leave_out(${target} ${unthreaded})
  endif()
endfunction()

# Writes tsan-tests.txt; the top-level CMakeLists calls it last. Every tree
# has it, so a filter that has stopped matching shows before the
# ThreadSanitizer build does. Beside it, tsan-left-out.txt names the tests each
# program makes no code for (the program, a tab, the names), for scripts/tsan
# to check against the filters.
function(tavro_tsan_write_list)
  get_property(lines GLOBAL PROPERTY TAVRO_TSAN_TESTS)
  string(REPLACE ";" "" lines "${lines}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/tsan-tests.txt CONTENT "${lines}")
  get_property(left GLOBAL PROPERTY TAVRO_TSAN_LEFT_OUT)
  string(REPLACE ";" "" left "${left}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tsan-left-out.txt CONTENT "${left}")
endfunction()

# tavro_tsan_filter_expressions(<out-var> <filter> <strip-prefix>)
# The positive patterns of a GoogleTest filter as regular expressions, each
# without its instantiation prefix ("Prefix/") when strip-prefix is true.
function(tavro_tsan_filter_expressions out filter strip)
  string(REGEX REPLACE "-.*$" "" positive "${filter}")
  string(REPLACE ":" ";" patterns "${positive}")
  set(expressions "")
  foreach(pattern ${patterns})
    if(strip)
      string(REGEX REPLACE "^[A-Za-z0-9_]*/" "" pattern "${pattern}")
    endif()
    string(REPLACE "." "\\." pattern "${pattern}")
    string(REPLACE "*" ".*" pattern "${pattern}")
    string(REPLACE "?" "." pattern "${pattern}")
    list(APPEND expressions "^${pattern}$")
  endforeach()
  set(${out} ${expressions} PARENT_SCOPE)
endfunction()

# tavro_tsan_filter_takes(<out-var> <Suite.Name> <expressions>...)
# Whether any of a filter's patterns, as regular expressions, takes the test.
function(tavro_tsan_filter_takes out test)
  foreach(expression ${ARGN})
    if(test MATCHES "${expression}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# tavro_tsan_sources(<out-var> <filter> <sources>...)
# The sources a ThreadSanitizer program needs for the tests its filter names:
# every source without tests (fixtures, helpers, mains), and every source with
# a test the filter's patterns take. A pattern's leading "Prefix/" (the name of
# a parameterised instantiation) is set aside, and the filter's negative part
# only narrows what runs, so it takes nothing away here.
function(tavro_tsan_sources out filter)
  tavro_tsan_filter_expressions(expressions "${filter}" TRUE)
  set(space "[ \t\r\n]*")
  set(test_macro "(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)${space}\\(${space}[A-Za-z0-9_]+${space},${space}[A-Za-z0-9_]+")
  set(kept "")
  foreach(source ${ARGN})
    file(READ ${source} text)
    string(REGEX MATCHALL "${test_macro}" tests "${text}")
    set(keep FALSE)
    if(NOT tests OR NOT expressions)
      set(keep TRUE)
    endif()
    foreach(test ${tests})
      if(keep)
        break()
      endif()
      string(REGEX REPLACE ".*\\(${space}([A-Za-z0-9_]+)${space},${space}([A-Za-z0-9_]+)$" "\\1.\\2" test "${test}")
      tavro_tsan_filter_takes(keep "${test}" ${expressions})
    endforeach()
    if(keep)
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# tavro_tsan_unthreaded_tests(<out-var> <filter> <sources>...)
# The plain tests (TEST and TEST_F, "Suite.Name") of the sources that no
# positive pattern of the filter takes, as GoogleTest matches them: their full
# name is just "Suite.Name", so a pattern is used whole, instantiation prefix
# and all. Parameterised and typed tests are never listed: their full names
# carry prefixes and parameters the sources do not spell out.
function(tavro_tsan_unthreaded_tests out filter)
  tavro_tsan_filter_expressions(expressions "${filter}" FALSE)
  # A filter of exclusions alone takes every test but those.
  if(NOT expressions)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(space "[ \t\r\n]*")
  set(test_macro "(^|[^A-Za-z0-9_])(TEST|TEST_F)${space}\\(${space}[A-Za-z0-9_]+${space},${space}[A-Za-z0-9_]+${space}\\)")
  set(left "")
  set(taken_ids "")
  foreach(source ${ARGN})
    file(READ ${source} text)
    string(REGEX MATCHALL "${test_macro}" tests "${text}")
    foreach(test ${tests})
      string(REGEX REPLACE ".*\\(${space}([A-Za-z0-9_]+)${space},${space}([A-Za-z0-9_]+)${space}\\)$" "\\1.\\2" test "${test}")
      tavro_tsan_filter_takes(taken "${test}" ${expressions})
      if(taken)
        string(REPLACE "." "_" id "${test}")
        list(APPEND taken_ids ${id})
      else()
        list(APPEND left ${test})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES left)
  # The mark joins suite and name with an underscore; a test left out never
  # shares its mark with one the filter takes.
  set(kept_apart "")
  foreach(test ${left})
    string(REPLACE "." "_" id "${test}")
    if(NOT id IN_LIST taken_ids)
      list(APPEND kept_apart ${test})
    endif()
  endforeach()
  set(${out} ${kept_apart} PARENT_SCOPE)
endfunction()

# tavro_tsan_leave_out(<program> <Suite.Name>...)
# A ThreadSanitizer program's sources keep the plain tests that sit beside
# its threaded ones, and instrumenting and emitting those would be much of the
# tree's test compile for tests it never runs. The tree's TEST and TEST_F (tavro_tsan_test_macros)
# turn each test the program marks here into a member of a class template
# that is never instantiated: the body is still parsed and checked, but no
# code is made for it and GoogleTest never registers it. Every other test
# expands through GoogleTest's own macros, so the threaded tests are the code
# the plain build runs. The marks are definitions on the command line: the
# shared precompiled header never names them, so it stays valid for every
# program.
function(tavro_tsan_leave_out target)
  list(JOIN ARGN " " names)
  set_property(GLOBAL APPEND PROPERTY TAVRO_TSAN_LEFT_OUT "${target}\t${names}\n")
  foreach(test ${ARGN})
    string(REPLACE "." "_" id "${test}")
    target_compile_definitions(${target} PRIVATE "TAVRO_TSAN_LEFT_OUT_${id}=~,LEAVE")
  endforeach()
  get_target_property(pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(NOT pch)
    tavro_tsan_test_macros(header)
    target_compile_options(${target} PRIVATE "SHELL:-include ${header}")
  endif()
endfunction()

# tavro_tsan_test_macros(<out-var>)
# Writes the ThreadSanitizer tree's TEST and TEST_F (see tavro_tsan_leave_out)
# and sets <out-var> to the header; the tree's precompiled GoogleTest header
# ends with it, so that it comes after GoogleTest's own definitions.
function(tavro_tsan_test_macros out)
  set(header ${CMAKE_BINARY_DIR}/tavro_tsan_test_macros.h)
  file(CONFIGURE OUTPUT ${header} CONTENT [==[// Generated by the build for the ThreadSanitizer tree.
#pragma once
#include <gtest/gtest.h>
#define TAVRO_TSAN_SECOND(first, second, ...) second
#define TAVRO_TSAN_PICK(...) TAVRO_TSAN_SECOND(__VA_ARGS__)
#define TAVRO_TSAN_JOIN(a, b) TAVRO_TSAN_JOIN_(a, b)
#define TAVRO_TSAN_JOIN_(a, b) a##b
#define TAVRO_TSAN_CHOICE(suite, name) TAVRO_TSAN_PICK(TAVRO_TSAN_LEFT_OUT_##suite##_##name, KEEP, ~)
#define TAVRO_TSAN_UNCOMPILED(base, suite, name)          \
  template <typename>                                     \
  class TavroTsanLeftOut_##suite##_##name : public base { \
    void TestBody() override;                             \
  };                                                      \
  template <typename Unused>                              \
  void TavroTsanLeftOut_##suite##_##name<Unused>::TestBody()
#undef TEST
#undef TEST_F
#define TEST(suite, name) TAVRO_TSAN_JOIN(TAVRO_TSAN_TEST_, TAVRO_TSAN_CHOICE(suite, name))(suite, name)
#define TAVRO_TSAN_TEST_KEEP(suite, name) GTEST_TEST(suite, name)
#define TAVRO_TSAN_TEST_LEAVE(suite, name) TAVRO_TSAN_UNCOMPILED(::testing::Test, suite, name)
#define TEST_F(suite, name) TAVRO_TSAN_JOIN(TAVRO_TSAN_TEST_F_, TAVRO_TSAN_CHOICE(suite, name))(suite, name)
#define TAVRO_TSAN_TEST_F_KEEP(suite, name) GTEST_TEST_F(suite, name)
#define TAVRO_TSAN_TEST_F_LEAVE(suite, name) TAVRO_TSAN_UNCOMPILED(suite, suite, name)
]==])
  set(${out} ${header} PARENT_SCOPE)
endfunction()

# Adds AddressSanitizer to a target in the Sanitize build. Only executables take
# it: a library built with it would ask every program that links it (tools, the
# player, the managed runtime's tests) for the sanitizer's runtime. Every build
# lists the programs that call it in asan-tests.txt (the target and its file,
# one program a line), the one list scripts/asan builds and runs.
function(tavro_enable_asan target)
  if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
    target_compile_options(${target} PRIVATE -fsanitize=address)
    target_link_options(${target} PRIVATE -fsanitize=address)
    get_target_property(pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(pch)
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM tavro_test_pch_asan)
    elseif(TAVRO_FUZZ AND TARGET tavro_test_pch_asan)
      target_compile_definitions(${target} PRIVATE _REENTRANT)
      target_precompile_headers(${target} REUSE_FROM tavro_test_pch_asan)
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY TAVRO_ASAN_TESTS "${target}\t$<TARGET_FILE:${target}>\n")
endfunction()

# Writes asan-tests.txt; the top-level CMakeLists calls it last.
function(tavro_asan_write_list)
  get_property(lines GLOBAL PROPERTY TAVRO_ASAN_TESTS)
  string(REPLACE ";" "" lines "${lines}")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/asan-tests.txt CONTENT "${lines}")
endfunction()



# tavro_compiled_targets(<out> FOLDERS <folders>... TARGETS <targets>...)
# Sets <out> to the programs and static or object libraries made in or below
# the folders (full paths; a folder the build never entered is passed over),
# and those of the named targets that exist, each once.
function(tavro_compiled_targets out)
  cmake_parse_arguments(ARG "" "" "FOLDERS;TARGETS" ${ARGN})
  set(candidates ${ARG_TARGETS})
  set(folders "")
  foreach(dir ${ARG_FOLDERS})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      list(APPEND folders ${dir})
    endif()
  endforeach()
  while(folders)
    list(POP_FRONT folders dir)
    get_property(made DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(below DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND candidates ${made})
    list(APPEND folders ${below})
  endwhile()
  list(REMOVE_DUPLICATES candidates)
  set(targets "")
  foreach(target ${candidates})
    if(TARGET ${target})
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
        list(APPEND targets ${target})
      endif()
    endif()
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# tavro_test_optimize(FOLDERS <folders>... TARGETS <targets>...)
# Gives every target made in or below the folders (and the named ones) the
# optimisation level -O0, after the build type's, so that it wins (the
# Sanitize build keeps its own level). Test code is mostly calls and
# comparisons: optimising it costs the compiler most of its time on a test
# unit and saves the run next to nothing.
function(tavro_test_optimize)
  cmake_parse_arguments(ARG "" "" "FOLDERS;TARGETS" ${ARGN})
  if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
    return()
  endif()
  tavro_compiled_targets(targets FOLDERS ${ARG_FOLDERS} TARGETS ${ARG_TARGETS})
  foreach(target ${targets})
    target_compile_options(${target} PRIVATE -O0)
  endforeach()
endfunction()

# The standard headers that most library units read, precompiled once for
# every library and program of the library folders in the g++ trees (the
# clang tree makes its own copies, see tavro_make_clang_library_pch): every
# unity batch would otherwise parse them anew. Only standard headers, so that no library is
# given a header of a layer above it, and no macro of ours is set before a
# source's own includes.
set(TAVRO_LIBRARY_PCH_HEADERS
  algorithm array atomic bit cmath cstddef cstdint cstdio cstdlib cstring functional iterator limits map memory
  mutex new set string string_view type_traits utility vector)

# The target whose precompiled header the libraries share (see
# tavro_library_options); the top-level CMakeLists.txt makes it before the library
# folders, with the compile options every library has.
function(tavro_make_library_pch)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/tavro_library_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Generated by the build: the libraries' precompiled header is made beside it.\n")
  endif()
  # The managed engine's and the game's libraries take a copy made at their
  # own optimisation level when the tree sets one (TAVRO_MANAGED_OPTIMIZE).
  set(names tavro_library_pch)
  if(tavro_managed_optimize)
    list(APPEND names tavro_library_pch_managed)
  endif()
  set(headers "")
  foreach(header ${TAVRO_LIBRARY_PCH_HEADERS})
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:<${header}>>")
  endforeach()
  foreach(name ${names})
    add_library(${name} OBJECT ${source})
    # As the test programs' header does (see tavro_test_pch): glibc's headers
    # read _REENTRANT, which SDL's flags define for the libraries that link it.
    target_compile_definitions(${name} PRIVATE _REENTRANT)
    target_precompile_headers(${name} PRIVATE ${headers})
    tavro_test_compiler_heap(${name})
  endforeach()
  if(TARGET tavro_library_pch_managed)
    target_compile_options(tavro_library_pch_managed PRIVATE ${tavro_managed_optimize})
  endif()
endfunction()

# The clang tree's copies of those standard headers, precompiled (see
# tavro_make_clang_library_pch): at -O0 with the sanitizers, parsing them and
# instantiating their templates is a large share of a library unit's compile.
# The header sits in the user's cache folder, where no sweep of the temporary
# folder takes it from under a build that reads it.
if(DEFINED ENV{XDG_CACHE_HOME} AND IS_ABSOLUTE "$ENV{XDG_CACHE_HOME}")
  set(tavro_user_cache $ENV{XDG_CACHE_HOME})
elseif(DEFINED ENV{HOME} AND IS_ABSOLUTE "$ENV{HOME}")
  set(tavro_user_cache $ENV{HOME}/.cache)
else()
  set(tavro_user_cache /tmp)
endif()
# The folder of the header the clang tree precompiles, the same for every clone.
set(TAVRO_CLANG_PCH_DIR ${tavro_user_cache}/tavro-clang-pch)

# tavro_make_clang_library_pch()
# clang writes the path of the header it precompiles and the folder it writes
# into into the precompiled header, and CMake's own precompiled headers name a
# header in the build folder and read it through absolute paths (which the
# compiler cache does not rewrite after -Xclang): a clone in another folder
# would miss the cache on every unit that reads one. This header is made, once
# for every clone, at a path named by its text (TAVRO_CLANG_PCH_DIR), and
# precompiled from that folder to standard output; the units read it through
# a path relative to the build folder. Its bytes and the units' command lines
# are then the same in every clone. Two copies: one with the tree's
# sanitizers and coverage, one with the flags of the targets built without
# them (TAVRO_FUZZ_PLAIN_TARGETS), as clang refuses a header made with
# another set of AddressSanitizer flags.
function(tavro_make_clang_library_pch)
  if(NOT TAVRO_FUZZ)
    return()
  endif()
  set(text "// Generated by the build: the clang tree's precompiled standard headers.\n")
  foreach(header ${TAVRO_LIBRARY_PCH_HEADERS})
    string(APPEND text "#include <${header}>\n")
  endforeach()
  string(MD5 key "${text}")
  set(copy ${CMAKE_BINARY_DIR}/tavro_clang_pch.hxx)
  file(CONFIGURE OUTPUT ${copy} CONTENT "${text}")
  set(header ${TAVRO_CLANG_PCH_DIR}/std-${key}.hxx)
  # Only made when missing: its name says what it holds, and a header made
  # again would look newer to every other clone's build.
  add_custom_command(OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVRO_CLANG_PCH_DIR}
    COMMAND sh -c "cp \"$1\" \"$2.$$\" && mv -f \"$2.$$\" \"$2\"" _ ${copy} ${header}
    VERBATIM)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  separate_arguments(base UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}}")
  get_directory_property(options COMPILE_OPTIONS)
  foreach(option ${options})
    if(option MATCHES "^SHELL:(.*)$")
      separate_arguments(words UNIX_COMMAND "${CMAKE_MATCH_1}")
      list(APPEND base ${words})
    else()
      list(APPEND base ${option})
    endif()
  endforeach()
  list(APPEND base ${CMAKE_CXX${CMAKE_CXX_STANDARD}_STANDARD_COMPILE_OPTION} -Xclang -fno-pch-timestamp)
  set(plain ${base})
  list(REMOVE_ITEM plain ${TAVRO_FUZZ_COMPILE_OPTIONS})
  list(APPEND plain -fno-sanitize=function)
  set(outputs "")
  foreach(kind native plain)
    if(kind STREQUAL "native")
      set(flags ${base})
    else()
      set(flags ${plain})
    endif()
    set(pch ${CMAKE_BINARY_DIR}/tavro_clang_pch_${kind}.pch)
    add_custom_command(OUTPUT ${pch}
      COMMAND sh -c "out=\"$1\"; shift; \"$@\" >\"$out.tmp\" && mv -f \"$out.tmp\" \"$out\"" _ ${pch}
              ${CMAKE_CXX_COMPILER} ${flags} -MD -MF ${pch}.d -MT ${pch} -x c++-header ${header} -o -
      DEPENDS ${header} DEPFILE ${pch}.d WORKING_DIRECTORY ${TAVRO_CLANG_PCH_DIR}
      COMMENT "Precompiling the clang tree's standard headers (${kind})" VERBATIM)
    list(APPEND outputs ${pch})
  endforeach()
  add_custom_target(tavro_clang_pch DEPENDS ${outputs})
endfunction()

# tavro_clang_library_pch(<target> native|plain)
# The target's C++ units read the clang tree's precompiled standard headers,
# the copy made with its sanitizers, and are made again when it is.
function(tavro_clang_library_pch target kind)
  if(NOT TARGET tavro_clang_pch)
    return()
  endif()
  file(RELATIVE_PATH pch ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/tavro_clang_pch_${kind}.pch)
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include-pch ${pch}>")
  add_dependencies(${target} tavro_clang_pch)
  get_target_property(sources ${target} SOURCES)
  set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS
               ${CMAKE_BINARY_DIR}/tavro_clang_pch_${kind}.pch)
endfunction()

# tavro_library_options(<folders>...)
# Every library and program made in or below the folders compiles with the
# larger compiler heap (see tavro_test_compiler_heap: the heaviest library
# batches grow as large) and, when not given a precompiled header of its
# own, reads the shared one. A target whose flags would make g++ refuse it
# fails the build (-Winvalid-pch with -Werror) rather than quietly parsing the
# headers again.
function(tavro_library_options)
  list(TRANSFORM ARGN PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE folders)
  tavro_compiled_targets(targets FOLDERS ${folders})
  foreach(target ${targets})
    tavro_test_compiler_heap(${target})
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT TARGET tavro_library_pch OR own OR reused)
      continue()
    endif()
    # A target made at another optimisation level names its copy.
    get_target_property(pch ${target} TAVRO_LIBRARY_PCH)
    if(NOT pch)
      set(pch tavro_library_pch)
    endif()
    target_compile_definitions(${target} PRIVATE _REENTRANT)
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endforeach()
endfunction()

# tavro_fuzz_tests_without_coverage(FOLDERS <folders>... TARGETS <targets>...)
# In the fuzz build, every target made in or below the folders (and the named
# ones) that carries the fuzz build's sanitizers keeps AddressSanitizer and
# UBSan and loses libFuzzer's coverage (fuzzer-no-link).
function(tavro_fuzz_tests_without_coverage)
  cmake_parse_arguments(ARG "" "" "FOLDERS;TARGETS" ${ARGN})
  tavro_compiled_targets(targets FOLDERS ${ARG_FOLDERS} TARGETS ${ARG_TARGETS})
  set(sanitizers ${TAVRO_FUZZ_COMPILE_OPTIONS})
  list(TRANSFORM sanitizers REPLACE "fuzzer-no-link," "")
  foreach(target ${targets})
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options AND "${TAVRO_FUZZ_COMPILE_OPTIONS}" IN_LIST options)
      list(TRANSFORM options REPLACE "^${TAVRO_FUZZ_COMPILE_OPTIONS}$" "${sanitizers}")
      set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS ${options})
    endif()
  endforeach()
endfunction()

# tavro_check_unity_names()
# Every build of the main tree checks that no two sources of a target (those
# any batch size could put in one unit) name one thing at namespace scope:
# scripts/check-unity-names over the lists of each target's batchable
# sources, the test programs' and the libraries', again whenever one of them
# changes. The top-level CMakeLists calls it last, once every folder has cut
# its batches.
function(tavro_check_unity_names)
  if(NOT TAVRO_UNITY OR TAVRO_TSAN OR TAVRO_FUZZ)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(sources "")
  foreach(kind TEST LIBRARY)
    get_property(lines GLOBAL PROPERTY TAVRO_UNITY_${kind}_SOURCES)
    string(REPLACE ";" "" lines "${lines}")
    string(TOLOWER ${kind} name)
    set(list_${kind} ${CMAKE_BINARY_DIR}/unity-${name}-sources.txt)
    set(old "")
    if(EXISTS ${list_${kind}})
      file(READ ${list_${kind}} old)
    endif()
    if(NOT old STREQUAL lines)
      file(WRITE ${list_${kind}} "${lines}")
    endif()
    string(REGEX MATCHALL "[^\t\n]+\\.(cpp|c)" listed "${lines}")
    list(APPEND sources ${listed})
  endforeach()
  list(REMOVE_DUPLICATES sources)
  set(stamp ${CMAKE_BINARY_DIR}/unity-test-names.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check-unity-names ${list_TEST}
            --libraries ${list_LIBRARY}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${list_TEST} ${list_LIBRARY} ${CMAKE_SOURCE_DIR}/scripts/check-unity-names ${sources}
    COMMENT "Checking that no two sources of a target name one thing"
    VERBATIM)
  add_custom_target(check_unity_names ALL DEPENDS ${stamp})
endfunction()
