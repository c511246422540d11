# cmake -DOUTPUT=<file.cpp> -DINPUTS=<path;...> -P EmbedMedia.cmake
#
# Writes a C++ source holding every picture as a byte array and a table of
# (file name, bytes, size) that druvo::BuiltInMedia reads.
set(content "// Generated from src/druvo/resources/media; do not edit.\n\n#include <druvo/widgets/druvo_BuiltInMedia.h>\n\nnamespace\n{\n")
set(table "")
set(index 0)
foreach(path IN LISTS INPUTS)
  get_filename_component(name "${path}" NAME)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND content "const unsigned char media${index}[] = {\n    ${bytes}0 };\n")
  string(APPEND table "    { \"${name}\", media${index}, ${size} },\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND content "const druvo::BuiltInMedia::Entry entries[] = {\n${table}};\n}\n\n")
string(APPEND content "namespace druvo\n{\nconst BuiltInMedia::Entry* BuiltInMedia::getEntries (int& count)\n{\n    count = ${index};\n    return entries;\n}\n}\n")
file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
