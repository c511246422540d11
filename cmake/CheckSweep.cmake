# Keeps the sources swept of what was folded once and must not come back:
#   cmake -DROOT=<source dir> -DCOUNTS=<file of kept counts> -P CheckSweep.cmake
#
# Refused (each line found is reported with its file and line number):
# - a raw message-thread check (isThisTheMessageThread) outside libraries/core:
#   every other place asks core::isMessageThread or CORE_ASSERT_MESSAGE_THREAD;
# - "%.9g" in code outside the number-text helpers (files named *NumberText*):
#   numbers are written by core::formatNumber;
# - a "qv_program: literal outside the tests: the program's trace locations
#   are made by trace::makeLocation from their source and line;
# - a comment that numbers steps of a list kept elsewhere ("// 7",
#   "// 2-3. Routed inputs", "// 4: gain", "Steps 4-7"): say what the code
#   does instead. A numbered line inside a longer comment (the comment's own
#   list) is not such a step;
# - in the app checks and their harness (the shell files of src/app/tests and
#   tests/support), a wait (wait_until, stays_for) whose condition holds a
#   command substitution: the shell runs it once, before the wait begins, so
#   the wait looks at that one answer until its deadline; the condition is a
#   function the wait calls at each look.
#
# Kept from growing (COUNTS holds "name=number" lines; a count above its
# number fails, one below it asks for the number to be lowered):
# - bool_signatures: header lines (src/, libraries/, outside tests) that
#   declare three or more bool parameters;
# - druvo_static_accessors: static get/set/current/install/instance
#   functions declared in the headers of src/druvo;
# - app_check_sleeps: sleep lines in the app checks (src/app/tests/*.sh)
#   and their harness (tests/support/app_harness.sh), which wait for what
#   they observe instead; the time a check spends on purpose (a recording's
#   length, a button held) goes through the harness's named helpers, each
#   one sleep line there.
cmake_minimum_required(VERSION 3.22)

if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "No source folder given (-DROOT=...)")
endif()
if(NOT COUNTS OR NOT EXISTS "${COUNTS}")
  message(FATAL_ERROR "No file of kept counts given (-DCOUNTS=...)")
endif()

set(sources "")
foreach(top src libraries tests bench fuzz)
  if(IS_DIRECTORY "${ROOT}/${top}")
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${ROOT}"
         "${ROOT}/${top}/*.cpp" "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.hpp" "${ROOT}/${top}/*.c")
    list(APPEND sources ${found})
  endif()
endforeach()
list(FILTER sources EXCLUDE REGEX "(^|/)third_party/")
list(SORT sources)

set(refusals 0)

# Lines of a file that match a pattern, as "number:text" entries; comment
# lines ("//", "/*", "*" first) are left out when code_only is set.
function(matching_lines file pattern code_only out)
  file(STRINGS "${ROOT}/${file}" lines ENCODING UTF-8 REGEX "${pattern}")
  set(kept "")
  if(lines)
    # The line numbers: the file read again whole, line by line.
    file(STRINGS "${ROOT}/${file}" all ENCODING UTF-8)
    set(number 0)
    foreach(line IN LISTS all)
      math(EXPR number "${number} + 1")
      if(line MATCHES "${pattern}")
        if(code_only AND line MATCHES "^[ \t]*(//|/\\*|\\*)")
          continue()
        endif()
        if(code_only)
          string(REGEX REPLACE "//.*$" "" code "${line}")
          if(NOT code MATCHES "${pattern}")
            continue()
          endif()
        endif()
        string(STRIP "${line}" shown)
        string(REPLACE ";" "," shown "${shown}")
        list(APPEND kept "${number}: ${shown}")
      endif()
    endforeach()
  endif()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# The step comments of a file: a line comment that starts with a step number
# or range ("// 7", "// 2-3. Routed", "// 4: gain") and is not a line of a
# longer comment, or "Steps 4-7" anywhere.
function(step_comment_lines file out)
  set(kept "")
  file(STRINGS "${ROOT}/${file}" candidates ENCODING UTF-8 REGEX "//[ \t]*[0-9]|Steps? [0-9]")
  if(candidates)
    file(STRINGS "${ROOT}/${file}" all ENCODING UTF-8)
    set(number 0)
    set(previousIsComment OFF)
    foreach(line IN LISTS all)
      math(EXPR number "${number} + 1")
      set(step OFF)
      if(line MATCHES "Steps? [0-9]+ ?(-|to) ?[0-9]+")
        set(step ON)
      elseif(line MATCHES "^[ \t]*//[ \t]*[0-9]+([ \t]*-[ \t]*[0-9]+)?[.:]?[ \t]*$")
        set(step ON)
      elseif(NOT previousIsComment AND line MATCHES "^[ \t]*//[ \t]*[0-9]+([ \t]*-[ \t]*[0-9]+)?[.:]([ \t]|$)")
        set(step ON)
      endif()
      if(step)
        string(STRIP "${line}" shown)
        string(REPLACE ";" "," shown "${shown}")
        list(APPEND kept "${number}: ${shown}")
      endif()
      if(line MATCHES "^[ \t]*//")
        set(previousIsComment ON)
      else()
        set(previousIsComment OFF)
      endif()
    endforeach()
  endif()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

