#include <druvo/session_view/druvo_MaquillageLayoutSettings.h>

namespace druvo
{
MaquillageLayoutSettings::MaquillageLayoutSettings (settings::SettingsManager* s, PartState state)
    : settings (s), partState (std::move (state))
{
}

int32_t MaquillageLayoutSettings::getWord() const
{
    if (settings != nullptr && settings->hasSetting (settingId))
        return settings->getValue (settingId).getInt();
    return word;
}

juce::StringArray MaquillageLayoutSettings::partsOf (Bit bit)
{
    switch (bit)
    {
        case extendedLineA: return { "extendedLineA" };
        case controlDecks:  return { "controlDeckA", "controlDeckB" };
        case controlDeckB:  return { "controlDeckB" };
        case syncZone:      return { "syncZone" };
        case samplerLineA:  return { "samplerLineA" };
        case fxLine:        return { "fxLine" };
        case session:       return { "session" };
        case hud:           return { "hud" };
    }
    return {};
}

void MaquillageLayoutSettings::refresh (Bit bit)
{
    if (! partState)
        return;
    bool found = false, anyShown = false;
    for (const auto& id : partsOf (bit))
    {
        bool shown = false;
        if (partState (id, shown))
        {
            found = true;
            anyShown = anyShown || shown;
        }
    }
    if (! found)
        return;

    const bool set = bitMeansShown (bit) ? anyShown : ! anyShown;
    word = set ? (getWord() | bit) : (getWord() & ~(int32_t) bit);
    if (settings != nullptr)
        settings->setValue (settingId, settings::PropertyValue (word));
}
} // namespace druvo
