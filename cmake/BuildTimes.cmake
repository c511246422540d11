# -DTANDRO_RECORD_CPU_TIMES=ON: every compiler run goes through scripts/cpu-time,
# which appends its user+system CPU seconds to <build>/cpu_times.log;
# scripts/build-times lists the slowest units with them.
option(TANDRO_RECORD_CPU_TIMES "Record the CPU seconds of every compiler run in cpu_times.log" OFF)
if(TANDRO_RECORD_CPU_TIMES)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  foreach(lang C CXX)
    set(CMAKE_${lang}_COMPILER_LAUNCHER "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/scripts/cpu-time"
        "${CMAKE_BINARY_DIR}/cpu_times.log" ${CMAKE_${lang}_COMPILER_LAUNCHER})
  endforeach()
endif()
