# Helpers shared by every library folder.
#
#   torvale_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#       A static library. Includes are rooted at the repository: #include "platform/core/Result.h".
#       DEPS are public (headers of ours include theirs); PRIVATE_DEPS are for .cpp files only.
#       Every library whose headers a file of the library includes is declared, directly.
#   torvale_interface(<target> [DEPS ...])
#       A header-only library: nothing to compile, its DEPS pass on to whoever uses it.
#   torvale_tests(<target> SOURCES ... [DEPS ...])
#       One GoogleTest binary per library (gtest_main linked), discovered into CTest.
#   torvale_bench(<target> SOURCES ... [DEPS ...])
#       A Google Benchmark program; built with everything, never run by CTest.
#
# Build time. Every compiled target is a unity build: its sources are compiled in batches of
# TORVALE_UNITY_BATCH_SIZE, so the headers they share are parsed once per batch, not once per
# file. Sources of one target therefore share a translation unit: file-local names (anonymous
# namespaces, statics, macros) must not clash within a target. And every target reuses one of two
# precompiled headers that hold the standard library and GoogleTest only (never a header of ours,
# so that editing one of ours never rebuilds everything): torvale_pch for libraries and
# benchmarks, torvale_test_pch for test binaries. Both are switched off with
# -DTORVALE_UNITY_BUILD=OFF -DTORVALE_PCH=OFF, which checks that each file still compiles alone.

set(TORVALE_ROOT "${CMAKE_SOURCE_DIR}")
set(TORVALE_WARNINGS -Wall -Wextra)

# The standard headers that most of our files include; the precompiled headers hold these.
set(TORVALE_PCH_STD_HEADERS
    <algorithm> <atomic> <chrono> <cstddef> <cstdint> <cstdlib> <cstring> <map> <memory>
    <mutex> <new> <string> <thread> <utility> <vector>)

# Applies the unity build and the shared precompiled header to a compiled target.
function(_torvale_build_speed target pch)
  if(TORVALE_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${TORVALE_UNITY_BATCH_SIZE})
    # That warning is about a header's class deriving from an anonymous-namespace type; in a
    # unity batch every source is an included file, so a test fixture in an anonymous namespace
    # would set it off. Builds without unity batches keep it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(TORVALE_PCH AND TARGET ${pch})
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
endfunction()

# Makes the two precompiled-header donors. A target that reuses a precompiled header must be
# compiled with the same flags as its donor, so each donor carries exactly the flags of the
# targets that reuse it (the warnings, and GoogleTest's definitions for the tests).
function(torvale_precompiled_headers)
  if(NOT TORVALE_PCH)
    return()
  endif()
  set(_cxx_headers "")
  foreach(_h IN LISTS TORVALE_PCH_STD_HEADERS)
    list(APPEND _cxx_headers "$<$<COMPILE_LANGUAGE:CXX>:${_h}>")
  endforeach()
  add_library(torvale_pch OBJECT "${TORVALE_ROOT}/cmake/pch/PchDonor.cpp")
  target_compile_options(torvale_pch PRIVATE ${TORVALE_WARNINGS})
  target_precompile_headers(torvale_pch PRIVATE ${_cxx_headers})
  if(TORVALE_BUILD_TESTS)
    add_library(torvale_test_pch OBJECT "${TORVALE_ROOT}/cmake/pch/PchDonor.cpp")
    target_compile_options(torvale_test_pch PRIVATE ${TORVALE_WARNINGS})
    target_link_libraries(torvale_test_pch PRIVATE GTest::gtest)
    target_precompile_headers(torvale_test_pch PRIVATE
      ${_cxx_headers} "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h>>")
  endif()
endfunction()

function(torvale_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${TORVALE_ROOT}")
  target_compile_options(${target} PRIVATE ${TORVALE_WARNINGS})
  _torvale_build_speed(${target} torvale_pch)
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

function(torvale_interface target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE "${TORVALE_ROOT}")
  if(ARG_DEPS)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

function(torvale_tests target)
  if(NOT TORVALE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE "${TORVALE_ROOT}")
  target_compile_options(${target} PRIVATE ${TORVALE_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest GTest::gtest_main)
  _torvale_build_speed(${target} torvale_test_pch)
  # Discover at test time: a test binary never runs as part of the build.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()

function(torvale_bench target)
  if(NOT TORVALE_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE "${TORVALE_ROOT}")
  target_compile_options(${target} PRIVATE ${TORVALE_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  _torvale_build_speed(${target} torvale_pch)
endfunction()

macro(torvale_add_library_folders)
  file(GLOB _torvale_lists RELATIVE "${TORVALE_ROOT}"
       "${TORVALE_ROOT}/*/CMakeLists.txt" "${TORVALE_ROOT}/*/*/CMakeLists.txt")
  list(SORT _torvale_lists)
  foreach(_list IN LISTS _torvale_lists)
    get_filename_component(_dir "${_list}" DIRECTORY)
    if(_dir MATCHES "^(build|\\.|cmake)" OR _dir MATCHES "/tests$")
      continue()
    endif()
    add_subdirectory("${_dir}")
  endforeach()
endmacro()
