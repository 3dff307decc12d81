# Fuzz targets: libFuzzer programs that feed outside bytes to one parser each, built only in the
# "fuzz" configuration (clang, AddressSanitizer + UndefinedBehaviorSanitizer, coverage for the
# fuzzer). Every other configuration skips them, and nothing of them is linked into the program.
#
#   torvale_fuzz(<name> SOURCES ... DEPS ... [SEEDS <source>] [DICT <file>])
#       Declared beside torvale_tests in the library's CMakeLists.txt; the sources live in the
#       library's fuzz/ folder. <name> is what scripts/fuzz takes (fuzz_pack, fuzz_zlib ...).
#       SEEDS is a small program that writes a seed corpus, with the project's own writers, into
#       the folder given as its argument; it runs at build time into build/fuzz/fuzz/<name>/seeds.
#       DICT is a libFuzzer dictionary (magic words, option names) copied beside the seeds.
#
# The fuzz configuration builds the aggregate target `torvale_fuzz`: each fuzz program, its
# seeds and its dictionary, and of the libraries only those the programs link. It declares the
# tests and benchmarks as the default configuration does (without building them), so that every
# folder's CMakeLists.txt configures there exactly as it does everywhere else.

option(TORVALE_FUZZ "Build the libFuzzer targets (clang only; the fuzz preset sets it)" OFF)

if(TORVALE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TORVALE_FUZZ needs clang (cmake --preset fuzz)")
  endif()
  # Everything in this configuration is instrumented, so that the fuzzer sees coverage inside
  # the libraries it drives, and checked by the sanitizers.
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  # The shared warning options name some that only g++ knows.
  add_compile_options(-Wno-unknown-warning-option)
  add_link_options(-fsanitize=address,undefined)
  set(TORVALE_FUZZ_OUTPUT "${CMAKE_BINARY_DIR}/fuzz")
  add_custom_target(torvale_fuzz)
endif()

function(torvale_fuzz name)
  if(NOT TORVALE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SEEDS;DICT" "SOURCES;DEPS" ${ARGN})
  set(out "${TORVALE_FUZZ_OUTPUT}/${name}")

  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${TORVALE_ROOT}")
  target_compile_options(${name} PRIVATE ${TORVALE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON RUNTIME_OUTPUT_DIRECTORY "${TORVALE_FUZZ_OUTPUT}/bin")
  add_dependencies(torvale_fuzz ${name})

  set(products)
  if(ARG_SEEDS)
    set(writer ${name}_seeds)
    add_executable(${writer} ${ARG_SEEDS})
    target_include_directories(${writer} PRIVATE "${TORVALE_ROOT}")
    target_compile_options(${writer} PRIVATE ${TORVALE_WARNINGS})
    target_link_libraries(${writer} PRIVATE ${ARG_DEPS})
    set_target_properties(${writer} PROPERTIES EXCLUDE_FROM_ALL ON)
    # The writer starts from an empty folder, so a seed it no longer writes does not linger.
    add_custom_command(OUTPUT "${out}/seeds.stamp"
                       COMMAND ${CMAKE_COMMAND} -E rm -rf "${out}/seeds"
                       COMMAND ${CMAKE_COMMAND} -E make_directory "${out}/seeds"
                       COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:${writer}> "${out}/seeds"
                       COMMAND ${CMAKE_COMMAND} -E touch "${out}/seeds.stamp"
                       DEPENDS ${writer}
                       COMMENT "Writing the seed corpus of ${name}")
    list(APPEND products "${out}/seeds.stamp")
  endif()
  if(ARG_DICT)
    add_custom_command(OUTPUT "${out}/dict"
                       COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT}" "${out}/dict"
                       DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT}")
    list(APPEND products "${out}/dict")
  endif()
  if(products)
    add_custom_target(${name}_corpus DEPENDS ${products})
    add_dependencies(torvale_fuzz ${name}_corpus)
  endif()
endfunction()
