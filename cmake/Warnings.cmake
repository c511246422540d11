# The warnings of the project's own code: JUCE's recommended set
# (juce::juce_recommended_warning_flags, from JUCE's CMake files) with
# -Werror. JUCE's own units and third-party code are compiled without them,
# and their headers are included as system headers (Juce.cmake; imported
# targets are system headers already), so what they warn about never fails
# the build.
#
# Targets that reuse one precompiled header set must be compiled with the same
# flags as the set, so the sets take these flags too.
#
# -DTANDRO_WERROR=OFF keeps the warnings and lets the build go on (for a
# compiler newer than the tree has been checked with). A sanitizer build
# defaults to it: the sanitizers' instrumentation and its -O1 make GCC warn
# where the Release build, which keeps the tree free of warnings, does not.
if(TANDRO_SANITIZE)
  set(_tandro_werror_default OFF)
else()
  set(_tandro_werror_default ON)
endif()
option(TANDRO_WERROR "Warnings in the project's own code fail the build" ${_tandro_werror_default})

if(NOT TARGET juce::juce_recommended_warning_flags)
  message(FATAL_ERROR "JUCE's CMake files define no juce::juce_recommended_warning_flags")
endif()

add_library(tandro_warning_flags INTERFACE)
target_link_libraries(tandro_warning_flags INTERFACE juce::juce_recommended_warning_flags)
if(TANDRO_WERROR)
  target_compile_options(tandro_warning_flags INTERFACE -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The optimiser's object-size, bounds and dangling-pointer checks run
    # after inlining and report inside libstdc++, JUCE's headers and
    # core::RefCounted, where GCC 12 finds faults that cannot happen ("a" +
    # std::string, atomic stores, juce::ListenerList's iterator, a delete
    # through a secondary base). They stay warnings.
    target_compile_options(tandro_warning_flags INTERFACE
      -Wno-error=stringop-overflow -Wno-error=stringop-overread -Wno-error=restrict
      -Wno-error=array-bounds -Wno-error=dangling-pointer -Wno-error=free-nonheap-object)
  endif()
endif()
# GCC warns about a class whose base or member has internal linkage unless
# the class is in the main source file, as it would be defined once per unit
# if it sat in a header. In a unity batch every unit but the batch file is
# an included file, so the warning fires on each test fixture and pimpl of a
# unit; a plain build keeps it and still finds such classes in headers.
set(_tandro_unity_warning_flags)
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(_tandro_unity_warning_flags $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  target_compile_options(tandro_warning_flags INTERFACE ${_tandro_unity_warning_flags})
endif()

# The same warnings without -Werror, for the folders below.
add_library(tandro_warning_flags_reported INTERFACE)
target_link_libraries(tandro_warning_flags_reported INTERFACE juce::juce_recommended_warning_flags)
target_compile_options(tandro_warning_flags_reported INTERFACE ${_tandro_unity_warning_flags})

# Folders whose code has not been cleared of the set's warnings yet (none
# today): their targets are warned about but do not fail. Names as in the tree (a library
# folder, or app, bench, fuzz, deps for tests/deps, support for tests/support)
# or of one target (a library's test program).
# (-Werror is not among the flags GCC compares when it loads a precompiled
# header, so these targets share the sets with the rest.)
set(TANDRO_WARNINGS_NOT_ERRORS)

# tandro_warnings(<target>...): the project's warnings for the targets' own units.
function(tandro_warnings)
  foreach(target IN LISTS ARGN)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${dir}")
    string(REGEX REPLACE "^(libraries|src|tests)/" "" folder "${folder}")
    string(REGEX REPLACE "/.*" "" folder "${folder}")
    if((folder AND folder IN_LIST TANDRO_WARNINGS_NOT_ERRORS) OR target IN_LIST TANDRO_WARNINGS_NOT_ERRORS)
      target_link_libraries(${target} PRIVATE tandro_warning_flags_reported)
    else()
      target_link_libraries(${target} PRIVATE tandro_warning_flags)
    endif()
  endforeach()
endfunction()
