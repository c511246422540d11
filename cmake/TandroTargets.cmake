# TANDRO_SANITIZE (for example "address,undefined") instruments the project's
# own targets only; JUCE is built as usual, which keeps a sanitizer build of
# the project's code quick. A whole-tree sanitizer build uses CMAKE_CXX_FLAGS.
set(TANDRO_SANITIZE "" CACHE STRING "Sanitizers for the project's own targets (e.g. address,undefined)")

function(tandro_sanitize target)
  if(TANDRO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${TANDRO_SANITIZE} -fno-omit-frame-pointer -g)
    target_link_options(${target} PUBLIC -fsanitize=${TANDRO_SANITIZE})
  endif()
endfunction()

# tandro_library(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [NO_RTTI_SOURCES <files>...])
#
# Declares the static library of the folder that calls it: every *.cpp of the
# folder (not of its tests/ folder) is compiled into it, and the folder above
# (libraries/ or src/) is its include root, so headers are included as
# <name/name_Class.h>. The tests in tests/*.cpp become one test program
# <name>_tests, linked with the library and the shared test main.
function(tandro_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;NO_RTTI_SOURCES;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/tests/")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    # Header-only so far: a static library needs one object.
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_stub.cpp")
    if(NOT EXISTS "${stub}")
      file(WRITE "${stub}" "// no sources yet\n")
    endif()
    set(sources "${stub}")
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  get_filename_component(include_root "${CMAKE_CURRENT_SOURCE_DIR}" DIRECTORY)
  target_include_directories(${name} PUBLIC "${include_root}")
  target_link_libraries(${name} PUBLIC juce::shared ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  tandro_sanitize(${name})
  foreach(src IN LISTS ARG_NO_RTTI_SOURCES)
    set_source_files_properties("${src}" TARGET_DIRECTORY ${name} PROPERTIES COMPILE_OPTIONS -fno-rtti)
  endforeach()

  if(TANDRO_BUILD_TESTS)
    file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
    if(test_sources)
      add_executable(${name}_tests ${test_sources})
      target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} tandro_test_support)
      tandro_sanitize(${name}_tests)
      target_compile_definitions(${name}_tests PRIVATE TANDRO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
      gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                           PROPERTIES LABELS ${name} TIMEOUT 300)
    endif()
  endif()
endfunction()
