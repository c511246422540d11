# tandro_add_path_functions(<target> <file> <function> <path> [<function> <path>...])
# Adds to <target> one small written unit, <file> in the current build folder,
# whose functions `const char* tandro::test::<function>() noexcept` return the
# paths (generator expressions allowed). Paths of the build go there rather
# than into the flags of the units that use them, so the compiler cache serves
# a checkout in any folder; the unit takes no precompiled header and stays out
# of unity batches (a batch holding it would differ between checkouts too).
function(tandro_add_path_functions target file)
  set(body "// Written by the build: paths of this build.\nnamespace tandro::test\n{\n")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs function path)
    string(APPEND body "const char* ${function}() noexcept { return \"${path}\"; }\n")
  endwhile()
  string(APPEND body "}\n")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${file}")
  file(GENERATE OUTPUT "${source}" CONTENT "${body}")
  set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON
                              SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE "${source}")
endfunction()

# tandro_library(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [HEADER_DEPS <libraries>...]
#                [NO_RTTI_SOURCES <files>...] [FOLDER_LAYERS <floor>...] [GUI_FREE <folders>...]
#                [PROGRAM_FOLDERS <folders>...])
#
# Declares the static library of the folder that calls it: every *.cpp of the
# folder (not of its tests/ folder) is compiled into it, and the folder above
# (libraries/ or src/) is its include root, so headers are included as
# <name/name_Class.h>. The tests in tests/*.cpp and tests/*/*.cpp become one
# test program <name>_tests, linked with the library and the shared test main;
# the headers in tests/*.h become <name>_test_support (see below). The library
# and its tests reuse the shared precompiled headers (PrecompiledHeaders.cmake);
# the NO_RTTI_SOURCES are compiled without them, their flags differ.
# HEADER_DEPS are libraries of which only header-only parts are used: their
# headers may be included, their library is not linked.
# FOLDER_LAYERS lists the library's topic folders floor by floor, lowest
# first, one argument a floor ("base" "device media widgets" ...): a file in a
# folder includes only its own folder and folders of lower floors, never the
# library's root files. GUI_FREE folders include no GUI module or library and
# no folder of the library that is not GUI_FREE too. The include check
# (cmake/CheckLibraryGraph.cmake) enforces both.
# PROGRAM_FOLDERS hold the sources of programs of their own (with their own
# main()) that the folder's CMakeLists.txt declares: they are not compiled
# into the library.
function(tandro_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;HEADER_DEPS;NO_RTTI_SOURCES;TEST_DEPS;FOLDER_LAYERS;GUI_FREE;PROGRAM_FOLDERS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/tests/")
  foreach(folder IN LISTS ARG_PROGRAM_FOLDERS)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*/*.h")
  list(FILTER headers EXCLUDE REGEX "/tests/")
  if(NOT sources)
    # Header-only so far: a static library needs one object.
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_stub.cpp")
    if(NOT EXISTS "${stub}")
      file(WRITE "${stub}" "// no sources yet\n")
    endif()
    set(sources "${stub}")
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  # The declared graph, for the include check (cmake/CheckLibraryGraph.cmake).
  string(REPLACE ";" "," graph_public "${ARG_DEPS}")
  string(REPLACE ";" "," graph_private "${ARG_PRIVATE_DEPS}")
  string(REPLACE ";" "," graph_headers "${ARG_HEADER_DEPS}")
  # Floors are separated by "/", the folders of a floor by ",".
  set(graph_layers "")
  foreach(floor IN LISTS ARG_FOLDER_LAYERS)
    string(REGEX REPLACE "[ \t]+" "," floor "${floor}")
    if(graph_layers STREQUAL "")
      set(graph_layers "${floor}")
    else()
      string(APPEND graph_layers "/${floor}")
    endif()
  endforeach()
  string(REPLACE ";" "," graph_gui_free "${ARG_GUI_FREE}")
  set_property(GLOBAL APPEND PROPERTY tandro_library_graph
               "${name}|${CMAKE_CURRENT_SOURCE_DIR}|${graph_public}|${graph_private}|${graph_headers}|${graph_layers}|${graph_gui_free}")
  get_filename_component(include_root "${CMAKE_CURRENT_SOURCE_DIR}" DIRECTORY)
  target_include_directories(${name} PUBLIC "${include_root}")
  target_link_libraries(${name} PUBLIC juce::shared ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  tandro_warnings(${name})
  # Units with flags of their own (no RTTI; an instruction set switched by
  # "#pragma GCC target") share no precompiled header and no unity batch.
  tandro_sanitize(${name})
  foreach(src IN LISTS ARG_NO_RTTI_SOURCES)
    set_source_files_properties("${src}" TARGET_DIRECTORY ${name} PROPERTIES COMPILE_OPTIONS -fno-rtti
                                SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  foreach(src IN LISTS sources)
    file(STRINGS "${src}" pragmas REGEX "^[ \t]*#[ \t]*pragma[ \t]+GCC[ \t]+(target|optimize)")
    if(pragmas)
      set_source_files_properties("${src}" TARGET_DIRECTORY ${name} PROPERTIES
                                  SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  tandro_use_precompiled_headers(${name})

  if(TANDRO_BUILD_TESTS)
    # The helpers of the library's tests (the headers at the top of its tests/
    # folder) are the target <name>_test_support: another library's tests link
    # it (TEST_DEPS) and include them by name, <ScopedEngine.h>, never by path.
    file(GLOB test_headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h")
    if(test_headers)
      add_library(${name}_test_support INTERFACE)
      target_include_directories(${name}_test_support INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
      target_link_libraries(${name}_test_support INTERFACE ${name} ${ARG_TEST_DEPS} tandro_test_support)
    endif()
    # The tests sit in tests/ and in its topic folders, one level down.
    file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/tests/*/*.cpp")
    list(FILTER test_sources EXCLUDE REGEX "/tests/(data|substitute|fixtures|tool)/")
    if(test_sources)
      add_executable(${name}_tests ${test_sources})
      tandro_add_path_functions(${name}_tests ${name}_tests_paths.cpp
                                testDataDirectoryPath "${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
      if(test_headers)
        target_link_libraries(${name}_tests PRIVATE ${name}_test_support)
      endif()
      target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} tandro_test_support)
      tandro_use_precompiled_headers(${name}_tests TESTS)
      tandro_sanitize(${name}_tests)
      tandro_warnings(${name}_tests)
      gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                           PROPERTIES LABELS ${name} TIMEOUT 300)
    endif()
  endif()
