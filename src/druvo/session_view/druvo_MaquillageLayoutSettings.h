#pragma once

// The word that records which skin parts are shown, stored in the setting
// "maquillageLayout". Bits 1, 2 and 4 are set while their part is shown
// (the extended line of deck A, the control decks, control deck B); bits 8
// to 128 while their part is hidden (sync zone, sampler line, effect line,
// session, beat matcher). Bit 64 set thus means the collection view is
// expanded over the session.
//
// After every layout load the word is applied again, so the window comes
// back as the DJ left it, across reloads and runs; the skin's toggler
// buttons for the locators and covers record what they change.

#include <maquillage/maquillage_LayoutManager.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace druvo
{
class MaquillageLayoutSettings : public maquillage::LayoutManagerListener,
                                 private juce::Button::Listener
{
public:
    enum Bit
    {
        extendedLineA = 1, controlDecks = 2, controlDeckB = 4, syncZone = 8,
        samplerLineA = 16, fxLine = 32, session = 64, hud = 128
    };

    /** Tells whether the skin part of that id exists and, if so, whether it is shown. */
    using PartState = std::function<bool (const juce::String& id, bool& shown)>;

    static constexpr int32_t settingId = (int32_t) 0xff020049;
    static constexpr int32_t defaultWord = 150;

    /** Listens to the process-wide layout manager (none: nothing is applied). */
    MaquillageLayoutSettings (settings::SettingsManager* settings, PartState partState);
    /** The same with the layout manager to listen to. */
    MaquillageLayoutSettings (settings::SettingsManager* settings, PartState partState, maquillage::LayoutManager& layout);
    ~MaquillageLayoutSettings() override;

    /** The stored word (the default without a setting). */
    int32_t getWord() const;
    bool isSet (Bit bit) const { return (getWord() & bit) != 0; }
    /** True when any bit of the mask is set. */
    bool hasFlag (int32_t mask) const { return (getWord() & mask) != 0; }

    /** Reads the state of the bit's parts from the layout, updates the bit
        and stores the word. A bit whose parts the layout lacks stays. */
    void refresh (Bit bit);
    /** The same for a value given as a number: one that is not a single bit
        from 1 to 128 changes and stores nothing. */
    void storeLayoutState (int value);

    /** The parts of a bit, and whether the bit means shown. */
    static juce::StringArray partsOf (Bit bit);
    static bool bitMeansShown (Bit bit) noexcept { return bit == extendedLineA || bit == controlDecks || bit == controlDeckB; }

    // maquillage::LayoutManagerListener
    /** Applies the stored word to the new layout. */
    void layoutLoaded (maquillage::LayoutManager*) override;
    /** Forgets the toggler buttons of the layout that goes. */
    void layoutAboutToLoad (maquillage::LayoutManager*) override;

private:
    void buttonClicked (juce::Button*) override;
    void forgetTogglers();

    settings::SettingsManager* settings;
    PartState partState;
    juce::WeakReference<maquillage::LayoutManager> layout;
    int32_t word = defaultWord;
    // The skin's toggler buttons: memory togglers 1 and 2 (locators), cover togglers A and B.
    juce::Component::SafePointer<juce::Button> togglers[4];
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace druvo
