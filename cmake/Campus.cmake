# Shared build helpers of the project.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest)

# ccache, when installed, with paths taken relative to the source folder so that a
# clone elsewhere (or a second work tree) reuses the objects another one compiled.
find_program(CAMPUS_CCACHE ccache)
if(CAMPUS_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # -Werror changes no object, so it stays out of the key: the ci and asan presets, which
  # set it, reuse what was compiled before they did (a cached object shows its warnings).
  # The sloppiness lets ccache cache the test programs' precompiled header and its users.
  # Depend mode takes the headers from the compiler's own dependency file instead of
  # running the preprocessor again on every miss, which all of a fresh machine's are.
  set(launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 CCACHE_IGNOREOPTIONS=-Werror
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CAMPUS_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

set(CAMPUS_RESOURCE_DIR ${PROJECT_SOURCE_DIR}/resources)

# A linker that takes a fraction of a second for what GNU ld takes several: the build links
# some forty test programs, each with the whole tree under it.
include(CheckLinkerFlag)
foreach(ld mold lld)
  check_linker_flag(CXX -fuse-ld=${ld} CAMPUS_HAS_LD_${ld})
  if(CAMPUS_HAS_LD_${ld})
    add_link_options(-fuse-ld=${ld})
    break()
  endif()
endforeach()

# Options for the test programs' own sources only, after the build type's: the ci preset
# compiles them at -O0 (most of their code is test scaffolding, and it is run once) while
# the code they test keeps -O2; the tests are the largest part of a CI build.
set(CAMPUS_TEST_COMPILE_OPTIONS "" CACHE STRING "Extra compile options for the test programs' sources")

function(campus_add_folders root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(dir ${l} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

function(campus_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # A unity build includes each source into a generated file, so gcc takes a class that a
  # source defines around an anonymous-namespace member for one defined in a header.
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The include root of the current folder's target, made in the build tree: the folder's
# own headers under the spelling the code uses (src/store/DBManager.h as
# "store/DBManager.h", tests/support/ui/UiDriver.h as "support/ui/UiDriver.h"), each a link
# to its source. A target sees its own root and the roots of what it links, nothing else,
# so a header of a library that is not linked does not resolve. A subfolder with its own
# CMakeLists.txt is another target and is left out.
function(campus_include_root target visibility)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(FIND "${rel}/" "/" slash)
  math(EXPR slash "${slash} + 1")
  string(SUBSTRING "${rel}/" ${slash} -1 spelled)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(REMOVE_RECURSE ${root})
  foreach(h IN LISTS headers)
    get_filename_component(dir ${h} DIRECTORY)
    set(own TRUE)
    while(dir)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
        set(own FALSE)
        break()
      endif()
      get_filename_component(dir ${dir} DIRECTORY)
    endwhile()
    if(own)
      get_filename_component(linkdir ${root}/${spelled}${h} DIRECTORY)
      file(MAKE_DIRECTORY ${linkdir})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${h} ${root}/${spelled}${h} SYMBOLIC)
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${root})
  target_include_directories(${target} ${visibility} ${root})
endfunction()

# campus_library(NAME [SOURCES ...] [DEPS ...] [PRIVATE_DEPS ...])
# Without SOURCES, every .cpp/.c of the folder is taken; a folder without any is a
# header-only library. DEPS are the libraries whose headers this one's headers include;
# PRIVATE_DEPS those only its sources use.
function(campus_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  if(NOT A_SOURCES)
    add_library(${name} INTERFACE)
    campus_include_root(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_DEPS} ${A_PRIVATE_DEPS} Threads::Threads)
    target_compile_definitions(${name} INTERFACE CAMPUS_RESOURCE_DIR="${CAMPUS_RESOURCE_DIR}")
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  campus_include_root(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads PRIVATE ${A_PRIVATE_DEPS})
  target_compile_definitions(${name} PUBLIC CAMPUS_RESOURCE_DIR="${CAMPUS_RESOURCE_DIR}")
  campus_warnings(${name})
endfunction()

# campus_preload(NAME SOURCE): a library the tests preload into the program (LD_PRELOAD) to
# stand in for a system call, NAME.so. Without the sanitizers, which the program it goes
# into already carries.
function(campus_preload name source)
  add_library(${name} MODULE ${source})
  target_compile_options(${name} PRIVATE -fno-sanitize=all)
  target_link_options(${name} PRIVATE -fno-sanitize=all)
  target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "")
  campus_warnings(${name})
endfunction()

# GoogleTest, GoogleMock and the standard library cost seconds in every test file; they are
# compiled once into a header that every test program reuses. Only third-party headers go
# in: the project's own resolve through each target's include root. The flags that matter
# to a precompiled header (build type, test options, sanitizers, -pthread) match the test
# programs'; the tests' own definitions (their data folder) are not in it, which both
# compilers accept.
function(campus_test_pch)
  if(TARGET campus_test_pch)
    return()
  endif()
  find_package(GTest REQUIRED)
  add_library(campus_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/TestPch.cpp)
  target_link_libraries(campus_test_pch PRIVATE GTest::gtest GTest::gmock PkgConfig::JSON Threads::Threads)
  target_compile_definitions(campus_test_pch PRIVATE CAMPUS_RESOURCE_DIR="${CAMPUS_RESOURCE_DIR}")
  # -pthread on every test file, not only where a library's flags bring it (pango's do):
  # the header is only used where _REENTRANT is as it was when it was compiled.
  target_compile_options(campus_test_pch PRIVATE ${CAMPUS_TEST_COMPILE_OPTIONS} -pthread)
  campus_warnings(campus_test_pch)
  target_precompile_headers(campus_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
    <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstdlib> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <optional> <set> <sstream> <stdexcept> <string>
    <string_view> <thread> <unordered_map> <utility> <vector>)
endfunction()

# campus_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT s] [COST n [Suite=n ...]])
# One GoogleTest executable; each of its suites becomes a CTest test (TIMEOUT is for one
# case). COST (seconds, roughly) marks programs whose tests take long: a parallel CTest
# starts them first, so a fresh machine, which has no recorded times yet, does not end
# waiting for one of them; Suite=n gives one suite a cost of its own.
function(campus_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS;LABELS;COST" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  find_package(GTest REQUIRED)
  add_executable(${name} ${A_SOURCES})
  campus_include_root(${name} PRIVATE)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock campus_test_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE CAMPUS_RESOURCE_DIR="${CAMPUS_RESOURCE_DIR}"
    CAMPUS_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  target_compile_options(${name} PRIVATE ${CAMPUS_TEST_COMPILE_OPTIONS} -pthread)
  campus_warnings(${name})
  campus_test_pch()
  target_precompile_headers(${name} REUSE_FROM campus_test_pch)
  set_target_properties(${name} PROPERTIES CAMPUS_TEST_LABELS "${A_LABELS}")
  if(NOT A_COST)
    set(A_COST 0)
  endif()
  # One CTest test per suite (cmake/GTestSuites.cmake), listed each time the program links.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  string(REPLACE ";" "," labels "${A_LABELS}")
  string(REPLACE ";" "," A_COST "${A_COST}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${name}> -D PROGRAM=${name} -D OUT=${suites}
      -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR} -D LABELS=${labels} -D TIMEOUT=${A_TIMEOUT} -D COST=${A_COST}
      -P ${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake
    BYPRODUCTS ${suites} VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include} "if(EXISTS [==[${suites}]==])\n  include([==[${suites}]==])\n"
    "else()\n  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# campus_bench(NAME SOURCES ... DEPS ... [BRIEF ARG...])
# BRIEF: the arguments of the program's brief run, the CTest test NAME/brief (label "bench",
# run by the optimised stage of scripts/test): each benchmark once or for a moment, at its
# smallest size. Its figures mean nothing; it fails on a crash, on a benchmark that reports
# an error and on a filter that matches nothing. A program without BRIEF gets the test
# disabled, so CTest lists it as not run.
function(campus_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;BRIEF" ${ARGN})
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  campus_include_root(${name} PRIVATE)
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark Threads::Threads)
  campus_warnings(${name})
  if(CAMPUS_TESTS)
    add_test(NAME ${name}/brief COMMAND ${name} ${A_BRIEF})
    set_tests_properties(${name}/brief PROPERTIES LABELS bench TIMEOUT 120
      FAIL_REGULAR_EXPRESSION "ERROR OCCURRED;Failed to match any benchmarks")
    if(NOT A_BRIEF)
      set_tests_properties(${name}/brief PROPERTIES DISABLED TRUE)
    endif()
  endif()
endfunction()

# campus_fuzzer(NAME SOURCES ... DEPS ...): libFuzzer target, clang only. It links the
# libraries of the tree it is built in (the asan preset compiles them with the fuzzer's
# coverage); `campus_fuzzers` builds every target and what it needs.
function(campus_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT TARGET campus_fuzzers)
    add_custom_target(campus_fuzzers)
  endif()
  add_executable(${name} ${A_SOURCES})
  add_dependencies(campus_fuzzers ${name})
  campus_include_root(${name} PRIVATE)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

# Third-party libraries, as imported targets usable from every folder.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET GLOBAL icu-i18n icu-uc)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET GLOBAL libplist-2.0)
pkg_check_modules(JSON REQUIRED IMPORTED_TARGET GLOBAL nlohmann_json)
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
pkg_check_modules(XML2 REQUIRED IMPORTED_TARGET GLOBAL libxml-2.0)
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET GLOBAL expat)
# Expat holds a large token back between reads from 2.6 on (and in some distributions' 2.5
# with the change backported); where it can, the reader turns that off and keeps its own watch.
include(CheckSymbolExists)
set(CMAKE_REQUIRED_INCLUDES ${EXPAT_INCLUDE_DIRS})
set(CMAKE_REQUIRED_LIBRARIES ${EXPAT_LINK_LIBRARIES})
check_symbol_exists(XML_SetReparseDeferralEnabled expat.h CAMPUS_EXPAT_REPARSE_DEFERRAL)
unset(CMAKE_REQUIRED_INCLUDES)
unset(CMAKE_REQUIRED_LIBRARIES)
if(CAMPUS_EXPAT_REPARSE_DEFERRAL)
  set_property(TARGET PkgConfig::EXPAT APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS
    CAMPUS_EXPAT_REPARSE_DEFERRAL=1)
endif()
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET GLOBAL libcurl)
pkg_check_modules(GLOOX REQUIRED IMPORTED_TARGET GLOBAL gloox)
pkg_check_modules(GNUTLS REQUIRED IMPORTED_TARGET GLOBAL gnutls)
pkg_check_modules(IDN REQUIRED IMPORTED_TARGET GLOBAL libidn)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET GLOBAL libjpeg)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo pangocairo pango fontconfig)
# Pango through FreeType alone: a page measures the characters the font lacks on a worker.
pkg_check_modules(PANGOFT2 REQUIRED IMPORTED_TARGET GLOBAL pangoft2)
# litehtml (with gumbo) has no pkg-config file, only its CMake package.
find_package(litehtml REQUIRED)
pkg_check_modules(GEOGRAPHIC REQUIRED IMPORTED_TARGET GLOBAL geographiclib)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET GLOBAL x11)
# Shared memory with the X server (MIT-SHM), for the window's pixels.
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET GLOBAL xext)
