# Build conventions shared by every folder.

enable_testing()

# A recompile of unchanged sources comes from ccache when it is installed (CCACHE_DISABLE=1 turns
# it off for one run); a launcher given by the caller stays.
find_program(YARVO_CCACHE ccache)
foreach(lang C CXX)
  if(YARVO_CCACHE AND NOT CMAKE_${lang}_COMPILER_LAUNCHER)
    set(CMAKE_${lang}_COMPILER_LAUNCHER ${YARVO_CCACHE})
  endif()
endforeach()

# The device's file system as the build lays it out; the program folder is self-contained.
set(YARVO_DEVICE_DIR "${CMAKE_BINARY_DIR}/device" CACHE PATH "Device root the build populates")
set(YARVO_PROGRAM_DIR "${YARVO_DEVICE_DIR}/Program Files/Yarvo")
file(MAKE_DIRECTORY "${YARVO_PROGRAM_DIR}")

add_library(yarvo_options INTERFACE)
target_compile_options(yarvo_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>
  $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<BOOL:${YARVO_WERROR}>,$<NOT:$<BOOL:${YARVO_FUZZ}>>>:-Werror>)
# GCC 12's optimiser reports reference counting and "text" + string as use after free and overlapping
# copies where there are none; they stay warnings so optimised builds compile (the sanitizer
# build checks the real thing at run time).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(yarvo_options INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:-Wno-error=use-after-free -Wno-error=restrict>)
endif()
if(YARVO_SANITIZE)
  # Test programs' own code (YARVO_TEST_CODE, set by yarvo_test) is checked for memory errors only:
  # the undefined-behaviour checks are for the code under test, and cost the tests' compile a fifth.
  target_compile_options(yarvo_options INTERFACE
    -fsanitize=address$<$<NOT:$<BOOL:$<TARGET_PROPERTY:YARVO_TEST_CODE>>>:,undefined>
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(yarvo_options INTERFACE -fsanitize=address,undefined)
endif()
if(YARVO_FUZZ)
  # Undefined behaviour stops a fuzz run like a crash does, rather than scrolling past in its log.
  target_compile_options(yarvo_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  target_link_options(yarvo_options INTERFACE -fsanitize=address,undefined)
endif()

# nettle's hashes and ciphers, linked by the platform (SHA-1) and the api library (MD5, Salsa20).
find_package(PkgConfig REQUIRED)
pkg_check_modules(YARVO_NETTLE REQUIRED IMPORTED_TARGET GLOBAL nettle)

# Every target of the tree finds its libraries beside itself.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_SKIP_BUILD_RPATH OFF)

# yarvo_module(<target> <file name> SOURCES ...)
# A shared library in the program folder that carries the file name the system uses
# ("api.dll", "connection.dll", ...). Its soname is that file name, so modules that link it
# find it beside themselves at run time.
function(yarvo_module target filename)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  get_filename_component(stem ${filename} NAME_WE)
  get_filename_component(ext ${filename} LAST_EXT)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${stem} SUFFIX ${ext}
    LIBRARY_OUTPUT_DIRECTORY "${YARVO_PROGRAM_DIR}"
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  target_link_libraries(${target} PRIVATE yarvo_options platform)
  # Calls the module's DllMain with its own instance handle when it is loaded (compiled once, in
  # platform/CMakeLists.txt).
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:module_entry>)
  yarvo_stamp_link_time(${target})
endfunction()

# The link time goes into the module's image header after each link, as the platform's linker
# writes it: objects from the compiler cache never carry a stale one.
function(yarvo_stamp_link_time target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/platform/tools/stamp_module.py $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# yarvo_program(<target> <file name> SOURCES ...): an executable in the program folder.
function(yarvo_program target filename)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  get_filename_component(stem ${filename} NAME_WE)
  get_filename_component(ext ${filename} LAST_EXT)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${stem} SUFFIX "${ext}"
    RUNTIME_OUTPUT_DIRECTORY "${YARVO_PROGRAM_DIR}"
    BUILD_RPATH "$ORIGIN")
  target_link_libraries(${target} PRIVATE yarvo_options platform)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:module_entry> $<TARGET_OBJECTS:program_entry>)
  yarvo_stamp_link_time(${target})
endfunction()

