#pragma once

// The output half of a MIDI controller mapping: control states become lights,
// meters and display text; the controller's named device events ("Startup",
// "Shutdown", "StateRequest") play their sequences. Reads the
// "output-mappings" element. Message thread.

#include "midi_MidiSequence.h"
#include "midi_MidiTextElement.h"

#include <mapped/mapped_MappingSet.h>

#include <map>
#include <memory>

namespace midi
{
/** A text shown on display lines; lines too short for it scroll every
    250 ms. */
class MidiText : private juce::Timer
{
public:
    explicit MidiText (MidiBufferPin* output);
    ~MidiText() override;

    /** Reads the "miditext" children; a channel outside 1 to 16 leaves its
        line out (with a message naming the document). */
    bool load (const juce::XmlElement& mapping, const juce::String& documentName = {});
    void setText (const juce::String& text);
    std::vector<MidiEvent> getBlankEvents() const;
    /** Stops scrolling and clears the rendered messages (the text stays). */
    void stopShowing();

    const juce::String& getText() const noexcept { return text; }
    MidiSequence& getSequence() noexcept { return sequence; }
    int getNumLines() const noexcept { return (int) lines.size(); }
    bool isScrolling() const noexcept { return ! scrolling.empty(); }

    void timerCallback() override;

    static constexpr int scrollPeriodMs = 250;

private:
    struct Line
    {
        MidiTextElement* element;
        int channel;
    };
    struct Scroll
    {
        size_t line;
        int offset;
    };

    juce::String text;
    MidiSequence sequence;
    std::vector<Line> lines;
    std::vector<Scroll> scrolling;
};

class MidiOutMappingSet : public control::OutputMappingSet, private juce::AsyncUpdater
{
public:
    explicit MidiOutMappingSet (control::ControlCenter& centre);
    ~MidiOutMappingSet() override;

    void inputChanged (mapping::ChipPin& pin) override;
    bool load (const juce::XmlElement& element, control::AliasTranslator& aliases) override;
    std::unique_ptr<juce::XmlElement> save (control::AliasTranslator&) override { return nullptr; }
    /** Output mappings are resolved, or dropped, when loaded. */
    void retranslateAliases (int, control::AliasTranslator&) override {}
    void clear() override;
    /** Plays the device event of that name ("StateRequest", "Startup",
        "Shutdown"); sync != 0 sends the whole burst before returning. */
    void playSequence (const juce::String& name, int sync) override;

    void stopMappingsOf (const control::ControlState& state);
    void playState (const control::ControlState& state);
    /** The same with the address's key prefix ("address == ") made once. */
    void stopMappingsOf (const juce::String& prefix);
    void playState (const control::ControlState& state, const juce::String& prefix);

    /** The key of a state: "address == value", "address == %" for a
        wildcard, "address == " for a wildcard string state. */
    static juce::String keyOf (const control::ControlState& state);

    int getNumStateMappings() const noexcept { return (int) states.size(); }
    MidiSequence* findSequence (const juce::String& key) const;
    MidiText* findText (const juce::String& key) const;
    MidiSequence* getDeviceEvent (const juce::String& name) const;
    MidiSequence* getAllOff() const noexcept { return allOff.get(); }

    control::ControlStatePin* const input;
    mapping::LogicPin* const enablingInput;
    MidiBufferPin* const output;
    mapping::LogicPin* const enabledPin;

    static const char* const deviceEventNames[3];

private:
    void handleAsyncUpdate() override;

    struct Entry
    {
        std::unique_ptr<MidiSequence> sequence;
        std::unique_ptr<MidiText> text;
    };
    std::map<juce::String, Entry> states;
    std::map<juce::String, MidiSequence*> deviceEvents;
    std::unique_ptr<MidiSequence> allOff;
};
}
