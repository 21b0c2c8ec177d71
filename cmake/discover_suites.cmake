# Run after a test program is linked (cmake -P): lists its tests and writes the CTest file that
# registers them, one CTest test per test suite (one process runs the suite's tests in turn),
# or one per test for the suites named by SPLIT (a regular expression over suite names), whose
# tests are long enough to be worth running side by side.
#   -D PROGRAM=... -D OUT=... -D PREFIX=... -D LABELS=a;b -D DEADLINE=seconds
#   -D TIMEOUT_CAP=seconds -D SPLIT=regex -D ENVIRONMENT=A=1|B=2 [-D GROUP=tests]
# With GROUP, one process runs consecutive suites (never a split one) until it holds at least
# GROUP tests: under the sanitizers a process costs a second or two of CPU before its first test
# and after its last (the leak scan), more than most suites' tests together.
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

if(GROUP GREATER 1)
  set(grouped_units "")
  set(grouped_sizes "")
  set(filter "")
  set(held 0)
  foreach(unit size IN ZIP_LISTS units sizes)
    if(size EQUAL -1)
      list(APPEND grouped_units "${unit}")
      list(APPEND grouped_sizes -1)
      continue()
    endif()
    if(filter)
      string(APPEND filter ":${unit}")
    else()
      set(filter "${unit}")
    endif()
    math(EXPR held "${held} + ${size}")
    if(held GREATER_EQUAL GROUP)
      list(APPEND grouped_units "${filter}")
      list(APPEND grouped_sizes ${held})
      set(filter "")
      set(held 0)
    endif()
  endforeach()
  if(filter)
    list(APPEND grouped_units "${filter}")
    list(APPEND grouped_sizes ${held})
  endif()
  set(units ${grouped_units})
  set(sizes ${grouped_sizes})
endif()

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
