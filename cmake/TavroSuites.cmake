# Run after each test program links (see tavro_discover_tests): lists the
# program's tests and writes the CTest file that registers one test per suite,
# its quick tests in one run of the program, and one test per soak test.
# Starting a program costs more than most of its tests (the engine starts, the
# managed images load), so a run per suite rather than per test halves the
# suite's time.
#   -D PROGRAM=<file> -D DIRECTORY=<working folder> -D OUTPUT=<CTest file>
#   [-D SOAK=<GoogleTest filter>]
cmake_minimum_required(VERSION 3.25)

function(tavro_list_tests out filter)
  set(arguments --gtest_list_tests)
  if(filter)
    list(APPEND arguments --gtest_filter=${filter})
  endif()
  execute_process(COMMAND "${PROGRAM}" ${arguments} WORKING_DIRECTORY "${DIRECTORY}" TIMEOUT 60
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${PROGRAM} failed (${status}):\n${errors}")
  endif()
  # Parameter values are printed after '#'; they may hold anything, ';' too.
  string(REPLACE ";" "" listing "${listing}")
  string(REGEX REPLACE "[ ]*#[^\n]*" "" listing "${listing}")
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(tests "")
  set(suite "")
  foreach(line ${lines})
    if(line MATCHES "^  ([^ ]+)$")
      list(APPEND tests "${suite}${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ ]+\\.)$")
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${tests}" PARENT_SCOPE)
endfunction()

# A bracket argument of the text (test names and paths hold no "]==]").
function(tavro_quote out text)
  if(text MATCHES "\\]==\\]")
    message(FATAL_ERROR "Cannot quote ${text}")
  endif()
  set(${out} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

tavro_list_tests(all "")
set(soaks "")
if(SOAK)
  tavro_list_tests(soaks "${SOAK}")
endif()

set(script "")
tavro_quote(program "${PROGRAM}")
tavro_quote(directory "${DIRECTORY}")
# The suites in the order the program lists them, each with its quick tests.
set(suites "")
foreach(test ${all})
  string(REGEX REPLACE "\\.[^.]*$" "" suite "${test}")
  if(NOT test IN_LIST soaks)
    if(NOT suite IN_LIST suites)
      list(APPEND suites "${suite}")
    endif()
  endif()
endforeach()
foreach(suite ${suites})
  set(filter "${suite}.*")
  if(soaks)
    string(APPEND filter "-${SOAK}")
  endif()
  tavro_quote(name "${suite}")
  tavro_quote(filter "--gtest_filter=${filter}")
  string(APPEND script "add_test(${name} ${program} ${filter})\n"
                       "set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${directory} TIMEOUT 300)\n")
endforeach()
# A soak runs alone, labelled, and starts first in a parallel run.
foreach(test ${soaks})
  tavro_quote(name "${test}")
  tavro_quote(filter "--gtest_filter=${test}")
  string(APPEND script "add_test(${name} ${program} ${filter})\n"
                       "set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${directory} TIMEOUT 300 "
                       "LABELS soak COST 1000)\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
