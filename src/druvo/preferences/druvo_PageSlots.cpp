#include <druvo/preferences/druvo_PageSlots.h>

#include <lube/boxes/lube_BoxBuilder.h>

namespace druvo
{
std::unique_ptr<juce::Component> wrapInSlot (std::unique_ptr<juce::Component> page, const juce::String& slotName,
                                             const juce::String& rectangle)
{
    lube::BoxBuilder builder;
    builder.push (lube::BoxBuilder::positioning, 0.0f, {});
    builder.addComponent (rectangle, slotName);
    std::unique_ptr<lube::ComponentBox> box (builder.pop());
    if (page != nullptr)
        box->setSlotComponent (slotName, page.release());
    return box;
}

std::unique_ptr<juce::Component> wrapInAudioSlot (std::unique_ptr<juce::Component> page)
{
    return wrapInSlot (std::move (page), "audioSettingsComp", "50%c 50%c 600 0M");
}

std::unique_ptr<juce::Component> wrapInExternalSlot (std::unique_ptr<juce::Component> page)
{
    return wrapInSlot (std::move (page), "externalSettingsComp", "50%c 50%c 600 520");
}

std::unique_ptr<juce::Component> wrapInCentreSlot (std::unique_ptr<juce::Component> page)
{
    return wrapInSlot (std::move (page), "c", "50%c 52%c 540 590");
}
} // namespace druvo