macro(refuse file found why)
  foreach(entry IN LISTS ${found})
    message(SEND_ERROR "${file}:${entry}\n  ${why}")
    math(EXPR refusals "${refusals} + 1")
  endforeach()
endmacro()

foreach(file IN LISTS sources)
  if(NOT file MATCHES "^libraries/core/")
    matching_lines("${file}" "isThisTheMessageThread" OFF found)
    refuse("${file}" found "a raw message-thread check: ask core::isMessageThread (or CORE_ASSERT_MESSAGE_THREAD)")
  endif()
  get_filename_component(name "${file}" NAME)
  if(NOT name MATCHES "NumberText")
    matching_lines("${file}" "\"%\\.9g\"" ON found)
    refuse("${file}" found "\"%.9g\" outside the number-text helper: write the number with core::formatNumber")
  endif()
  if(NOT file MATCHES "(^|/)tests/")
    matching_lines("${file}" "\"qv_program:" ON found)
    refuse("${file}" found "a \"qv_program:\" literal: make the location with trace::makeLocation")
  endif()
  step_comment_lines("${file}" found)
  refuse("${file}" found "a comment that numbers steps of a list kept elsewhere: say what the code does")
endforeach()

set(scripts "")
foreach(top src/app/tests tests/support)
  if(IS_DIRECTORY "${ROOT}/${top}")
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/${top}/*.sh")
    list(APPEND scripts ${found})
  endif()
endforeach()
list(SORT scripts)
# "$(" not escaped (a "bash -c" text runs anew) and not "$((" (arithmetic),
# before the condition's end (||, &&, ;), outside a comment.
set(waitExpandedOnce "^([^#]*[^#A-Za-z0-9_])?(wait_until|stays_for)[ \t]+[^ \t]+[ \t]+[^|&;#]*[^\\]\\$\\([^(]")
foreach(file IN LISTS scripts)
  matching_lines("${file}" "${waitExpandedOnce}" OFF found)
  refuse("${file}" found "a wait whose condition is expanded once, before it begins: call a function that looks anew")
endforeach()

# The counts.
set(count_bool_signatures 0)
set(count_druvo_static_accessors 0)
set(count_app_check_sleeps 0)
set(boolParameter "bool[ \t]+[A-Za-z_][A-Za-z0-9_]*[^,;()]*[,)]")
foreach(file IN LISTS sources)
  if(NOT file MATCHES "\\.h(pp)?$" OR file MATCHES "(^|/)tests/")
    continue()
  endif()
  if(file MATCHES "^(src|libraries)/")
    file(STRINGS "${ROOT}/${file}" lines REGEX "\\(.*${boolParameter}.*${boolParameter}.*${boolParameter}")
    list(LENGTH lines n)
    math(EXPR count_bool_signatures "${count_bool_signatures} + ${n}")
  endif()
  if(file MATCHES "^src/druvo/")
    file(STRINGS "${ROOT}/${file}" lines
         REGEX "^[ \t]*static[ \t][^=;]*[ \t*&](get|set|current|install|instance)[A-Za-z0-9_]*[ \t]*\\(")
    list(LENGTH lines n)
    math(EXPR count_druvo_static_accessors "${count_druvo_static_accessors} + ${n}")
  endif()
endforeach()
file(GLOB checks "${ROOT}/src/app/tests/*.sh")
if(EXISTS "${ROOT}/tests/support/app_harness.sh")
  list(APPEND checks "${ROOT}/tests/support/app_harness.sh")
endif()
foreach(check IN LISTS checks)
  file(STRINGS "${check}" lines REGEX "(^|[^A-Za-z0-9_])sleep[ \t]")
  list(LENGTH lines n)
  math(EXPR count_app_check_sleeps "${count_app_check_sleeps} + ${n}")
endforeach()

file(STRINGS "${COUNTS}" kept REGEX "^[a-z_]+=[0-9]+$")  # "#" lines are comments
foreach(countName bool_signatures druvo_static_accessors app_check_sleeps)
  set(limit "")
  foreach(entry IN LISTS kept)
    if(entry MATCHES "^${countName}=([0-9]+)$")
      set(limit "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(now "${count_${countName}}")
  if(limit STREQUAL "")
    message(SEND_ERROR "${COUNTS}: no kept number for ${countName} (now ${now})")
    math(EXPR refusals "${refusals} + 1")
  elseif(now GREATER limit)
    message(SEND_ERROR "${countName}: ${now}, more than the ${limit} kept in ${COUNTS}")
    math(EXPR refusals "${refusals} + 1")
  elseif(now LESS limit)
    message(STATUS "${countName}: ${now}, fewer than the ${limit} kept in ${COUNTS}: lower the number there")
  else()
    message(STATUS "${countName}: ${now}")
  endif()
endforeach()

if(refusals GREATER 0)
  message(FATAL_ERROR "The sweep check refused ${refusals} line(s) or count(s)")
endif()
list(LENGTH sources checked)
message(STATUS "The sweep check read ${checked} source files: nothing refused")
