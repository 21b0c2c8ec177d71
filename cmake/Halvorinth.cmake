# Shared build helpers.

set(HALVORINTH_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Narrow string literals of the engine and the game are Shift-JIS (CP932);
# the sources stay readable UTF-8.
# clang knows no execution character set but UTF-8: its builds (the fuzz targets only) keep
# the literals in UTF-8.
function(halvorinth_cp932 target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP932)
  endif()
endfunction()

# A library may be compiled as a unity build: HALVORINTH_UNITY_BATCH of its sources at a time in
# one translation unit, so that the platform's, the standard library's and the engine's headers
# are read once a batch instead of once a file (under the sanitizers most of a source's compile
# time). The sanitizer and fuzz presets switch it on, and so does `./test` under CI (which builds
# from nothing); an everyday build keeps one object a file, so that a change recompiles one source.
option(HALVORINTH_UNITY_BUILD "Compile the libraries' sources in batches (unity build)" OFF)
set(HALVORINTH_UNITY_BATCH 16 CACHE STRING "Library sources compiled together in one translation unit")
# The sources that stay out of the batches, compiled by themselves: in one translation unit
# with the others they would clash or, worse, quietly mean something else. A source that
# clashes with one in its batch stops the sanitizer builds with a redefinition or an ambiguous
# name: it goes here, under its reason.
set(HALVORINTH_UNITY_ALONE
  # A using-directive at namespace scope, which would reach the sources after it.
  engine/audio/mci.cpp
  engine/audio/mixer.cpp
  game/scripts/scripts_001_021.cpp
  game/scripts/scripts_022_042.cpp
  game/scripts/scripts_043_100.cpp
  game/scripts/scripts_101_130.cpp
  game/scripts/scripts_131_155.cpp
  game/scripts/scripts_156_180.cpp
  game/scripts/scripts_181_205.cpp
  game/scripts/scripts_206_231.cpp
  platform/imm32/composition.cpp
  platform/imm32/context.cpp
  platform/win32/gdi_objects.cpp
  platform/win32/gdi_text.cpp
  platform/win32/keys_message_queue.cpp
  platform/win32/message_queue.cpp
  platform/win32/window.cpp
  platform/win32/window_testing.cpp
  platform/winmm/mci_command.cpp
  platform/winmm/mixer.cpp
  # A file-local name (or one a using-declaration brings in) that another source of the same
  # library has too.
  engine/audio/music_module.cpp
  engine/audio/sound_module.cpp
  engine/core/ime.cpp
  engine/core/ime_text.cpp
  engine/core/input.cpp
  engine/core/input_pad.cpp
  engine/core/input_refresh.cpp
  engine/graphics/backbuffer.cpp
  engine/graphics/image_susie.cpp
  engine/graphics/image_zag.cpp
  engine/graphics/lzss.cpp
  engine/graphics/surface.cpp
  engine/graphics/texture.cpp
  engine/scene/height_field.cpp
  engine/scene/mesh.cpp
  engine/scene/model_xfile.cpp
  engine/scene/model_xfile_mesh.cpp
  engine/scene/primitive3d.cpp
  engine/scene/scene.cpp
  engine/scene/skin_mesh.cpp
  engine/sprite/font_buffer.cpp
  engine/sprite/primitive.cpp
  engine/sprite/primitive_queue.cpp
  engine/sprite/sprite.cpp
  game/data/effect_cell_table.cpp
  game/data/notice_kind_table.cpp
  game/data/player_shot_kind_table.cpp
  game/frontend/form_select.cpp
  game/frontend/record_rows.cpp
  game/frontend/replay_select.cpp
  game/frontend/result_replay.cpp
  game/frontend/result_tally.cpp
  game/frontend/screen_kit.cpp
  game/frontend/title.cpp
  game/frontend/unlock_shop_draw.cpp
  game/pools/options.cpp
  game/stage/item_passes.cpp
  game/stage/stage_events_stage5.cpp
  game/stage/stage_events_stage6.cpp
  game/stage/state_hash.cpp
  platform/dmusic/performance.cpp
  platform/dplay8/peer.cpp
  platform/dplay8/session.cpp
  platform/dshow/graph.cpp
  platform/dshow/movie_stream.cpp
  platform/win32/sync_critical_section.cpp
  tools/mkdata/demo_height_module.cpp
  tools/mkdata/demo_models_module.cpp
  tools/mkdata/demo_music_module.cpp
  tools/mkdata/demo_scene_module.cpp
  tools/mkdata/demo_shader_module.cpp
  tools/mkdata/demo_sheet_module.cpp
  tools/mkdata/demo_sound_module.cpp
  tools/mkdata/dialogue_module.cpp
  tools/mkdata/enemy_pictures.cpp
  tools/mkdata/fade_pictures.cpp
  tools/mkdata/frontend_backgrounds.cpp
  tools/mkdata/gothic_text.cpp
  tools/mkdata/hud_panel_pictures.cpp
  tools/mkdata/menu_pictures.cpp
  tools/mkdata/movie_module.cpp
  tools/mkdata/music_module.cpp
  tools/mkdata/stage_templates_module.cpp
  tools/mkdata/stage_waves.cpp
  tools/mkdata/start_settings_picture_module.cpp
  # A file-local function that another source's of the same name would overload: a call could
  # take the other one's, converting its argument.
  engine/audio/network.cpp
  engine/graphics/font_draw.cpp
  game/frontend/unlock_shop.cpp
  game/stage/stage_panels.cpp
  platform/win32/file_stream.cpp
  # A source a program takes from the library only when it calls into it: batched with others
  # it would come along with them, and with it what it calls (the game's entry).
  engine/app/app_main.cpp
  # A class with a member of a file-local type: included from a batch, GCC takes the source
  # for a header and warns.
  platform/win32/window_picture_shm.cpp
)

# halvorinth_library(NAME DIR [EXCLUDE regex] [LIBS ...]): a static library of every .cpp/.c below DIR.
function(halvorinth_library name dir)
  cmake_parse_arguments(ARG "" "EXCLUDE" "LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
  else()
    add_library(${name} STATIC ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/include)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(HALVORINTH_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON
                                             UNITY_BUILD_BATCH_SIZE ${HALVORINTH_UNITY_BATCH})
    foreach(file IN LISTS srcs)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${file})
      if(relative IN_LIST HALVORINTH_UNITY_ALONE)
        set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
endfunction()

# Test sources are compiled HALVORINTH_TEST_BATCH at a time in one translation unit each: most of
# a test source's compile time is GoogleTest's and the platform's headers, read once a batch
# instead of once a file (a cold build of the tests takes a fraction of the time).
# A batch file first includes, at global scope, every header its sources include, then each
# source inside a namespace of its own, so that the sources' file-local helpers, constants and
# using-directives stay apart as in files of their own (every header has an include guard, so
# a source's own includes add nothing there). A source that opens a named namespace at its top
# level (one its fixture header declares) opens one inside its batch namespace instead, which is
# told to see the outer one's names. 0 or 1 compiles every source by itself.
set(HALVORINTH_TEST_BATCH 48 CACHE STRING "Test sources compiled together in one translation unit")

# halvorinth_test_batches(EXE SOURCES OUT): the sources EXE compiles for the test SOURCES.
# The batch files are written into the build folder (only when their text changes) with paths
# relative to the source tree, so that the compiler cache finds them from another checkout; the
# build configures again when a test source changes (its includes may have).
function(halvorinth_test_batches exe files out)
  if(HALVORINTH_TEST_BATCH LESS 2)
    set(${out} ${files} PARENT_SCOPE)
    return()
  endif()
  set(result "")
  set(declared "")
  set(text "")
  set(count 0)
  set(index 0)
  list(LENGTH files left)
  foreach(file IN LISTS files)
    math(EXPR left "${left} - 1")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    get_filename_component(folder ${file} DIRECTORY)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${file})
    get_filename_component(stem ${file} NAME_WE)
    # The source's opening lines up to its first declaration (includes, with the extern "C"
    # blocks around some), then any include further down; the namespaces it opens at its top
    # level. A source that replaces the global allocation functions cannot go in a namespace.
    file(STRINGS ${file} lines REGEX "^[^/ ]")  # the lines at the top level, no comments
    set(head "")
    set(opened "")
    set(alone OFF)
    set(opening ON)
    foreach(line IN LISTS lines)
      if(line MATCHES "^#include \"([^\"]+)\"")
        # A header named beside the source is named from the top of the tree.
        set(header ${CMAKE_MATCH_1})
        if(EXISTS ${folder}/${header})
          get_filename_component(header ${folder}/${header} ABSOLUTE)
          file(RELATIVE_PATH header ${CMAKE_SOURCE_DIR} ${header})
          set(line "#include \"${header}\"")
        endif()
      endif()
      if(line MATCHES "^#include ")
        string(APPEND head "${line}\n")
      elseif(opening AND line MATCHES "^(#|extern \"C\" {|}$)")
        string(APPEND head "${line}\n")
      else()
        set(opening OFF)
      endif()
      if(line MATCHES "^namespace ([A-Za-z0-9_:]+) {")
        list(APPEND opened ${CMAKE_MATCH_1})
      elseif(line MATCHES "operator (new|delete)\\(")
        set(alone ON)
      endif()
    endforeach()
    if(alone)
      list(APPEND result ${file})
    else()
      string(APPEND text "${head}namespace batched_${stem} {\n")
      list(REMOVE_DUPLICATES opened)
      foreach(name IN LISTS opened)
        list(APPEND declared ${name})
        string(APPEND text "namespace ${name} {\nusing namespace ::${name};\n}\n")
      endforeach()
      string(APPEND text "#include \"${relative}\"\n}  // namespace batched_${stem}\n")
      math(EXPR count "${count} + 1")
    endif()
    if(count GREATER 0 AND (count EQUAL HALVORINTH_TEST_BATCH OR left EQUAL 0))
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/batches/${exe}_${index}.cpp)
      # The namespaces the sources open exist (empty) before the first is told to see one.
      list(REMOVE_DUPLICATES declared)
      foreach(name IN LISTS declared)
        string(PREPEND text "namespace ${name} {}\n")
      endforeach()
      file(WRITE ${batch}.new "${text}")
      file(COPY_FILE ${batch}.new ${batch} ONLY_IF_DIFFERENT)
      file(REMOVE ${batch}.new)
      list(APPEND result ${batch})
      set(text "")
      set(declared "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# halvorinth_tests(DIR LIBS ...): every *_test.cpp in DIR becomes one test program named
# after the folder; files named *_threads_test.cpp go to a second program labelled "threads"
# (the ThreadSanitizer run picks those up), and files named *_long_test.cpp, whole stages that
# take minutes, to a third labelled "long" (the sanitizer run of CI runs them, ./test does not).
function(halvorinth_tests dir)
  cmake_parse_arguments(ARG "CP932" "" "LIBS" ${ARGN})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${dir})
  string(REPLACE "/" "_" base "${rel}")
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB threaded CONFIGURE_DEPENDS ${dir}/*_threads_test.cpp)
  file(GLOB long CONFIGURE_DEPENDS ${dir}/*_long_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(REMOVE_ITEM support ${all} "")
  set(plain ${all})
  if(threaded)
    list(REMOVE_ITEM plain ${threaded})
  endif()
  if(long)
    list(REMOVE_ITEM plain ${long})
  endif()
  foreach(kind plain threaded long)
    if(NOT ${kind})
      continue()
    endif()
    if(kind STREQUAL "plain")
      set(exe ${base}_test)
      set(labels unit)
    elseif(kind STREQUAL "long")
      set(exe ${base}_long_test)
      set(labels long)
    else()
      set(exe ${base}_threads_test)
      set(labels threads)
      # One target that builds every threads program: the ThreadSanitizer run needs no more.
      if(NOT TARGET threads_tests)
        add_custom_target(threads_tests)
      endif()
      add_dependencies(threads_tests ${exe})
    endif()
    halvorinth_test_batches(${exe} "${${kind}}" sources)
    add_executable(${exe} ${sources} ${support})
    # The code under test keeps its build's optimisation; the tests' own code (assertions, fixtures,
    # expected values) does little work and compiles at -O0 in half the time of -O1, a third under
    # the sanitizers.
    target_compile_options(${exe} PRIVATE -O0)
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/include ${CMAKE_SOURCE_DIR}/tests)
    # A threads program takes the game's test harness (and with it the demo folder the build
    # writes, a long run of the generator under ThreadSanitizer) only where a source of its own
    # includes the harness, and the whole game only where one includes more of it than its core
    # and data: the ThreadSanitizer build compiles no more than the threads programs use.
    set(libs ${ARG_LIBS})
    if(kind STREQUAL "threaded")
      set(harness_used FALSE)
      set(game_used FALSE)
      foreach(source IN LISTS threaded)
        file(STRINGS ${source} game_includes REGEX "#include \"game/")
        if(game_includes MATCHES "#include \"game/harness/")
          set(harness_used TRUE)
        endif()
        list(FILTER game_includes EXCLUDE REGEX "#include \"game/(core|data)/")
        if(game_includes)
          set(game_used TRUE)
        endif()
      endforeach()
      if(NOT harness_used)
        list(REMOVE_ITEM libs game_test_harness)
      endif()
      if(NOT game_used AND halvorinth_game IN_LIST libs)
        list(TRANSFORM libs REPLACE "^halvorinth_game$" halvorinth_core)
      endif()
    endif()
    target_link_libraries(${exe} PRIVATE ${libs} halvorinth_test_main halvorinth_build_folders
                                         GTest::gtest GTest::gmock Threads::Threads)
    halvorinth_link_platform(${exe})
    if(ARG_CP932)
      halvorinth_cp932(${exe})
    endif()
    if(kind STREQUAL "long")
      halvorinth_register_tests(${exe} "${labels}" ".*" ${HALVORINTH_LONG_TEST_DEADLINE})
    else()
      halvorinth_register_tests(${exe} "${labels}" "${HALVORINTH_SPLIT_SUITES}"
                                ${HALVORINTH_TEST_DEADLINE})
    endif()
  endforeach()
endfunction()

# Every test has a deadline: HALVORINTH_TEST_DEADLINE seconds for one test, or
# HALVORINTH_LONG_TEST_DEADLINE for one that plays whole stages (the test programs' watchdog ends a
# program whose test runs past it, naming the test), and a CTest timeout for the process that
# runs them, at most HALVORINTH_TEST_TIMEOUT_CAP seconds. The sanitizer presets raise them.
set(HALVORINTH_TEST_DEADLINE 120 CACHE STRING "Seconds one test may run")
set(HALVORINTH_LONG_TEST_DEADLINE 300 CACHE STRING "Seconds one test labelled long may run")
set(HALVORINTH_TEST_TIMEOUT_CAP 600 CACHE STRING "Seconds one test process may run")
# Suites one process runs together until it holds this many tests (1: one process a suite); the
# sanitizer preset groups them, where a process's start and leak scan cost more than most suites.
set(HALVORINTH_TEST_GROUP 1 CACHE STRING "Tests one process gathers from consecutive suites")

# halvorinth_register_tests(EXE LABELS SPLIT DEADLINE): once EXE is linked, lists its tests and registers
# one CTest test per test suite (the suites matching the regular expression SPLIT one per test:
# those whose tests each take long): a program started per test would spend more time loading
# than testing.
function(halvorinth_register_tests exe labels split deadline)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake")
  set(env "SDL_VIDEODRIVER=dummy|SDL_AUDIODRIVER=dummy")
  add_custom_command(
    TARGET ${exe} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${exe}> -D OUT=${list_file} -D PREFIX=${exe}
            "-D LABELS=${labels}" -D DEADLINE=${deadline}
            -D TIMEOUT_CAP=${HALVORINTH_TEST_TIMEOUT_CAP} "-D SPLIT=${split}"
            -D GROUP=${HALVORINTH_TEST_GROUP}
            "-D ENVIRONMENT=${env}" -P ${HALVORINTH_CMAKE_DIR}/discover_suites.cmake
    BYPRODUCTS ${list_file}
    VERBATIM)
  file(WRITE ${include_file}
       "if(EXISTS [==[${list_file}]==])\n"
       "  include([==[${list_file}]==])\n"
       "else()\n"
       "  add_test([==[${exe}_NOT_BUILT]==] [==[${exe}_NOT_BUILT]==])\n"
       "  set_tests_properties([==[${exe}_NOT_BUILT]==] PROPERTIES TIMEOUT 10)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Every program takes the platform libraries whole: back ends register themselves (built-in
# modules such as "D3D8.DLL", COM classes) from static initialisers, which a plain archive link
# would drop because nothing names them.
# The programs named in HALVORINTH_CHECKED_KERNEL_PROGRAMS take the checked copy of the pixel
# kernels where the build makes one (see platform/CMakeLists.txt): whole, ahead of the others,
# it defines every kernel symbol, so nothing of the unchecked library is linked into them.
set(HALVORINTH_PLATFORM_AREAS win32 winmm d3d8 d3d8_kernels d3dx8 audio dsound dmusic dshow dinput8 imm32 dplay8 dxfile)
function(halvorinth_link_platform target)
  set(opts "LINKER:--whole-archive")
  foreach(area ${HALVORINTH_PLATFORM_AREAS})
    set(lib platform_${area})
    if(area STREQUAL "d3d8_kernels" AND TARGET platform_d3d8_kernels_checked
       AND target IN_LIST HALVORINTH_CHECKED_KERNEL_PROGRAMS)
      set(lib platform_d3d8_kernels_checked)
    endif()
    list(APPEND opts "$<TARGET_FILE:${lib}>")
    add_dependencies(${target} ${lib})
  endforeach()
  list(APPEND opts "LINKER:--no-whole-archive")
  target_link_options(${target} PRIVATE ${opts})
  target_link_libraries(${target} PRIVATE platform)
  # Image plug-ins are shared objects that call back into the program (LocalAlloc ...).
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()
