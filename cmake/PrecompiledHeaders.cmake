# Precompiled headers shared by the whole tree.
#
# Most units include the same JUCE modules, and parsing them is most of a
# unit's compile time. The headers below are compiled once per set and every
# library, test program and benchmark reuses one of the sets through
# tandro_use_precompiled_headers():
#   tandro_pch        the JUCE modules up to juce_gui_basics and the common
#                     standard headers;
#   tandro_test_pch   the same and GoogleTest, for test programs;
#   tandro_gtest_pch  GoogleTest and the standard headers, for the test programs
#                     of libraries that use no more of JUCE than juce_core.
# Loading a set costs about as much as parsing juce_core, so a target that uses
# no more than juce_core (core, lunet, ...) takes none.
# Units whose flags differ from the shared ones (the NO_RTTI_SOURCES of
# tandro_library, files that switch the instruction set with
# "#pragma GCC target") are compiled without them.
#
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them: each unit then
# sees only what it includes itself, which is how to check that a header
# includes what it uses.

set(TANDRO_PCH_STANDARD_HEADERS
  <algorithm> <array> <atomic> <cmath> <cstdint> <functional> <map> <memory>
  <mutex> <optional> <set> <string> <string_view> <unordered_map> <utility> <vector>)
set(TANDRO_PCH_JUCE_HEADERS
  <juce_core/juce_core.h>
  <juce_events/juce_events.h>
  <juce_data_structures/juce_data_structures.h>
  <juce_graphics/juce_graphics.h>
  <juce_gui_basics/juce_gui_basics.h>)
set(TANDRO_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# With GCC, ccache's preprocessor mode needs the precompiled header named in the
# preprocessed output (the other half of its settings is in Ccache.cmake).
set(tandro_pch_options "")
if(CCACHE_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(tandro_pch_options $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()

set(tandro_pch_source "${CMAKE_BINARY_DIR}/tandro_pch.cpp")
if(NOT EXISTS "${tandro_pch_source}")
  file(WRITE "${tandro_pch_source}" "// Compiles the shared precompiled headers.\n")
endif()

function(_tandro_add_pch_set name)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  add_library(${name} STATIC "${tandro_pch_source}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  target_compile_options(${name} PRIVATE ${tandro_pch_options})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  if(tandro_pch_options)
    # Writes the digest that the compiler cache hashes in place of the header.
    set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_SOURCE_DIR}/cmake/pch-digest;${CMAKE_SOURCE_DIR};${CMAKE_BINARY_DIR};${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
  # The users' sanitizer flags, or GCC refuses the header as made with others.
  tandro_sanitize(${name})
  tandro_warnings(${name})
endfunction()

if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  _tandro_add_pch_set(tandro_pch LIBS juce::shared
                      HEADERS ${TANDRO_PCH_JUCE_HEADERS} ${TANDRO_PCH_STANDARD_HEADERS})
  if(TANDRO_BUILD_TESTS)
    _tandro_add_pch_set(tandro_test_pch LIBS juce::shared GTest::gmock GTest::gtest
                        HEADERS ${TANDRO_PCH_JUCE_HEADERS} ${TANDRO_PCH_STANDARD_HEADERS} ${TANDRO_PCH_TEST_HEADERS})
    _tandro_add_pch_set(tandro_gtest_pch LIBS juce::shared GTest::gmock GTest::gtest
                        HEADERS ${TANDRO_PCH_STANDARD_HEADERS} ${TANDRO_PCH_TEST_HEADERS})
  endif()
endif()

# The JUCE modules that need nothing of the shared set beyond juce_core.
set(tandro_pch_light_modules juce_core juce_audio_basics juce_audio_formats juce_cryptography juce_dsp)

# _tandro_uses_more_than_juce_core(<out> <files>...)
# TRUE when one of the files includes a JUCE module that needs more of the
# shared set than juce_core (juce_events and above), or
# includes a header of a library folder (<name/...> under libraries/ or src/,
# "File.h" beside the file or in tests/support) whose headers do.
function(_tandro_uses_more_than_juce_core out)
  foreach(file IN LISTS ARGN)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    get_filename_component(file_dir "${file}" DIRECTORY)
    foreach(line IN LISTS lines)
      set(dir "")
      if(line MATCHES "<(juce_[a-z_]+)/")
        if(NOT CMAKE_MATCH_1 IN_LIST tandro_pch_light_modules)
          set(${out} TRUE PARENT_SCOPE)
          return()
        endif()
      elseif(line MATCHES "<([A-Za-z0-9_]+)/")
        foreach(root libraries src)
          if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${root}/${CMAKE_MATCH_1}")
            set(dir "${CMAKE_SOURCE_DIR}/${root}/${CMAKE_MATCH_1}")
          endif()
        endforeach()
      elseif(line MATCHES "\"([^\"/]+)\"")
        if(EXISTS "${file_dir}/${CMAKE_MATCH_1}" AND NOT "${file_dir}/${CMAKE_MATCH_1}" IN_LIST ARGN)
          set(dir "${file_dir}")
        elseif(EXISTS "${CMAKE_SOURCE_DIR}/tests/support/${CMAKE_MATCH_1}")
          set(dir "${CMAKE_SOURCE_DIR}/tests/support")
        endif()
      endif()
      if(dir)
        _tandro_folder_uses_more_than_juce_core(heavy "${dir}")
        if(heavy)
          set(${out} TRUE PARENT_SCOPE)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# The answer for the headers of one folder, worked out once per configure run.
function(_tandro_folder_uses_more_than_juce_core out dir)
  get_property(done GLOBAL PROPERTY "TANDRO_JUCE_USE:${dir}" SET)
  if(done)
    get_property(known GLOBAL PROPERTY "TANDRO_JUCE_USE:${dir}")
  else()
    set_property(GLOBAL PROPERTY "TANDRO_JUCE_USE:${dir}" FALSE) # stops include cycles
    file(GLOB headers "${dir}/*.h" "${dir}/*/*.h")
    list(FILTER headers EXCLUDE REGEX "/tests/")
    _tandro_uses_more_than_juce_core(known ${headers})
    set_property(GLOBAL PROPERTY "TANDRO_JUCE_USE:${dir}" ${known})
  endif()
  set(${out} ${known} PARENT_SCOPE)
endfunction()

# tandro_use_precompiled_headers(<target> [TESTS] [FILES <files>...])
# Lets <target> reuse the shared precompiled headers that fit it: the JUCE set
# (with GoogleTest when TESTS) when the FILES, or the library headers they
# include, use more of JUCE than juce_core; otherwise the GoogleTest set (TESTS)
# or none. Without FILES, the target's own sources are looked at.
function(tandro_use_precompiled_headers target)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  cmake_parse_arguments(ARG "TESTS" "" "FILES" ${ARGN})
  if(NOT ARG_FILES)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(src IN LISTS sources)
      if(NOT IS_ABSOLUTE "${src}")
        set(src "${source_dir}/${src}")
      endif()
      if(EXISTS "${src}")
        list(APPEND ARG_FILES "${src}")
      endif()
    endforeach()
  endif()
  _tandro_uses_more_than_juce_core(heavy ${ARG_FILES})
  if(heavy AND ARG_TESTS)
    set(pch tandro_test_pch)
  elseif(heavy)
    set(pch tandro_pch)
  elseif(ARG_TESTS)
    set(pch tandro_gtest_pch)
  else()
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
  target_compile_options(${target} PRIVATE ${tandro_pch_options})

endfunction()
