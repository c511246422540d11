find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # juce_core uses __DATE__/__TIME__: without time_macros sloppiness it never hits the cache.
  # pch_defines and the include_file_* entries let units that use the precompiled
  # headers hit too (ccache's settings for precompiled headers).
  # The base dir keeps hits across different build folders of the same tree.
  # The inode cache keeps each file's hash by device, inode and times: without
  # it every unit hashes the shared precompiled header (over 200 MB) again,
  # which cost about 7 s of CPU per unit, hit or miss.
  # A unit that uses a shared precompiled header hashes the digest written
  # beside it (cmake/pch-digest) instead of the header.
  set(_ccache_env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
                  CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_INODECACHE=true CCACHE_PCH_EXTSUM=true)
  set(CMAKE_C_COMPILER_LAUNCHER   ${CMAKE_COMMAND} -E env ${_ccache_env} ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${_ccache_env} ${CCACHE_PROGRAM})
endif()
