# Run after a test program is linked (cmake -P): lists its test suites and writes one CTest
# test per suite, which runs the suite's cases in one process. A process per case costs
# most of a case's time under the sanitizers (loading, relocating and mapping the program),
# so a suite is the unit CTest schedules; a failure still names its case in the output.
# A test is named PROGRAM/Suite: two programs may have suites of one name.
#
# Takes EXE, PROGRAM, OUT (the file written), WORKDIR, LABELS (separated by commas),
# TIMEOUT (for one case: a suite gets it plus 30 s for each further case) and COST (the
# suites' cost, then Suite=n for a suite of its own cost, separated by commas).
execute_process(COMMAND "${EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests ended with ${status}:\n${listing}${errors}")
endif()

# "Suite." opens a suite (a parameterised one reads "Prefix/Suite."); each case under it is
# indented. A comment (" # GetParam() = ...") may follow either.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(count_${suite} 0)
  elseif(suite AND line MATCHES "^  [^ ]")
    math(EXPR count_${suite} "${count_${suite}} + 1")
  endif()
endforeach()

string(REPLACE "," ";" LABELS "${LABELS}")
string(REPLACE "," ";" COST "${COST}")
list(POP_FRONT COST cost_default)
foreach(pair IN LISTS COST)
  if(NOT pair MATCHES "^([A-Za-z0-9_/]+)=([0-9]+)$")
    message(FATAL_ERROR "${PROGRAM}: a suite's cost reads Suite=n, not ${pair}")
  endif()
  set(cost_of_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()
set(text "")
foreach(suite IN LISTS suites)
  if(count_${suite} EQUAL 0)
    continue()
  endif()
  math(EXPR timeout "${TIMEOUT} + 30 * (${count_${suite}} - 1)")
  set(cost ${cost_default})
  if(DEFINED cost_of_${suite})
    set(cost ${cost_of_${suite}})
  endif()
  string(APPEND text
    "add_test([==[${PROGRAM}/${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${PROGRAM}/${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
    " TIMEOUT ${timeout} LABELS [==[${LABELS}]==] COST ${cost})\n")
endforeach()
file(WRITE "${OUT}" "${text}")
