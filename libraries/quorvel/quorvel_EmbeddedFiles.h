#pragma once

// Declares a table that cmake/EmbedFiles.cmake writes into this library at
// build time (see CMakeLists.txt): entries { name, bytes, size, hash } where
// the name is the file's path below its resources folder, "\" between
// folders, and the hash its 32-bit name hash (maquillage::SkinSource::hashName);
// the entries are ordered by hash, no two share one; and a count. The
// generated source defines the same entry type.
#define QUORVEL_DECLARE_EMBEDDED_FILES(table) \
    namespace quorvel::detail                 \
    {                                         \
    struct table##Entry                       \
    {                                         \
        const char* name;                     \
        const unsigned char* data;            \
        int size;                             \
        unsigned int hash;                    \
    };                                        \
    extern const table##Entry table[];        \
    extern const int table##Count;            \
    }
