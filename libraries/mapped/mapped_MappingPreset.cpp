#include "mapped_MappingPreset.h"

#include <xmlsafe/xmlsafe_XmlReader.h>

namespace mapping
{
PortMap PresetParameters::getObject (const juce::String& objectName) const
{
    auto it = objects.find (objectName);
    return it != objects.end() ? it->second : PortMap();
}

void PresetParameters::merge (const PresetParameters& other)
{
    for (const auto& [object, ports] : other.objects)
        for (const auto& [key, value] : ports)
            objects[object][key] = value;
}

std::unique_ptr<juce::XmlElement> PresetParameters::writeXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("parameters");
    for (const auto& [object, ports] : objects)
        for (const auto& [key, value] : ports)
        {
            auto* p = element->createNewChildElement ("parameter");
            p->setAttribute ("object", object);
            p->setAttribute ("key", key);
            p->setAttribute ("value", value);
        }
    return element;
}

bool PresetParameters::readXml (const juce::XmlElement& element)
{
    auto* parameters = element.getChildByName ("parameters");
    if (parameters == nullptr)
        return false;
    for (auto* p : parameters->getChildWithTagNameIterator ("parameter"))
        objects[p->getStringAttribute ("object")][p->getStringAttribute ("key")] = p->getStringAttribute ("value");
    return true;
}

//==============================================================================
MappingPreset::MappingPreset (const juce::String& n, juce::int64 i, const juce::String& doc)
    : name (n), id (i), document (doc)
{
}

MappingPreset::~MappingPreset() = default;

const juce::XmlElement* MappingPreset::getGraphElement() const
{
    std::call_once (parsedOnce, [this] { parsed = xmlsafe::parse (document, "graph document").element; });
    return parsed.get();
}

MappingOptionEditor* MappingPreset::getOrCreateOptionEditor (int index)
{
    if (index < 0)
        return nullptr;
    if ((size_t) index >= editors.size())
        editors.resize ((size_t) index + 1);
    if (editors[(size_t) index] == nullptr)
        editors[(size_t) index] = createOptionEditor (index);
    return editors[(size_t) index].get();
}

MappingOptionEditor* MappingPreset::getOptionEditor (int index) const
{
    return index >= 0 && (size_t) index < editors.size() ? editors[(size_t) index].get() : nullptr;
}

void MappingPreset::deleteOptionEditors()
{
    while (! editors.empty())
        editors.pop_back();
}

//==============================================================================
bool PresetRegistry::addPreset (MappingPreset* preset)
{
    if (preset == nullptr || byId.count (preset->getId()) != 0 || byName.count (preset->getName()) != 0)
    {
        core::Ref<MappingPreset> drop (preset); // a refused, unreferenced preset is freed
        return false;
    }
    presets.emplace_back (preset);
    byId[preset->getId()] = preset;
    byName[preset->getName()] = preset;
    return true;
}

MappingPreset* PresetRegistry::findById (juce::int64 id) const
{
    auto it = byId.find (id);
    return it != byId.end() ? it->second : nullptr;
}

MappingPreset* PresetRegistry::findByName (const juce::String& name) const
{
    auto it = byName.find (name);
    return it != byName.end() ? it->second : nullptr;
}

void PresetRegistry::clear()
{
    byId.clear();
    byName.clear();
    presets.clear();
}
}
