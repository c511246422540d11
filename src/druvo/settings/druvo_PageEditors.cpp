#include <druvo/settings/druvo_PageEditors.h>

namespace druvo
{
std::unique_ptr<juce::Component> makeSettingEditor (settings::SettingsManager& manager, int32_t id,
                                                    settings::PropertyEditor& editor)
{
    auto component = manager.createEditorComponent (id, editor);
    return component != nullptr ? std::move (component) : std::make_unique<juce::Component>();
}

juce::Slider* sliderOf (juce::Component* component)
{
    if (auto* editor = dynamic_cast<settings::IntPropertyEditorComponent*> (component))
        return &editor->getSlider();
    auto* real = dynamic_cast<settings::DoublePropertyEditorComponent*> (component);
    return real != nullptr ? &real->getSlider() : nullptr;
}

juce::Button* buttonOf (juce::Component* component)
{
    auto* editor = dynamic_cast<settings::BoolPropertyEditorComponent*> (component);
    return editor != nullptr ? &editor->getButton() : nullptr;
}

juce::ComboBox* comboBoxOf (juce::Component* component)
{
    auto* editor = dynamic_cast<settings::ListPropertyEditorComponent*> (component);
    return editor != nullptr ? &editor->getComboBox() : nullptr;
}

juce::Component& PageRows::addEditor (int32_t id, settings::PropertyEditor& editorToUse)
{
    auto& slot = editors[id];
    if (slot != nullptr)
        page.removeChildComponent (slot.get());
    slot = makeSettingEditor (manager, id, editorToUse);
    page.addAndMakeVisible (*slot);
    return *slot;
}

settings::SettingsLabel& PageRows::addLabel (const juce::String& key)
{
    auto& slot = labels[key];
    if (slot != nullptr)
        page.removeChildComponent (slot.get());
    slot = std::make_unique<settings::SettingsLabel> (key, juce::String());
    page.addAndMakeVisible (*slot);
    return *slot;
}

settings::SettingsLabel* PageRows::label (const juce::String& key) const
{
    const auto found = labels.find (key);
    return found != labels.end() ? found->second.get() : nullptr;
}

juce::Component* PageRows::editor (int32_t id) const
{
    const auto found = editors.find (id);
    return found != editors.end() ? found->second.get() : nullptr;
}

void PageRows::setAllEnabled (bool enabled)
{
    for (auto& entry : editors)
        entry.second->setEnabled (enabled);
    for (auto& entry : labels)
        entry.second->setEnabled (enabled);
}
} // namespace druvo
