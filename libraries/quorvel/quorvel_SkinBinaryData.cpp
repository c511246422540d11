#include "quorvel_SkinBinaryData.h"

#include "quorvel_EmbeddedFiles.h"

#include <algorithm>

QUORVEL_DECLARE_EMBEDDED_FILES (skinResources)

namespace quorvel
{
const void* getSkinResource (const juce::String& name, int& size)
{
    // The generated table is ordered by name hash and no two entries share one.
    const auto hash = maquillage::SkinSource::hashName (name);
    const auto* begin = detail::skinResources;
    const auto* end = detail::skinResources + detail::skinResourcesCount;
    const auto* it = std::lower_bound (begin, end, hash,
                                       [] (const detail::skinResourcesEntry& e, juce::uint32 h) { return e.hash < h; });

    // The hash finds the entry; the name must match too, so a name that only
    // shares a hash with a stored file never gets that file's bytes.
    if (it != end && it->hash == hash && name == juce::String::fromUTF8 (it->name))
    {
        size = it->size;
        return it->data;
    }

    size = 0;
    return nullptr;
}

juce::StringArray getSkinResourceNames()
{
    juce::StringArray names;
    for (int i = 0; i < detail::skinResourcesCount; ++i)
        names.add (juce::String::fromUTF8 (detail::skinResources[i].name));
    return names;
}

SkinBinaryData::SkinBinaryData()
    : maquillage::SkinSourceBinaryData (&getSkinResource)
{
}
}
