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
# compiler newer than the tree has been checked with).
option(TANDRO_WERROR "Warnings in the project's own code fail the build" ON)

if(NOT TARGET juce::juce_recommended_warning_flags)
  message(FATAL_ERROR "JUCE's CMake files define no juce::juce_recommended_warning_flags")
endif()

add_library(tandro_warning_flags INTERFACE)
target_link_libraries(tandro_warning_flags INTERFACE juce::juce_recommended_warning_flags)
if(TANDRO_WERROR)
  target_compile_options(tandro_warning_flags INTERFACE -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The optimiser's object-size and dangling-pointer checks run after
    # inlining and report inside libstdc++ and JUCE's headers, where GCC 12
    # finds overflows that cannot happen ("a" + std::string, atomic stores,
    # juce::ListenerList's iterator). They stay warnings.
    target_compile_options(tandro_warning_flags INTERFACE
      -Wno-error=stringop-overflow -Wno-error=stringop-overread -Wno-error=restrict
      -Wno-error=array-bounds -Wno-error=dangling-pointer)
  endif()
endif()

# tandro_warnings(<target>...): the project's warnings for the targets' own units.
function(tandro_warnings)
  foreach(target IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE tandro_warning_flags)
  endforeach()
endfunction()
