# JUCE from Debian's juce-modules-source, compiled once into one static library
# that the program and every test links. (Not "JUCE 7": the version file only
# accepts an exact request.)
find_package(JUCE CONFIG REQUIRED)

add_library(juce_shared STATIC)
# JUCE's optimisation flags (-O3 in Release) for JUCE and for the project's own
# code, except under the sanitizers, which set the project's own (Sanitize.cmake).
if(TANDRO_SANITIZE)
  set(tandro_juce_config_flags_scope PRIVATE)
else()
  set(tandro_juce_config_flags_scope PUBLIC)
endif()
target_link_libraries(juce_shared
  PRIVATE juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_cryptography
          juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
          juce::juce_audio_basics juce::juce_audio_devices juce::juce_audio_formats
          juce::juce_audio_processors juce::juce_audio_utils juce::juce_dsp juce::juce_opengl juce::juce_osc
  ${tandro_juce_config_flags_scope} juce::juce_recommended_config_flags
  PUBLIC  juce::pkgconfig_JUCE_CURL_LINUX_DEPS juce::pkgconfig_JUCE_IMG_LINUX_DEPS
          PkgConfig::JUCE_SYS_CODECS ZLIB::ZLIB PkgConfig::ALSA Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(juce_shared
  PUBLIC  JUCE_STANDALONE_APPLICATION=1 JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
          JUCE_USE_CURL=1 JUCE_WEB_BROWSER=0 JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_REPORT_APP_USAGE=0
          JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_USE_MP3AUDIOFORMAT=0 JUCE_JACK=1 JUCE_ALSA=1
          $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
  INTERFACE $<TARGET_PROPERTY:juce_shared,COMPILE_DEFINITIONS>)
# The JACK client of the program (its ports in a patchbay) carries the program's
# name; the program's JACK type asks the server under the same name.
target_compile_definitions(juce_shared PUBLIC "JUCE_JACK_CLIENT_NAME=\"TandroDeck\"")
# System headers for its users: what JUCE's headers warn about is not ours to fix.
target_include_directories(juce_shared SYSTEM INTERFACE $<TARGET_PROPERTY:juce_shared,INCLUDE_DIRECTORIES>)
if(TANDRO_CHECKED_BUILD)
  target_compile_definitions(juce_shared PUBLIC JUCE_LOG_ASSERTIONS=1 JUCE_CHECK_MEMORY_LEAKS=1)
endif()
# Each JUCE module source is one large unit already.
set_target_properties(juce_shared PROPERTIES POSITION_INDEPENDENT_CODE ON UNITY_BUILD OFF)
add_library(juce::shared ALIAS juce_shared)
