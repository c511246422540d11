#pragma once

// The character displays of two Denon controllers, filled over MIDI: each
// position of a line takes two controller messages, the high and the low four
// bits of the character's display code. Shared lines, message thread.

#include "midi_MidiEvent.h"

#include <map>
#include <vector>

namespace midi
{
class MidiSequence;

/** One display line. */
class MidiTextElement
{
public:
    virtual ~MidiTextElement() = default;
    /** Appends 2 * positions messages (every position, high before low;
        positions past the text get spaces). */
    virtual void render (const juce::String& text, MidiSequence& sequence, int channel) = 0;
    /** Appends the messages that fill the line with spaces. */
    virtual void getBlankEvents (std::vector<MidiEvent>& out, int channel) = 0;
    virtual int getNumPositions() const = 0;
};

/** A line of one model: its controller numbers per position and its
    character table (character to display code). */
class DenonMidiTextElement : public MidiTextElement
{
public:
    DenonMidiTextElement (std::vector<int> highControllers, std::vector<int> lowControllers, std::map<int, int> table);

    void render (const juce::String& text, MidiSequence& sequence, int channel) override;
    void getBlankEvents (std::vector<MidiEvent>& out, int channel) override;
    int getNumPositions() const override { return (int) high.size(); }

    /** The display code of a character; one without entry gets 0x10 (kept). */
    int getDisplayCode (juce::juce_wchar c);
    /** The two messages of a character at a position (0-based). */
    void getMessages (juce::juce_wchar c, int position, int channel, MidiEvent& highEvent, MidiEvent& lowEvent);

private:
    std::vector<int> high, low;
    std::map<int, int> codes;
};

/** The kinds "DENONHC4500_1", "DENONHC4500_2", "DENONS3700_1",
    "DENONS3700_2"; null for any other text. */
MidiTextElement* findMidiTextElement (const juce::String& kind);
DenonMidiTextElement* getDenonHC4500_1Element();
DenonMidiTextElement* getDenonHC4500_2Element();
DenonMidiTextElement* getDenonS3700_1Element();
DenonMidiTextElement* getDenonS3700_2Element();
}
