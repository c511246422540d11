#pragma once

// The translation texts compiled into the program: French (1), German (2),
// Spanish (3) and Italian (4), each a UTF-8 text with a byte-order mark.

#include <cstdint>
#include <vector>

namespace babylon
{
class Localisation;

struct BuiltInTranslation
{
    int32_t languageId;
    const char* bytes;  // the program's embedded data, never freed
    int32_t size;       // in bytes, without a terminator
};

/** The built-in translations, in the order in which they are registered. */
const std::vector<BuiltInTranslation>& getBuiltInTranslations();
} // namespace babylon
