# cmake -DOUTPUT=<file.cpp> -DINPUTS=<name=path;...> -P EmbedTranslations.cmake
#
# Writes a C++ source that holds each translation file as a byte array named
# babylon_translation_<name> with its size in babylon_translation_<name>_size.
set(content "// Generated from resources/translations; do not edit.\n\n#include <cstdint>\n\n")
foreach(entry IN LISTS INPUTS)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND content "extern const char babylon_translation_${name}[] = {\n    ${bytes}'\\0' };\n")
  string(APPEND content "extern const int32_t babylon_translation_${name}_size = ${size};\n\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
