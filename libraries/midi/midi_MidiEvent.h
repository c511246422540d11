#pragma once

#include <control/control_Event.h>
#include <control/control_EventModifierDecorator.h>
#include <control/control_ModifierMask.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace midi
{
/** The prefix of hexadecimal numbers in MIDI documents. */
extern const char* const hexPrefix;

/** "0x" and the number in lower-case hexadecimal without leading zeros. */
juce::String toHexText (int value);

/** Reads a document number: hexadecimal after a leading "0x" (any case),
    otherwise the leading decimal digits (0 when there are none). Saturates
    instead of wrapping on huge numbers. */
juce::int64 parseNumberText (const juce::String& text);

/** Message classes by status byte. */
bool isNoteMessage (const juce::MidiMessage& m) noexcept;       // 0x80..0x9F
bool isControllerMessage (const juce::MidiMessage& m) noexcept; // 0xB0..0xBF
bool isProgramMessage (const juce::MidiMessage& m) noexcept;    // 0xC0..0xCF
bool isPitchWheelMessage (const juce::MidiMessage& m) noexcept; // 0xE0..0xEF
bool isSystemMessage (const juce::MidiMessage& m) noexcept;     // 0xF0 and above
/** A note on with non-zero velocity. */
bool isNotePress (const juce::MidiMessage& m) noexcept;
/** A note off, or a note on of velocity 0. */
bool isNoteRelease (const juce::MidiMessage& m) noexcept;
/** The channel 1 to 16; 0 for system messages. */
int getChannel (const juce::MidiMessage& m) noexcept;
/** Data byte n (1 or 2), 0 when the message is shorter, 127 for a byte above. */
int getDataByte (const juce::MidiMessage& m, int n) noexcept;

/** "Channel 1 - Controller 0x7", "Channel 2 - Note 0x3C", ... */
juce::String getMessageDescription (const juce::MidiMessage& m);
/** "CC7 CH1", "N3C CH2", "PW CH16", " CH0" for system messages. */
juce::String getMessageShortDescription (const juce::MidiMessage& m);

/** One MIDI message with the modifiers in force when it arrived; 14-bit
    controllers pair an MSB and an LSB event into one value. */
class MidiEvent : public control::Event
{
public:
    enum Kind { Plain = 0, Msb = 1, Lsb = 2 };

    MidiEvent();
    explicit MidiEvent (const juce::MidiMessage& message, int kind = Plain);
    /** An LSB event with its MSB partner (copied). */
    MidiEvent (const juce::MidiMessage& message, const MidiEvent& msb);
    MidiEvent (const MidiEvent& other);
    MidiEvent& operator= (const MidiEvent& other);
    ~MidiEvent() override;

    /** The value-free event of an identity number. */
    static MidiEvent fromId (juce::uint32 id);

    Event* clone() const override { return new MidiEvent (*this); }
    int getKey() const override { return (int) getId(); }
    juce::String getName (bool) const override { return getShortDescription(); }
    juce::String getDescription (bool) const override { return getLongDescription(); }
    juce::XmlElement* toXml() const override;
    bool fromXml (const juce::XmlElement* element) override;

    /** Bits 0-7 parameter, 8-11 channel index, 16-19 class (9 for notes),
        20-31 modifiers; a message of one byte is its status byte, the
        empty event (no bytes) its modifiers alone. */
    juce::uint32 getId() const noexcept;
    juce::String getShortDescription() const;
    juce::String getLongDescription() const;

    int getParameter() const noexcept;
    int getHiResValue() const noexcept;
    /** The framework's 7-bit value (data byte 2). */
    int getValue() const noexcept { return getDataByte (message, 2); }
    bool isMsb() const noexcept { return kind == Msb; }
    bool isLsb() const noexcept { return kind == Lsb; }
    bool isHiRes() const noexcept;
    bool matchesAnyValue() const noexcept { return ! hasValue; }
    void setValue (int v);

    const juce::MidiMessage& getMessage() const noexcept { return message; }
    void setMessage (const juce::MidiMessage& m) { message = m; }
    int getKind() const noexcept { return kind; }
    const MidiEvent* getMsbEvent() const noexcept { return msbEvent.get(); }
    const control::ModifierMask& getModifiers() const noexcept { return modifiers; }
    void setModifiers (const control::ModifierMask& m) noexcept { modifiers = m; }
    void setHasValue (bool v) noexcept { hasValue = v; }

private:
    juce::MidiMessage message;
    control::ModifierMask modifiers;
    int kind = Plain;
    std::unique_ptr<MidiEvent> msbEvent;
    bool hasValue = true;
};

/** Makes notes take part in press-and-release tracking of modifiers. */
class MidiEventModifierDecorator : public control::EventModifierDecorator
{
public:
    bool isModifiable (const control::Event& event) override;
    bool isPress (const control::Event& event) override;
    bool isRelease (const control::Event& event) override;
    void applyModifiers (control::Event& event, const control::ModifierMask& modifiers) override;
};
}
