#include "quorvel_SkinBinaryData.h"

#include "quorvel_EmbeddedFiles.h"

#include <algorithm>
#include <vector>

QUORVEL_DECLARE_EMBEDDED_FILES (skinResources)

namespace quorvel
{
namespace
{
struct IndexEntry
{
    juce::uint32 hash;
    const detail::skinResourcesEntry* entry;
};

// The table ordered by name hash, made once.
const std::vector<IndexEntry>& getIndex()
{
    static const std::vector<IndexEntry> index = []
    {
        std::vector<IndexEntry> entries;
        for (int i = 0; i < detail::skinResourcesCount; ++i)
            entries.push_back ({ maquillage::SkinSource::hashName (juce::String::fromUTF8 (detail::skinResources[i].name)),
                                 &detail::skinResources[i] });
        std::sort (entries.begin(), entries.end(), [] (const IndexEntry& a, const IndexEntry& b) { return a.hash < b.hash; });
        return entries;
    }();
    return index;
}
}

const void* getSkinResource (const juce::String& name, int& size)
{
    const auto hash = maquillage::SkinSource::hashName (name);
    const auto& index = getIndex();
    auto it = std::lower_bound (index.begin(), index.end(), hash,
                                [] (const IndexEntry& e, juce::uint32 h) { return e.hash < h; });
    // The hash finds the candidates; the name decides.
    for (; it != index.end() && it->hash == hash; ++it)
        if (name == juce::String::fromUTF8 (it->entry->name))
        {
            size = it->entry->size;
            return it->entry->data;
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
