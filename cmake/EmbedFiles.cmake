# cmake -DROOT=<folder> -DOUTPUT=<file.cpp> -DNAMESPACE=<ns> -DTABLE=<name> -P EmbedFiles.cmake
#
# Writes a C++ source holding every file under ROOT as a constant byte array,
# and a table of entries { name, bytes, size, hash } where the name is the
# file's path relative to ROOT with "\" between folders and the hash is the
# framework's 32-bit string hash of that name (hash * 31 + code point, low 32
# bits). The table is ordered by hash, so a lookup is one binary search; two
# names with one hash stop the build, since a lookup could not tell them apart.
# Names are ASCII only (their bytes are their code points). Run at build time.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*")
list(SORT files)

# The hash of a text of ASCII characters, as 8 hexadecimal digits.
function(embed_name_hash text out)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" hex_length)
  set(hash 0)
  set(i 0)
  while(i LESS hex_length)
    string(SUBSTRING "${hex}" ${i} 2 byte)
    math(EXPR code "0x${byte}")
    if(code GREATER 127)
      message(FATAL_ERROR "EmbedFiles: \"${text}\" is not an ASCII name; embedded file names must be ASCII")
    endif()
    math(EXPR hash "(${hash} * 31 + ${code}) & 0xFFFFFFFF")
    math(EXPR i "${i} + 2")
  endwhile()
  math(EXPR hash "${hash}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hash}" 2 -1 digits)
  string(LENGTH "${digits}" digit_count)
  while(digit_count LESS 8)
    string(PREPEND digits "0")
    math(EXPR digit_count "${digit_count} + 1")
  endwhile()
  string(TOLOWER "${digits}" digits)
  set(${out} "${digits}" PARENT_SCOPE)
endfunction()

set(body "// Generated from ${ROOT}: do not edit.\n\nnamespace ${NAMESPACE}\n{\nnamespace\n{\n")
set(keyed "")
set(index 0)
foreach(relative IN LISTS files)
  file(READ "${ROOT}/${relative}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND body "const unsigned char file${index}[] = {\n${bytes}0x00 };\n")
  string(REPLACE "/" "\\" name "${relative}")
  embed_name_hash("${name}" hash)
  if(DEFINED seen_${hash})
    message(FATAL_ERROR "EmbedFiles: \"${name}\" and \"${seen_${hash}}\" have the same name hash 0x${hash}; rename one")
  endif()
  set(seen_${hash} "${name}")
  string(REPLACE "\\" "\\\\" escaped "${name}")
  # Sorting "hash|entry" texts orders the entries by hash (fixed-width hex).
  list(APPEND keyed "${hash}|    { \"${escaped}\", file${index}, ${size}, 0x${hash}u },\n")
  math(EXPR index "${index} + 1")
endforeach()
list(SORT keyed)
set(entries "")
foreach(item IN LISTS keyed)
  string(FIND "${item}" "|" bar)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${item}" ${start} -1 entry)
  string(APPEND entries "${entry}")
endforeach()

string(APPEND body "}\n\nstruct ${TABLE}Entry\n{\n    const char* name;\n    const unsigned char* data;\n    int size;\n    unsigned int hash;\n};\n\n")
string(APPEND body "extern const ${TABLE}Entry ${TABLE}[];\nextern const int ${TABLE}Count;\n\n")
string(APPEND body "const ${TABLE}Entry ${TABLE}[] = {\n${entries}    { nullptr, nullptr, 0, 0u }\n};\n\n")
string(APPEND body "const int ${TABLE}Count = ${index};\n}\n")

file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
