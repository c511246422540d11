#pragma once

// The editor of the beat analysis' tempo range: a choice between three named
// ranges, "Slow" (50 - 100), "Standard" (75 - 150) and "Fast" (100 - 200).
// The value holds a settings::IntPairPropertyValue (low, high).

#include <settings/settings_PropertyEditor.h>
#include <settings/settings_PropertyEditorComponents.h>
#include <babylon/babylon_LocalisationListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

namespace druvo
{
struct BpmRangePreset
{
    int32_t low;
    int32_t high;
};

class BpmRangePropertyEditor : public settings::PropertyEditor
{
public:
    settings::PropertyEditor* clone() const override { return new BpmRangePropertyEditor(); }
    /** A custom value holding an integer pair. */
    bool canEdit (const settings::PropertyValue& value) const override;
    std::unique_ptr<juce::Component> createComponent (settings::PropertyValue& value) override;

private:
    JUCE_LEAK_DETECTOR (BpmRangePropertyEditor)
};

/** Shows the first preset whose low bound is at least the stored one (and
    stores it, which replaces a pair that is no preset); a stored low bound
    above 100 shows no selection and is left as it is. */
class BpmRangePropertyEditorComponent : public settings::PropertyComponent,
                                        public juce::Component,
                                        public juce::ComboBox::Listener,
                                        public babylon::LocalisationListener
{
public:
    explicit BpmRangePropertyEditorComponent (settings::PropertyValue& value);
    ~BpmRangePropertyEditorComponent() override;

    /** The presets in item order (item id = index + 1). */
    const std::vector<BpmRangePreset>& getPresets() const noexcept { return presets; }
    juce::ComboBox& getComboBox() noexcept { return box; }

    void refresh() override { showValue(); }
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override { storeValue(); }
    void languageChanged (babylon::Localisation&) override { fillPresets(); }

private:
    void fillPresets();
    void showValue();
    void storeValue();

    std::vector<BpmRangePreset> presets;
    juce::ComboBox box { "bpmRangePresets" };

    JUCE_LEAK_DETECTOR (BpmRangePropertyEditorComponent)
};
} // namespace druvo
