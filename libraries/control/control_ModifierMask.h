#pragma once

#include <juce_core/juce_core.h>

namespace control
{
/** Kinds of the modifier channels 1 to 10: none, logic (one mask bit) or
    selector (three mask bits). */
enum ModifierChannelKind { NoModifierChannel = 0, LogicModifierChannel = 1, SelectorModifierChannel = 2 };

/** Changes a channel's kind (channels 1 to 10); refused, keeping the old kind,
    when the channels would need more than 12 mask bits. Answers whether the
    kind was set. Written during start-up only. */
bool setModifierChannelKind (int channel, int kind);
int getModifierChannelKind (int channel);

/** The compact mask of modifier conditions a mapping stores: for each channel
    in order its bit field (one bit for a logic channel, three otherwise). */
class ModifierMask
{
public:
    ModifierMask() noexcept = default;
    explicit ModifierMask (juce::uint32 bits) noexcept : mask (bits & 0xFFFu) {}

    void setLogic (int channel, bool on) noexcept;
    void setSelector (int channel, int value) noexcept;
    bool getLogic (int channel) const noexcept;
    int getSelector (int channel) const noexcept;

    juce::uint32 getBits() const noexcept { return mask; }
    void clear() noexcept { mask = 0; }
    bool operator== (const ModifierMask& o) const noexcept { return mask == o.mask; }
    bool operator!= (const ModifierMask& o) const noexcept { return mask != o.mask; }

    /** "ML1, ML3, MS10=2"; empty for an empty mask. */
    juce::String toString() const;

    /** Reads the "modifiers" attribute; false at the first item that does not
        follow the rules (the items before it stay set). */
    bool readXml (const juce::XmlElement& element);
    void writeXml (juce::XmlElement& element) const;

    /** Bit offset of a channel's field. */
    static int getChannelOffset (int channel) noexcept;
    static int getChannelWidth (int channel) noexcept;

private:
    juce::uint32 mask = 0;
};
}