endfunction()

# Adds the sweep check (CheckSweep.cmake) over the sources, and the check's
# own cases: each refused pattern and each growing count in a small tree of
# its own fails it, a clean tree passes.
function(tandro_check_sweep)
  if(NOT TANDRO_BUILD_TESTS)
    return()
  endif()
  set(check ${CMAKE_SOURCE_DIR}/cmake/CheckSweep.cmake)
  add_test(NAME Sweep.NothingFoldedComesBack
           COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DCOUNTS=${CMAKE_SOURCE_DIR}/cmake/SweepCounts.txt -P ${check})
  set(fixture ${CMAKE_SOURCE_DIR}/cmake/tests/sweep)
  set(sweepCases
    "messageThread" "src/lib/lib_Thread.cpp:4:"
    "numberFormat" "libraries/lib/lib_Number.cpp:4:"
    "traceLiteral" "libraries/lib/lib_Trace.cpp:3:"
    "stepNumber" "src/lib/lib_Steps.cpp:3:"
    "stepRange" "src/lib/lib_Steps.h:1:"
    "stepLabel" "src/lib/lib_Steps.cpp:3:"
    "stepNumbered" "src/lib/lib_Steps.cpp:5:"
    "boolSignatures" "bool_signatures: 1, more than the 0 kept"
    "druvoAccessors" "druvo_static_accessors: 1, more than the 0 kept"
    "appSleeps" "app_check_sleeps: 1, more than the 0 kept"
    "harnessSleeps" "app_check_sleeps: 1, more than the 0 kept"
    "appWaitExpandedOnce" "src/app/tests/app_waits.sh:3:")
  while(sweepCases)
    list(POP_FRONT sweepCases sweepCase expected)
    add_test(NAME Sweep.Refuses_${sweepCase}
             COMMAND ${CMAKE_COMMAND} -DROOT=${fixture}/${sweepCase} -DCOUNTS=${fixture}/counts.txt -P ${check})
    string(REGEX REPLACE "([.+*?()^$])" "\\\\\\1" expected "${expected}")
    set_tests_properties(Sweep.Refuses_${sweepCase} PROPERTIES
      PASS_REGULAR_EXPRESSION "${expected}" FAIL_REGULAR_EXPRESSION "nothing refused")
  endwhile()
  add_test(NAME Sweep.AcceptsACleanTree
           COMMAND ${CMAKE_COMMAND} -DROOT=${fixture}/clean -DCOUNTS=${fixture}/counts.txt -P ${check})
  set_tests_properties(Sweep.AcceptsACleanTree PROPERTIES PASS_REGULAR_EXPRESSION "nothing refused")
