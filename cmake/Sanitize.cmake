# TANDRO_SANITIZE (for example "address,undefined") instruments the project's
# own targets only; JUCE is built as usual, which keeps a sanitizer build of
# the project's code quick. A whole-tree sanitizer build uses CMAKE_CXX_FLAGS.
set(TANDRO_SANITIZE "" CACHE STRING "Sanitizers for the project's own targets (e.g. address,undefined)")

# Instrumented programs carry millions of relative relocations (a descriptor
# with pointers for every global and every checked operation), and a
# position-independent test program spent a second applying them at every
# start, for each of the suite's thousands of test processes. Linked at a fixed
# address they need none. Only the sanitizer builds do this; the program that
# ./run starts stays position-independent.
if(TANDRO_SANITIZE)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

function(tandro_sanitize target)
  if(TANDRO_SANITIZE)
    # Every finding ends the test that meets it. The vptr check needs the type
    # information of every polymorphic base, which V8 (built without it) lacks.
    # -O1 with line tables only (-g1) gives whole reports with file and line:
    # a unit compiles in about the time of its Release build, where -O3 with
    # full debug information under the sanitizers took six times as long.
    target_compile_options(${target} PRIVATE -fsanitize=${TANDRO_SANITIZE} -fno-sanitize-recover=all
                           -fno-sanitize=vptr -fno-omit-frame-pointer -O1 -g1)
    target_link_options(${target} PUBLIC -fsanitize=${TANDRO_SANITIZE} -fno-sanitize=vptr)
  endif()
endfunction()

# The framework is compiled here too, and its memory accesses are checked as
# ours are: a write past the end of a string it built from damaged bytes went
# unseen while they were not (the sanitizer saw only the heap it left broken,
# much later). Its undefined behaviour is not ours to end tests on.
if(TARGET juce_shared AND TANDRO_SANITIZE MATCHES "address")
  target_compile_options(juce_shared PRIVATE -fsanitize=address -fno-omit-frame-pointer -O1 -g1)
endif()
# Under ThreadSanitizer its threads, events and atomics must be seen too: a
# thread it ends and a pool it stops hand their work back through them, and
# uninstrumented they looked like races at every join.
if(TARGET juce_shared AND TANDRO_SANITIZE MATCHES "thread")
  target_compile_options(juce_shared PRIVATE -fsanitize=thread -fno-omit-frame-pointer -O1 -g1)
endif()
