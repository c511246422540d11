#pragma once

// The program's three inputs (left 0, right 1, aux 2) each take one stereo
// pair of the sound device's input channels. The one process-wide
// InputChannelPairsDropDownsManager keeps the three choices, shows them in
// every choice box a page registers for an input, and turns a choice into the
// device set-up's input channels, the "inputRoutingMode" setting and the four
// deck-control flags. It reads the choices back from the device set-up once
// after start-up and whenever the device's input channel names change. A
// choice whose reopening fails shows the audio page's warning.
// Message thread only.

#include <druvo/device/druvo_DruvoAudioDeviceManager.h>

#include <babylon/babylon_LocalisationListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace settings { class SettingsManager; }

namespace druvo
{
/** For k = 0, 2, 4 ... the names of channels k and k + 1 joined by "/" (the
    second empty when channel k + 1 does not exist). */
juce::StringArray makeChannelPairNames (const juce::StringArray& channelNames);

/** The row of the input order table: the input (0 left, 1 right, 2 aux) on
    the lowest, second and third active pair for a routing mode 0 to 5. */
const std::array<int, 3>& inputOrderForMode (int mode);

class InputChannelPairsDropDownsManager : public juce::ComboBox::Listener,
                                          public juce::ChangeListener,
                                          public juce::ChangeBroadcaster,
                                          public babylon::LocalisationListener
{
public:
    /** Whether deck 0 (A) or 1 (B) is idle and empty, so that an input may take it. */
    using DeckQuestion = std::function<bool (int deck)>;

    static constexpr int noneItemId = 79;

    /** Listens to the device manager and reads the pair names (no read-back yet). */
    InputChannelPairsDropDownsManager (DruvoAudioDeviceManager& deviceManager, settings::SettingsManager* settings,
                                       DeckQuestion deckIsIdleAndEmpty);
    ~InputChannelPairsDropDownsManager() override;

    /** The process-wide instance: made at module start, deleted at shut-down. */
    static InputChannelPairsDropDownsManager* create (DruvoAudioDeviceManager& deviceManager,
                                                      settings::SettingsManager* settings, DeckQuestion deckIsIdleAndEmpty);
    static InputChannelPairsDropDownsManager* getInstance() noexcept;
    static void destroy();

    /** Appends the box to the input's list, listens to it, fills it and shows the input's choice. */
    void addComboBox (juce::ComboBox* box, int input);
    /** Withdraws a registered box; others are ignored. */
    void removeComboBox (juce::ComboBox* box);

    /** The input's choice lies between 1 and the number of pairs offered. */
    bool isInputActive (int input) const;
    /** The chosen pair (1-based), 0 for none, -1 before the first read-back. */
    int getSelection (int input) const { return selection[(size_t) input]; }
    const juce::StringArray& getPairNames() const noexcept { return pairNames; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void languageChanged (babylon::Localisation&) override;

    /** Reads the choices back from the device set-up and "inputRoutingMode";
        with apply, applies them as a user's choice would. */
    void restoreFromDeviceSetup (bool apply);

private:
    void fillComboBox (juce::ComboBox& box) const;
    void rebuildComboBoxes();
    void showSelection (int input);
    void applySelections();
    int numDeviceInputChannels() const;
    int routingModeFor (int left, int right, int aux) const;

    DruvoAudioDeviceManager& deviceManager;
    settings::SettingsManager* settings;
    DeckQuestion deckIsIdleAndEmpty;
    std::array<juce::Array<juce::ComboBox*>, 3> boxes;
    std::array<int, 3> selection { -1, -1, -1 };
    juce::StringArray pairNames;
    juce::BigInteger channels;
    bool initialised = false;
    bool readBack = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputChannelPairsDropDownsManager)
};
} // namespace druvo