endfunction()

# Writes the graph that tandro_library() recorded and adds the test that checks
# every library's includes against it. Called once, after every library.
function(tandro_check_library_graph)
  get_property(graph GLOBAL PROPERTY tandro_library_graph)
  string(REPLACE ";" "\n" graph_text "${graph}")
  file(WRITE "${CMAKE_BINARY_DIR}/library_graph.txt" "${graph_text}\n")
  if(TANDRO_BUILD_TESTS)
    set(check ${CMAKE_SOURCE_DIR}/cmake/CheckLibraryGraph.cmake)
    add_test(NAME LibraryGraph.IncludesMatchTheDeclaredDependencies
             COMMAND ${CMAKE_COMMAND} -DGRAPH=${CMAKE_BINARY_DIR}/library_graph.txt -P ${check})

    # The check itself, on two small libraries that include each other.
    set(fixture ${CMAKE_SOURCE_DIR}/cmake/tests/graph)
    file(WRITE "${CMAKE_BINARY_DIR}/graph_undeclared.txt" "alpha|${fixture}/alpha||\nbeta|${fixture}/beta|alpha|\n")
    file(WRITE "${CMAKE_BINARY_DIR}/graph_private.txt" "alpha|${fixture}/alpha||beta\nbeta|${fixture}/beta|alpha|\n")
    file(WRITE "${CMAKE_BINARY_DIR}/graph_cycle.txt" "alpha|${fixture}/alpha|beta|\nbeta|${fixture}/beta|alpha|\n")
    file(WRITE "${CMAKE_BINARY_DIR}/graph_headerOnly.txt" "alpha|${fixture}/alpha|||beta\nbeta|${fixture}/beta||\n")
    foreach(graphCase undeclared private cycle headerOnly)
      add_test(NAME LibraryGraph.RefusesA_${graphCase}
               COMMAND ${CMAKE_COMMAND} -DGRAPH=${CMAKE_BINARY_DIR}/graph_${graphCase}.txt -P ${check})
    endforeach()
    set_tests_properties(LibraryGraph.RefusesA_undeclared PROPERTIES
      PASS_REGULAR_EXPRESSION "alpha_Thing.h: includes <beta/...>, which alpha does not declare")
    set_tests_properties(LibraryGraph.RefusesA_private PROPERTIES
      PASS_REGULAR_EXPRESSION "alpha_Thing.h: a header includes <beta/...>, which alpha declares only in PRIVATE_DEPS")
    set_tests_properties(LibraryGraph.RefusesA_cycle PROPERTIES
      PASS_REGULAR_EXPRESSION "a cycle in the library graph: alpha -> beta -> alpha")
    # A header-only use is declared: only beta's include is refused.
    set_tests_properties(LibraryGraph.RefusesA_headerOnly PROPERTIES
      PASS_REGULAR_EXPRESSION "beta_Thing.h: includes <alpha/...>, which beta does not declare"
      FAIL_REGULAR_EXPRESSION "alpha_Thing.h")

    # Floors inside a library: gamma's floor 1 holds low/ (GUI-free), drawn/
    # and parts/ (a new folder on too low a floor), floor 2 high/; stray/ is
    # on no floor.
    file(WRITE "${CMAKE_BINARY_DIR}/graph_floors.txt" "gamma|${fixture}/gamma||||low,drawn,parts/high|low\n")
    set(floorCases
      "upward" "low/gamma_Base.h: includes <gamma/high/gamma_Top.h>, on floor 2, not below low on floor 1"
      "sameFloor" "low/gamma_Base.h: includes <gamma/drawn/gamma_Widget.h>, on floor 1, not below low on floor 1"
      "rootFile" "low/gamma_Base.h: includes <gamma/gamma_Root.h>, a root file of gamma, which stands above every floor"
      "strayFolder" "stray/gamma_Stray.h: the folder stray is on no floor of gamma"
      "guiModule" "low/gamma_Base.h: includes <juce_gui_basics/juce_gui_basics.h>, a GUI module, from the GUI-free folder low"
      "guiLibrary" "low/gamma_Base.h: includes <maquillage/maquillage_Thing.h>, a GUI library, from the GUI-free folder low"
      "drawingFolder" "low/gamma_Base.h: includes <gamma/drawn/gamma_Widget.h>, of the folder drawn that may draw, from the GUI-free folder low"
      "newFolderBelowItsSource" "parts/gamma_Part.h: includes <gamma/high/gamma_Top.h>, on floor 2, not below parts on floor 1")
    while(floorCases)
      list(POP_FRONT floorCases floorCase expected)
      add_test(NAME LibraryGraph.FloorsRefuse_${floorCase}
               COMMAND ${CMAKE_COMMAND} -DGRAPH=${CMAKE_BINARY_DIR}/graph_floors.txt -P ${check})
      string(REGEX REPLACE "([.+*?()^$])" "\\\\\\1" expected "${expected}")
      set_tests_properties(LibraryGraph.FloorsRefuse_${floorCase} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
    endwhile()
    # A folder including itself and lower floors, a drawing folder drawing, and
    # the root including any folder pass.
    add_test(NAME LibraryGraph.FloorsAcceptLowerFloorsAndTheRoot
             COMMAND ${CMAKE_COMMAND} -DGRAPH=${CMAKE_BINARY_DIR}/graph_floors.txt -P ${check})
    set_tests_properties(LibraryGraph.FloorsAcceptLowerFloorsAndTheRoot PROPERTIES
      PASS_REGULAR_EXPRESSION "The library graph is not as declared"
      FAIL_REGULAR_EXPRESSION "gamma_Top.h:|gamma_Root.h:|gamma_Widget.h:|gamma_Other.h>|README")

    # A library that reads XML with the framework's reader instead of xmlsafe.
    file(WRITE "${CMAKE_BINARY_DIR}/graph_xmlReader.txt" "delta|${fixture}/delta||\n")
    add_test(NAME LibraryGraph.RefusesA_frameworkXmlReader
             COMMAND ${CMAKE_COMMAND} -DGRAPH=${CMAKE_BINARY_DIR}/graph_xmlReader.txt -P ${check})
    set_tests_properties(LibraryGraph.RefusesA_frameworkXmlReader PROPERTIES
      PASS_REGULAR_EXPRESSION "delta_Reader.cpp: reads XML with juce::XmlDocument or juce::parseXML"
      FAIL_REGULAR_EXPRESSION "delta_Quiet.cpp")

    # A README whose Uses line names other libraries than the declared ones.
    file(WRITE "${CMAKE_BINARY_DIR}/graph_readme.txt" "alpha|${fixture}/alpha||beta\nbeta|${fixture}/beta||\n")
    add_test(NAME LibraryGraph.RefusesA_readmeThatDisagrees
             COMMAND ${CMAKE_COMMAND} -DGRAPH=${CMAKE_BINARY_DIR}/graph_readme.txt -P ${check})
    set_tests_properties(LibraryGraph.RefusesA_readmeThatDisagrees PROPERTIES
      PASS_REGULAR_EXPRESSION "beta/README.md: the Uses line names alpha, which beta does not declare"
      FAIL_REGULAR_EXPRESSION "alpha/README.md")
  endif()
endfunction()
