#include <babylon/babylon_BuiltInTranslations.h>

extern const char babylon_translation_french[];
extern const int32_t babylon_translation_french_size;
extern const char babylon_translation_german[];
extern const int32_t babylon_translation_german_size;
extern const char babylon_translation_spanish[];
extern const int32_t babylon_translation_spanish_size;
extern const char babylon_translation_italian[];
extern const int32_t babylon_translation_italian_size;

namespace babylon
{
const std::vector<BuiltInTranslation>& getBuiltInTranslations()
{
    static const std::vector<BuiltInTranslation> translations {
        { 1, babylon_translation_french, babylon_translation_french_size },
        { 2, babylon_translation_german, babylon_translation_german_size },
        { 3, babylon_translation_spanish, babylon_translation_spanish_size },
        { 4, babylon_translation_italian, babylon_translation_italian_size },
    };
    return translations;
}
} // namespace babylon
