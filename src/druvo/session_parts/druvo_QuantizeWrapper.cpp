#include <druvo/session_parts/druvo_QuantizeWrapper.h>

#include <druvo/base/druvo_SettingIds.h>

#include <maquillage/maquillage_LayoutComponent.h>

namespace druvo
{
const juce::StringArray& QuantizeWrapper::sizeTexts()
{
    static const juce::StringArray texts { "1/8", "1/4", "1/2", "1", "2", "4", "16" };
    return texts;
}

QuantizeWrapper::QuantizeWrapper (MixerSkin& skin, settings::SettingsManager* s, maquillage::LayoutManager& layoutToUse)
    : maquillage::LayoutManagerListener (layoutToUse), settings (s), layout (layoutToUse), button (skin.createQuantizeButton())
{
    if (button != nullptr)
    {
        button->setClickingTogglesState (true);
        button->addListener (this);
        layout.registerNativeComponent (button.get(), "toggleQuantize");
    }
}

QuantizeWrapper::~QuantizeWrapper()
{
    forgetSelector();
    // The manager defers the removal while it is notifying.
    if (settings != nullptr && listening)
        settings->removeListener (this);
    if (button != nullptr)
    {
        button->removeListener (this);
        layout.getFactory().unregisterNativeComponent (button.get());
    }
}

void QuantizeWrapper::forgetSelector()
{
    if (selector != nullptr)
        selector->removeListener (static_cast<maquillage::StylableImageButtonComponent::Listener*> (this));
    selector = nullptr;
}

void QuantizeWrapper::layoutAboutToLoad (maquillage::LayoutManager*)
{
    forgetSelector();
}

void QuantizeWrapper::layoutLoaded (maquillage::LayoutManager*)
{
    forgetSelector();
    if (auto* lc = layout.findComponentById ("quantizeSelector"))
        selector = dynamic_cast<maquillage::StylableImageButtonComponent*> (lc->getContentComponent());
    if (selector != nullptr)
    {
        selector->clear (false);
        for (int i = 0; i < sizeTexts().size(); ++i)
            selector->addItem (sizeTexts()[i], i + 1);
        selector->addListener (static_cast<maquillage::StylableImageButtonComponent::Listener*> (this));
    }
    if (settings == nullptr)
        return;
    if (! listening)
    {
        settings->addListener (this);
        listening = true;
    }
    settings->sendAllSettings (*this);
}

void QuantizeWrapper::buttonClicked (juce::Button* clicked)
{
    if (clicked != button.get() || settings == nullptr)
        return;
    const bool on = clicked->getToggleState();
    if (settings->getValue (SettingIds::quantizeActive).getBool() != on)
        settings->setValue (SettingIds::quantizeActive, settings::PropertyValue (on));
}

void QuantizeWrapper::selectedOptionChanged (maquillage::StylableImageButtonComponent* changed)
{
    if (changed != selector || selector == nullptr || settings == nullptr)
        return;
    const int id = selector->getSelectedId();
    if (id < 1 || id > sizeTexts().size())
        return;
    if (id != settings->getValue (SettingIds::quantizeMode).getInt() + 1)
        settings->setValue (SettingIds::quantizeMode, settings::PropertyValue ((int32_t) (id - 1)));
}

void QuantizeWrapper::settingChanged (settings::SettingsManager& changed, int32_t id)
{
    if (id != SettingIds::quantizeActive && id != SettingIds::quantizeMode)
        return;
    if (selector != nullptr)
    {
        // A stored size outside the list selects nothing.
        const int mode = (int) changed.getValue (SettingIds::quantizeMode).getInt();
        selector->setSelectedId (mode >= 0 && mode < sizeTexts().size() ? mode + 1 : 0, true);
    }
    if (button != nullptr)
        button->setToggleState (changed.getValue (SettingIds::quantizeActive).getBool(), juce::dontSendNotification);
}
} // namespace druvo
