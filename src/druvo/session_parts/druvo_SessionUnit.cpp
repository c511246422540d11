#include <druvo/session_parts/druvo_SessionUnit.h>

#include <maquillage/maquillage_LayoutManager.h>

namespace druvo
{
juce::Component* LayoutSessionUnit::findBlock()
{
    auto* manager = maquillage::LayoutManager::getInstance();
    return manager != nullptr ? manager->findComponentById (id) : nullptr;
}
juce::String SessionUnit::blockIdOf (SessionUnit::Kind kind, int index)
{
    switch (kind)
    {
        case SessionUnit::deckPanel: return index == 0 ? "playerA" : "playerB";
        case SessionUnit::samplerPanel: return "sampler" + juce::String (index + 1);
        case SessionUnit::fxSection: return "fx" + juce::String (index + 1) + "Label";
    }
    return {};
}
} // namespace druvo
