# Every third-party dependency, found once. scripts/install-deps installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(Boost 1.74 REQUIRED)
find_package(msgpack CONFIG REQUIRED)
find_package(CURL REQUIRED)
if(TANDRO_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
if(TANDRO_BUILD_BENCHMARKS)
  find_package(benchmark CONFIG REQUIRED)
endif()

pkg_check_modules(JUCE_SYS_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)
pkg_check_modules(PCRE2      REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(TAGLIB     REQUIRED IMPORTED_TARGET taglib)
pkg_check_modules(MEDIAINFO  REQUIRED IMPORTED_TARGET libmediainfo libzen)   # adds -DUNICODE: keep it in one wrapper TU
pkg_check_modules(TINYXML    REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(EXPAT      REQUIRED IMPORTED_TARGET expat)     # the XML reader of libraries/xmlsafe
pkg_check_modules(LIBPNG     REQUIRED IMPORTED_TARGET libpng)    # the safe PNG reader of lube (controller icons, covers)
pkg_check_modules(MPG123     REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(FFMPEG     REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
pkg_check_modules(RUBBERBAND REQUIRED IMPORTED_TARGET rubberband)
pkg_check_modules(FFTW3F     REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
pkg_check_modules(HIDAPI     REQUIRED IMPORTED_TARGET hidapi-hidraw)
pkg_check_modules(ALSA       REQUIRED IMPORTED_TARGET alsa)
find_path(RAPIDXML_INCLUDE_DIR rapidxml/rapidxml.hpp REQUIRED)

add_library(tandro_msgpack INTERFACE)
target_link_libraries(tandro_msgpack INTERFACE msgpackc-cxx)
target_compile_definitions(tandro_msgpack INTERFACE MSGPACK_NO_BOOST)
add_library(tandro::msgpack ALIAS tandro_msgpack)

# V8 from Debian's libnode, unpacked by scripts/install-deps into third_party/libnode
# (or installed system-wide, then LIBNODE_ROOT may stay empty).
set(LIBNODE_ROOT "${CMAKE_SOURCE_DIR}/third_party/libnode" CACHE PATH "Folder holding usr/include/node and usr/lib/<arch>/libnode.so")
# The unpacked copy first: another Node's headers on the system (a newer V8)
# would compile against libnode 108 and misbehave at run time.
find_path(V8_INCLUDE_DIR v8.h PATHS "${LIBNODE_ROOT}/usr/include/node" NO_DEFAULT_PATH)
find_path(V8_INCLUDE_DIR v8.h PATH_SUFFIXES node REQUIRED)
find_library(V8_LIBRARY NAMES libnode.so.108 PATHS "${LIBNODE_ROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}" NO_DEFAULT_PATH)
find_library(V8_LIBRARY NAMES libnode.so.108 node REQUIRED)
file(STRINGS "${V8_INCLUDE_DIR}/v8-version.h" v8_major REGEX "^#define V8_MAJOR_VERSION")
string(REGEX REPLACE ".* ([0-9]+).*" "\\1" v8_major "${v8_major}")
if(NOT v8_major STREQUAL "10")
  message(FATAL_ERROR "The V8 headers in ${V8_INCLUDE_DIR} are of V8 ${v8_major}; libnode 108 needs those of V8 10 "
                      "(run scripts/install-deps, or set LIBNODE_ROOT and clear V8_INCLUDE_DIR)")
endif()
add_library(v8::v8 UNKNOWN IMPORTED)
set_target_properties(v8::v8 PROPERTIES IMPORTED_LOCATION "${V8_LIBRARY}" INTERFACE_INCLUDE_DIRECTORIES "${V8_INCLUDE_DIR}")
