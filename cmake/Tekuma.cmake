# Shared build helpers.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# A library's own symbols bound to its own definitions at link time, only
# its weak and unique variables left open (cmake/datasymbols.py lists them
# from the objects before each link): calls between the library's files go
# straight to the function instead of through a table entry, and a
# program's start looks up none of its functions, vtables, type
# descriptions and variables by name (a thousand of the core library's,
# then its 370 variables, before). Nothing replaces a library's function or
# variable by a definition of the same name elsewhere (hooks are set
# explicitly).
function(tekuma_bind_locally target)
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}.variables)
  set(objects ${CMAKE_CURRENT_BINARY_DIR}/${target}.objects)
  file(GENERATE OUTPUT ${objects} CONTENT "$<JOIN:$<TARGET_OBJECTS:${target}>,\n>\n")
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND ${Python3_EXECUTABLE} ${TEKUMA_CMAKE_DIR}/datasymbols.py ${list} ${CMAKE_NM} ${objects} VERBATIM)
  target_link_options(${target} PRIVATE -Wl,--dynamic-list=${list})
endfunction()

set(TEKUMA_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" TEKUMA_HAVE_PACKED_RELOCATIONS)

# A library's relative relocations packed into a bitmap table where the
# linker and the C library have it: every program of the library maps,
# reads and applies a few kilobytes at its start instead of a table of
# a quarter of a megabyte.
function(tekuma_pack_relocations target)
  if(TEKUMA_HAVE_PACKED_RELOCATIONS)
    target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
  endif()
endfunction()

# The code and variables that a program's start and exit run through and
# write, gathered at the head of the library's code and data
# (cmake/startorder.ld, written by scripts/startorder.py): left where their
# files put them, the constructors and destructors of the globals of a few
# hundred files reached nearly every 64 KB of the core's code, a page fault
# each (the kernel maps the neighbouring pages too, which the exit unmaps
# again), and a page of zeroed data for each file. -ffunction-sections and
# -fdata-sections give each function and variable a section of its own for
# the script to name; the rest keep their order. Placement only: the order
# of the constructors is the link order of the files, as before.
function(tekuma_gather_start target)
  target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
  target_link_options(${target} PRIVATE -Wl,-T,${TEKUMA_CMAKE_DIR}/startorder.ld)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TEKUMA_CMAKE_DIR}/startorder.ld)
endfunction()

