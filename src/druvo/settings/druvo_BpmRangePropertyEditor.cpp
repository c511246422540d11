#include <druvo/settings/druvo_BpmRangePropertyEditor.h>

#include <settings/settings_IntPairPropertyValue.h>

namespace druvo
{
namespace
{
const char* const presetNames[] = { "Slow", "Standard", "Fast" };
} // namespace

bool BpmRangePropertyEditor::canEdit (const settings::PropertyValue& value) const
{
    return value.isCustom() && value.getCustomAs<settings::IntPairPropertyValue>() != nullptr;
}

std::unique_ptr<juce::Component> BpmRangePropertyEditor::createComponent (settings::PropertyValue& value)
{
    return std::make_unique<BpmRangePropertyEditorComponent> (value);
}

//==============================================================================
BpmRangePropertyEditorComponent::BpmRangePropertyEditorComponent (settings::PropertyValue& v)
    : settings::PropertyComponent (v), presets { { 50, 100 }, { 75, 150 }, { 100, 200 } }
{
    fillPresets();
    addAndMakeVisible (box);
    box.addListener (this);
    showValue();
}

BpmRangePropertyEditorComponent::~BpmRangePropertyEditorComponent()
{
    box.removeListener (this);
}

void BpmRangePropertyEditorComponent::fillPresets()
{
    const int selected = box.getSelectedId();
    box.clear (juce::dontSendNotification);
    for (size_t i = 0; i < presets.size(); ++i)
        box.addItem (juce::translate (presetNames[i]) + " (" + juce::String (presets[i].low) + " - "
                         + juce::String (presets[i].high) + ")",
                     (int) i + 1);
    if (selected >= 1)
        box.setSelectedId (selected, juce::dontSendNotification);
}

void BpmRangePropertyEditorComponent::showValue()
{
    const auto* pair = value.getCustomAs<settings::IntPairPropertyValue>();
    const int32_t low = pair != nullptr ? pair->first : 0;
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].low >= low)
        {
            if (box.getSelectedId() != (int) i + 1)
                box.setSelectedId ((int) i + 1, juce::sendNotificationAsync);
            return;
        }
}

void BpmRangePropertyEditorComponent::storeValue()
{
    const int index = box.getSelectedId() - 1;
    if (index < 0 || index >= (int) presets.size())
        return;
    value.setCustom (settings::IntPairPropertyValue (presets[(size_t) index].low, presets[(size_t) index].high));
}

void BpmRangePropertyEditorComponent::resized()
{
    box.setBounds (getLocalBounds());
}
} // namespace druvo
