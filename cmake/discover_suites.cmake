# Run after a test program is linked (cmake -P): lists its tests and writes the CTest file that
# registers them, one CTest test per test suite (one process runs the suite's tests in turn),
# or one per test for the suites named by SPLIT (a regular expression over suite names), whose
# tests are long enough to be worth running side by side.
#   -D PROGRAM=... -D OUT=... -D PREFIX=... -D LABELS=a;b -D DEADLINE=seconds
#   -D TIMEOUT_CAP=seconds -D SPLIT=regex -D ENVIRONMENT=A=1|B=2
# Each test may run DEADLINE seconds (the program's watchdog ends it then, naming the test); a
# process gets a minute more than its tests' deadlines together, at most TIMEOUT_CAP seconds
# (and never less than one deadline and a minute).
string(REPLACE "|" ";" environment "${ENVIRONMENT}")
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
# Listing runs no test: a sanitizer build's leak scan at exit (half of a listing's time there)
# has nothing to find that the tests' own runs would not.
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors
                TIMEOUT 120)
if(NOT status EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
# units: the --gtest_filter of each process; sizes: how many tests each runs.
set(units "")
set(sizes "")
set(suite "")
set(split OFF)
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    set(split OFF)
    if(SPLIT AND suite MATCHES "${SPLIT}")
      set(split ON)
    else()
      list(APPEND units "${suite}.*")
      list(APPEND sizes 0)
    endif()
  elseif(line MATCHES "^  ([^ ]+)$")
    if(split)
      list(APPEND units "${suite}.${CMAKE_MATCH_1}")
      list(APPEND sizes -1)
    else()
      list(POP_BACK sizes size)
      math(EXPR size "${size} + 1")
      list(APPEND sizes ${size})
    endif()
  endif()
endforeach()

set(script "")
set(count 0)
foreach(unit size IN ZIP_LISTS units sizes)
  set(name "${PREFIX}:${unit}")
  # CTest starts the costliest first, so that a long process does not start last: the tests of
  # split suites are the long ones (size -1), otherwise a process costs the tests it runs.
  if(size EQUAL -1)
    set(size 1)
    set(cost 1000)
  else()
    set(cost ${size})
  endif()
  math(EXPR timeout "${DEADLINE} * ${size} + 60")
  if(timeout GREATER TIMEOUT_CAP)
    set(timeout ${TIMEOUT_CAP})
  endif()
  math(EXPR least "${DEADLINE} + 60")
  if(timeout LESS least)
    set(timeout ${least})
  endif()
  string(APPEND script
    "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${unit}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${LABELS}]==] "
    "TIMEOUT ${timeout} COST ${cost} ENVIRONMENT [==[HALVORINTH_TEST_DEADLINE=${DEADLINE};${environment}]==])\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} lists no test")
endif()
file(WRITE "${OUT}" "${script}")
