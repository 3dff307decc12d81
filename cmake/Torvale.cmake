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

set(TORVALE_ROOT "${CMAKE_SOURCE_DIR}")
set(TORVALE_WARNINGS -Wall -Wextra)

function(torvale_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${TORVALE_ROOT}")
  target_compile_options(${target} PRIVATE ${TORVALE_WARNINGS})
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
