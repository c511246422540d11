#pragma once

// The word that records which skin parts are shown, stored in the setting
// "maquillageLayout". Bits 1, 2 and 4 are set while their part is shown
// (the extended line of deck A, the control decks, control deck B); bits 8
// to 128 while their part is hidden (sync zone, sampler line, effect line,
// session, beat matcher). Bit 64 set thus means the collection view is
// expanded over the session.

#include <settings/settings_SettingsManager.h>

#include <functional>

namespace druvo
{
class MaquillageLayoutSettings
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

    MaquillageLayoutSettings (settings::SettingsManager* settings, PartState partState);

    /** The stored word (the default without a setting). */
    int32_t getWord() const;
    bool isSet (Bit bit) const { return (getWord() & bit) != 0; }

    /** Reads the state of the bit's parts from the layout, updates the bit
        and stores the word. A bit whose parts the layout lacks stays. */
    void refresh (Bit bit);

    /** The parts of a bit, and whether the bit means shown. */
    static juce::StringArray partsOf (Bit bit);
    static bool bitMeansShown (Bit bit) noexcept { return bit == extendedLineA || bit == controlDecks || bit == controlDeckB; }

private:
    settings::SettingsManager* settings;
    PartState partState;
    int32_t word = defaultWord;
};
} // namespace druvo