# yarvo_resources(<target> <description file>)
# Packs the resources listed in the description file (icons, bitmaps, PNG data under custom
# types such as GIF, strings, menu bars, version texts; the format is described at the top of
# platform/tools/pack_resources.py) into the target, where FindResourceW/LoadResource,
# LoadStringW and SHCreateMenuBar find them by the target's own instance handle.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(yarvo_resources target description)
  get_filename_component(description ${description} ABSOLUTE)
  set(packer ${CMAKE_SOURCE_DIR}/platform/tools/pack_resources.py)
  set(packed ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${packed}
    COMMAND Python3::Interpreter ${packer} ${description} ${packed} --depfile ${packed}.d
    DEPENDS ${description} ${packer}
    DEPFILE ${packed}.d
    COMMENT "Packing the resources of ${target}")
  target_sources(${target} PRIVATE ${packed})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/platform/include)
endfunction()

# yarvo_exports(<target> <module definition file>)
# Exports by ordinal: the "EXPORTS" lines of the definition file ("Function @240") let
# GetProcAddress find the target's functions by number (platform/tools/pack_exports.py).
function(yarvo_exports target definition)
  get_filename_component(definition ${definition} ABSOLUTE)
  set(packer ${CMAKE_SOURCE_DIR}/platform/tools/pack_exports.py)
  set(packed ${CMAKE_CURRENT_BINARY_DIR}/${target}_exports.cpp)
  add_custom_command(OUTPUT ${packed}
    COMMAND Python3::Interpreter ${packer} ${definition} ${packed}
    DEPENDS ${definition} ${packer}
    COMMENT "Export ordinals of ${target}")
  target_sources(${target} PRIVATE ${packed})
endfunction()

# yarvo_artwork_resources(<target> <set>): packs a set of the artwork that resources/artwork draws
# at build time: "icons" (the program's contact, group and presence icons) or "strips" (the api
# library's flag and smiley strips).
set(YARVO_ARTWORK_DIR "${CMAKE_BINARY_DIR}/artwork")
function(yarvo_artwork_resources target set)
  yarvo_resources(${target} ${YARVO_ARTWORK_DIR}/${set}.res)
  add_dependencies(${target} artwork)
endfunction()

# yarvo_test(<target> SOURCES ... LIBS ...): the one test program of a folder. It runs with
# the program folder on its library path, so it loads the modules the way the program does, and
# on a device root of its own (platform/testing/DeviceTest.h).
find_package(GTest REQUIRED)
function(yarvo_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT YARVO_TESTS)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE yarvo_options device_test GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    BUILD_RPATH "${YARVO_PROGRAM_DIR}")
  # A test program's own code is glue around the code under test: unoptimised and with line tables
  # only it compiles about three times faster, while the libraries it tests keep the build's
  # optimisation and debug information. (A precompiled test framework header was tried: with the
  # sanitizers it loads slower than it parses.)
  set_target_properties(${target} PROPERTIES YARVO_TEST_CODE ON)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O0 -g1>)
  target_compile_definitions(${target} PRIVATE
    YARVO_PROGRAM_DIR="${YARVO_PROGRAM_DIR}"
    YARVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    YARVO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  # One ctest entry per test suite, listed from the built program after each build: ctest runs the
  # suites apart and side by side, and a suite's tests share one process, as in a whole run. A suite
  # may hold many slow tests, so it has longer than the single test that `make ctest` allows.
  set(suites "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_PROGRAM=$<TARGET_FILE:${target}> -D SUITES_FILE=${suites}
      -P ${CMAKE_SOURCE_DIR}/cmake/TestSuites.cmake
    VERBATIM)
  set(ctest_include "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(GENERATE OUTPUT ${ctest_include} CONTENT "if(EXISTS \"${suites}\")
  include(\"${suites}\")
  foreach(suite IN LISTS yarvo_suites)
    add_test(\"\${suite}\" \"$<TARGET_FILE:${target}>\" \"--gtest_filter=\${suite}.*\")
    set_tests_properties(\"\${suite}\" PROPERTIES TIMEOUT 900 ENVIRONMENT
      \"ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1\")
  endforeach()
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${ctest_include})
endfunction()

# yarvo_fuzz(<target> SOURCES ... LIBS ...): a libFuzzer target, built only in the fuzz tree.
function(yarvo_fuzz target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE yarvo_options ${ARG_LIBS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzzers"
    BUILD_RPATH "${YARVO_PROGRAM_DIR}")
endfunction()

# yarvo_bench(<target> SOURCES ... LIBS ...): a Google Benchmark program.
function(yarvo_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE yarvo_options benchmark::benchmark ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench"
    BUILD_RPATH "${YARVO_PROGRAM_DIR}")
endfunction()
