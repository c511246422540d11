#pragma once

// The skin's quantize toggle ("toggleQuantize") and quantize-size selector
// ("quantizeSelector") bound to the settings "quantizeActive" and
// "quantizeMode", both ways: a click or a choice writes the setting, a
// setting written elsewhere moves the widgets without echo.

#include <druvo/session_parts/druvo_Skin.h>

#include <maquillage/maquillage_LayoutManager.h>
#include <maquillage/maquillage_StylableImageButtonComponent.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
class QuantizeWrapper : private juce::Button::Listener,
                        private maquillage::StylableImageButtonComponent::Listener,
                        public maquillage::LayoutManagerListener,
                        private settings::SettingsListener
{
public:
    /** The selector's sizes, item ids 1 to 7 in this order. */
    static const juce::StringArray& sizeTexts();

    /** Makes the toggle from the skin and registers it as "toggleQuantize"
        with the layout manager. */
    QuantizeWrapper (MixerSkin& skin, settings::SettingsManager* settings, maquillage::LayoutManager& layout);
    ~QuantizeWrapper() override;

    juce::Button* getButton() const noexcept { return button.get(); }
    maquillage::StylableImageButtonComponent* getSelector() const noexcept { return selector; }

    /** Finds the layout's "quantizeSelector" and fills it; then both widgets
        show the stored values. */
    void layoutLoaded (maquillage::LayoutManager*) override;
    /** Lets go of the selector of the layout that goes. */
    void layoutAboutToLoad (maquillage::LayoutManager*) override;

private:
    void buttonClicked (juce::Button*) override;
    void selectedOptionChanged (maquillage::StylableImageButtonComponent*) override;
    void settingChanged (settings::SettingsManager&, int32_t id) override;
    void forgetSelector();
    void showStored();

    settings::SettingsManager* settings;
    maquillage::LayoutManager& layout;
    std::unique_ptr<juce::Button> button;
    maquillage::StylableImageButtonComponent* selector = nullptr;
    bool listening = false;
};
} // namespace druvo
