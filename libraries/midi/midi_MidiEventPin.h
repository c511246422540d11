#pragma once

#include "midi_MidiEvent.h"

#include <mapped/mapped_ControlPins.h>

namespace midi
{
/** A pin holding one MIDI event; it connects only to other MIDI event pins. */
class MidiEventPin : public control::ControlEventPin
{
public:
    bool accepts (const ChipPin& o) const override { return dynamic_cast<const MidiEventPin*> (&o) != nullptr; }
    bool copyValueFrom (const ChipPin& source) override;
    bool parse (const juce::String&, bool notify) override { announceIf (notify); return true; }
    bool print (juce::String& out) const override { out = {}; return true; }
    juce::String getDefaultText() const override { return {}; }

    void setEvent (const MidiEvent& e)
    {
        event = e;
        notifyValueChanged();
    }
    const MidiEvent& getEvent() const noexcept { return event; }

    /** A note's name with "ON"/"OFF", or a controller's standard name; false
        (no text) for other events. */
    bool describe (juce::String& out) const;

private:
    MidiEvent event;
};
}
