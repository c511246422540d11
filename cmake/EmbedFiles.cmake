# cmake -DROOT=<folder> -DOUTPUT=<file.cpp> -DNAMESPACE=<ns> -DTABLE=<name> -P EmbedFiles.cmake
#
# Writes a C++ source holding every file under ROOT as a constant byte array,
# and a table of entries { name, bytes, size } where the name is the file's
# path relative to ROOT with "\" between folders. Run at build time.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*")
list(SORT files)

set(body "// Generated from ${ROOT}: do not edit.\n\nnamespace ${NAMESPACE}\n{\nnamespace\n{\n")
set(entries "")
set(index 0)
foreach(relative IN LISTS files)
  file(READ "${ROOT}/${relative}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND body "const unsigned char file${index}[] = {\n${bytes}0x00 };\n")
  string(REPLACE "/" "\\\\" name "${relative}")
  string(APPEND entries "    { \"${name}\", file${index}, ${size} },\n")
  math(EXPR index "${index} + 1")
endforeach()

string(APPEND body "}\n\nstruct ${TABLE}Entry\n{\n    const char* name;\n    const unsigned char* data;\n    int size;\n};\n\n")
string(APPEND body "extern const ${TABLE}Entry ${TABLE}[];\nextern const int ${TABLE}Count;\n\n")
string(APPEND body "const ${TABLE}Entry ${TABLE}[] = {\n${entries}    { nullptr, nullptr, 0 }\n};\n\n")
string(APPEND body "const int ${TABLE}Count = ${index};\n}\n")

file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
