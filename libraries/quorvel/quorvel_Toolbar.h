#pragma once

// The native parts of the skin's toolbar strip, registered with the skin
// engine by name so that the layout places each at the element of that id:
// the menu bar ("menuBar"), the output limiter's toggle ("limiter", showing
// and switching the setting "limiterEnabled"), the clock ("digitalClock") and,
// when recording is available, the recorder panel (which registers its own
// parts: "toggleRecord", "recordTime", "auxVumeter", "auxGain").

#include "quorvel_QuorvelMenuBar.h"

#include <druvo/mixer_panel/druvo_RecorderComponent.h>
#include <druvo/widgets/druvo_DigitalClock.h>
#include <druvo/widgets/druvo_DruvoButton.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace control { class ControlCenter; }
namespace maquillage { class LayoutManager; }

namespace quorvel
{
class Toolbar : public juce::Button::Listener, public settings::SettingsListener
{
public:
    /** Registers the parts with the layout manager (when there is one) and
        starts the limiter button in the setting's state. Nothing is owned
        but the parts; the settings outlive the toolbar. */
    Toolbar (settings::SettingsManager& settings, control::ControlCenter* centre, maquillage::LayoutManager* layout);
    ~Toolbar() override;

    /** The limiter button: writes the negation of "limiterEnabled". */
    void buttonClicked (juce::Button* button) override;
    /** "limiterEnabled" only: the button's state and tooltip follow it. */
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    QuorvelMenuBar& getMenuBarModel() noexcept { return *menuBarModel; }
    juce::MenuBarComponent& getMenuBar() noexcept { return *menuBar; }
    druvo::DruvoButton& getLimiterButton() noexcept { return *limiter; }
    druvo::DigitalClock& getClock() noexcept { return *clock; }
    /** Null without a recording page. */
    druvo::RecorderComponent* getRecorderPanel() noexcept { return recorderPanel.get(); }

    /** Whether the settings ask for the recorder panel: a recording page
        without its option. */
    static bool wantsRecorderPanel (const settings::SettingsManager& settings) noexcept
    {
        return settings.hasRecordingPage() && settings.getRecordingPageOption() == 0;
    }

    /** The limiter button's pictures: the face (7 by 21) and overlay (56 by
        21) of each state and mouse condition, with their slots. */
    static void setLimiterImages (druvo::DruvoButton& button);

private:
    settings::SettingsManager& settings;
    maquillage::LayoutManager* layout;
    std::unique_ptr<QuorvelMenuBar> menuBarModel;
    std::unique_ptr<juce::MenuBarComponent> menuBar;
    std::unique_ptr<druvo::DruvoButton> limiter;
    std::unique_ptr<druvo::DigitalClock> clock;
    std::unique_ptr<druvo::RecorderComponent> recorderPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toolbar)
};
} // namespace quorvel