# Sources of a module: every .cpp under the given folders, tests excluded.
function(tekuma_sources out)
  set(all "")
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# In the sanitized build the code under test is instrumented and the tests
# and benchmarks' own sources are not: the runtime still watches every
# allocation, and the libraries' loads, stores and arithmetic stay checked,
# while the instrumentation of the large test sources cost more than half of
# the whole build on two processors.
function(tekuma_uninstrumented)
  if(TEKUMA_SANITIZE)
    set_source_files_properties(${ARGN}
                                PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all")
  endif()
endfunction()

# The program of a tests/ folder, built from every .cpp in it; sets
# <name>_made in the caller when there was anything to build.
function(tekuma_test_program name dir)
  set(${name}_made FALSE PARENT_SCOPE)
  if(NOT TEKUMA_TESTS)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  tekuma_uninstrumented(${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TEKUMA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TEKUMA_TEST_DATA="${dir}/data"
    TEKUMA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(${name}_made TRUE PARENT_SCOPE)
endfunction()

# One test program per tests/ folder: tekuma_tests(name folder lib...).
# A folder that holds no test yet makes no program.
function(tekuma_tests name dir)
  tekuma_test_program(${name} ${dir} ${ARGN})
  if(NOT ${name}_made)
    return()
  endif()
  # One CTest entry per program (or per shard of it): starting a sanitized
  # process per test cost far more than the tests themselves. Failures still
  # name the test.
  tekuma_add_test_shards(${name} ${name} --gtest_brief=1)
  # Headless, asked for: a display in the environment would show the windows.
  # Each takes a processor of the "cpu" resource (see scripts/test.sh): the
  # X tests, which spend their time waiting on their displays, take none and
  # run beside them.
  tekuma_shard_properties(${name} "TEKUMA_TESTING=1;TEKUMA_PRESENTER=headless" RESOURCE_GROUPS "cpu:1")
endfunction()

# A program that runs for minutes is split into shards, each a CTest entry
# of its own that runs every n-th test of the program (GoogleTest's own
# sharding), so that `ctest -j` spreads it over the processors instead of
# leaving one of them waiting on it at the end. Set TEKUMA_SHARDS_<program>
# before the program is made; TEKUMA_APART_<program> lists filters of tests
# long enough to run as entries of their own (the shards leave them out).
# Such programs (and TEKUMA_COST_<program>, in seconds of a CI run) are
# started first: without an earlier run's times CTest starts tests in the
# order they are made.
function(tekuma_add_test_shards name)
  set(n 1)
  if(DEFINED TEKUMA_SHARDS_${name})
    set(n ${TEKUMA_SHARDS_${name}})
  endif()
  set(cost 0)
  if(DEFINED TEKUMA_COST_${name})
    math(EXPR cost "${TEKUMA_COST_${name}} / ${n}")
  endif()
  set(rest "")
  foreach(filter ${TEKUMA_APART_${name}})
    string(REGEX REPLACE "[^A-Za-z0-9_]" "" part "${filter}")
    add_test(NAME ${name}_${part} COMMAND ${ARGN} --gtest_filter=${filter})
    # Before the shards: a long test alone is the one to start first.
    math(EXPR first "${cost} + 1")
    set_tests_properties(${name}_${part} PROPERTIES COST ${first})
    set_property(DIRECTORY APPEND PROPERTY TEKUMA_APART_TESTS_${name} ${name}_${part})
    list(APPEND rest ${filter})
  endforeach()
  set(args ${ARGN})
  if(rest)
    list(JOIN rest ":" rest)
    list(APPEND args --gtest_filter=-${rest})
  endif()
  if(n EQUAL 1)
    add_test(NAME ${name} COMMAND ${args})
    set_tests_properties(${name} PROPERTIES COST ${cost})
    set_property(DIRECTORY APPEND PROPERTY TEKUMA_SHARD_TESTS_${name} ${name})
    return()
  endif()
  math(EXPR last "${n} - 1")
  foreach(i RANGE ${last})
    math(EXPR k "${i} + 1")
    add_test(NAME ${name}_${k}of${n} COMMAND ${args})
    set_tests_properties(${name}_${k}of${n} PROPERTIES COST ${cost})
    set_property(DIRECTORY APPEND PROPERTY TEKUMA_SHARD_TESTS_${name} ${name}_${k}of${n})
  endforeach()
endfunction()

# Sets the environment (and any further properties) of every entry of a
# program; each shard is told which one it is.
function(tekuma_shard_properties name environment)
  get_property(apart DIRECTORY PROPERTY TEKUMA_APART_TESTS_${name})
  foreach(t ${apart})
    set_tests_properties(${t} PROPERTIES ENVIRONMENT "${environment}" ${ARGN})
  endforeach()
  get_property(tests DIRECTORY PROPERTY TEKUMA_SHARD_TESTS_${name})
  list(LENGTH tests n)
  set(i 0)
  foreach(t ${tests})
    set(env "${environment}")
    if(n GREATER 1)
      list(APPEND env "GTEST_TOTAL_SHARDS=${n}" "GTEST_SHARD_INDEX=${i}")
    endif()
    set_tests_properties(${t} PROPERTIES ENVIRONMENT "${env}" ${ARGN})
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()

# Resources of a module: tekuma_resources(target file.rc). The resource
# compiler turns the text into a source that registers the resources under
# the module's handle when it is loaded.
function(tekuma_resources target file)
  get_filename_component(abs ${file} ABSOLUTE)
  get_filename_component(stem ${file} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_rc.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND tekuma_rc ${abs} ${out} ${out}.d
    DEPENDS ${abs} tekuma_rc
    DEPFILE ${out}.d
    COMMENT "Compiling resources ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# A test program of what a person sees: tekuma_x11_tests(name folder lib...).
# It runs on a virtual X display of its own (scripts/xvfb-test.sh) and fails
# rather than waits when the display or the tools it drives are missing.
function(tekuma_x11_tests name dir)
  tekuma_test_program(${name} ${dir} ${ARGN})
  if(NOT ${name}_made)
    return()
  endif()
  # Its drivers find windows through the tool beside it (see scripts/xvfb-test.sh).
  add_dependencies(${name} tekuma_xwindow)
  tekuma_add_test_shards(${name} ${PROJECT_SOURCE_DIR}/scripts/xvfb-test.sh $<TARGET_FILE:${name}> --gtest_brief=1)
  # Each run (each shard) has a display of its own, so they may run side by side.
  tekuma_shard_properties(${name} "" TIMEOUT 900)
endfunction()

# The message files, written from the message source into the plug-in folder
# beside the core library, where the start-up reads them.
function(tekuma_messages target source)
  get_filename_component(abs ${source} ABSOLUTE)
  set(dir ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/qzPlugins)
  set(out ${dir}/tkmdmsg1.msg ${dir}/tkmdmsg2.msg)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND tekuma_msgc ${abs} ${dir}
    DEPENDS ${abs} tekuma_msgc
    COMMENT "Writing the message files"
    VERBATIM)
  add_custom_target(${target}_messages ALL DEPENDS ${out})
  add_dependencies(${target} ${target}_messages)
endfunction()
