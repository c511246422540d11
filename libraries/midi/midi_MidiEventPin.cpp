#include "midi_MidiEventPin.h"

namespace midi
{
bool MidiEventPin::copyValueFrom (const ChipPin& source)
{
    return copyFieldFrom<MidiEventPin> (source, &MidiEventPin::event);
}

bool MidiEventPin::describe (juce::String& out) const
{
    const auto& m = event.getMessage();
    if (isNoteMessage (m))
    {
        out = juce::MidiMessage::getMidiNoteName (getDataByte (m, 1), true, true, 4) + (isNotePress (m) ? "ON" : "OFF");
        return true;
    }
    if (isControllerMessage (m))
    {
        auto* name = juce::MidiMessage::getControllerName (getDataByte (m, 1));
        out = name != nullptr ? juce::String (name) : juce::String();
        return true;
    }
    out = {};
    return false;
}
}
