#pragma once

#include <core/core_Notifier.h>
#include <core/core_RefCounted.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace mapping
{
class Chip;
class ChipPin;

/** Hears every announced change of a pin. */
class ChipPinListener
{
public:
    virtual ~ChipPinListener() = default;
    virtual void pinValueChanged (ChipPin* pin) = 0;
};

/** A typed value of a chip: an input that runs its chip when it receives a
    value, or an output that pushes every new value into its connected inputs,
    synchronously and depth-first. */
class ChipPin : public core::RefCounted
{
public:
    enum Role { Unattached = 0, Input = 1, Output = 2 };

    ChipPin() = default;
    ChipPin (const ChipPin&) = delete;
    ChipPin& operator= (const ChipPin&) = delete;
    ~ChipPin() override;

    /** True when the other pin carries this pin's value type. */
    virtual bool accepts (const ChipPin& other) const = 0;
    /** Copies the value of a pin of this type and announces it. */
    virtual bool copyValueFrom (const ChipPin& source) = 0;
    /** Sets the value from its text; false (value unchanged) when the text is
        not acceptable. Announces only when notify is true. */
    virtual bool parse (const juce::String& text, bool notify) = 0;
    /** Writes the value's text; false for pins without a text form. */
    virtual bool print (juce::String& out) const = 0;
    /** The text of the type's neutral value. */
    virtual juce::String getDefaultText() const = 0;

    /** Connects this output to an input; false for null, refused or
        duplicate. A new value reaches the inputs in the order they were
        connected (a document's order of connections). */
    bool connect (ChipPin* input);
    bool disconnect (ChipPin* input);
    bool isConnectedTo (const ChipPin* input) const
    {
        return std::find (connections.begin(), connections.end(), input) != connections.end();
    }
    int getNumConnections() const noexcept { return (int) connections.size(); }

    /** Tells the listeners, then the chip (an input) or the connected inputs
        (an output). A pin that is already announcing does not announce again
        from inside its own announcement, so a loop of connections cannot
        recurse without end. */
    void notifyValueChanged();

    void addListener (ChipPinListener* l) { listeners.addListener (l); }
    void removeListener (ChipPinListener* l) { listeners.removeListener (l); }

    Role getRole() const noexcept { return role; }
    Chip* getChip() const noexcept { return chip; }
    bool isNotifying() const noexcept { return notifying; }
    void setNotifying (bool n) noexcept { notifying = n; }

    /** The number of announcements cut short because they came back to a pin
        that was still announcing (a loop). */
    static int getLoopCount() noexcept;

    /** The pin's text, or the empty text when it has none. */
    juce::String toText() const
    {
        juce::String t;
        return print (t) ? t : juce::String();
    }

protected:
    /** Announces when asked to (the typed setters' tail). */
    void announceIf (bool notify)
    {
        if (notify)
            notifyValueChanged();
    }

    /** The plain copyValueFrom of a pin class whose value is one field: when
        the source is a Pin, copies its field into this pin (a Pin too) and
        announces; otherwise false and nothing changes. */
    template <class Pin, class Field>
    bool copyFieldFrom (const ChipPin& source, Field Pin::*field)
    {
        auto* s = dynamic_cast<const Pin*> (&source);
        if (s == nullptr)
            return false;
        static_cast<Pin&> (*this).*field = s->*field;
        notifyValueChanged();
        return true;
    }

private:
    friend class Chip;
    void detach();

    Role role = Unattached;
    Chip* chip = nullptr;
    bool notifying = true;
    bool announcing = false;
    std::vector<ChipPin*> connections; // inputs fed by this output, in the order they were connected
    std::set<ChipPin*> sources;     // outputs that feed this input
    core::Notifier<ChipPin, ChipPinListener> listeners;
};

/** The pins of one direction of a chip: counted references in the order of
    addition, indexed by ordinal and by name. */
class PinDirectory
{
public:
    int add (int ordinal, const juce::String& name, ChipPin* pin);
    ChipPin* find (const juce::String& name) const;
    ChipPin* findByOrdinal (int ordinal) const;
    int size() const noexcept { return (int) pins.size(); }
    ChipPin* at (int index) const { return pins[(size_t) index].pin.get(); }
    const juce::String& nameAt (int index) const { return pins[(size_t) index].name; }
    int ordinalAt (int index) const { return pins[(size_t) index].ordinal; }
    juce::String getName (const ChipPin* pin) const;

    /** The indexes of the pins in ascending name order. */
    std::vector<int> byName() const;

    void clear() { pins.clear(); }

private:
    struct Entry
    {
        int ordinal;
        juce::String name;
        core::Ref<ChipPin> pin;
    };
    std::vector<Entry> pins;
};

/** A processing block of a mapping circuit. */
class Chip : public core::RefCounted
{
public:
    Chip() = default;
    Chip (const Chip&) = delete;
    Chip& operator= (const Chip&) = delete;
    ~Chip() override;

    /** One of the chip's inputs received a value. */
    virtual void inputChanged (ChipPin& pin) = 0;

    /** Adds an input that starts from the text, without anybody hearing of it. */
    void addPin (const juce::String& name, ChipPin* pin, const juce::String& initialText);
    /** Adds an input that starts from its type's default text. */
    void addPin (const juce::String& name, ChipPin* pin);
    /** Adds an output; answers its index in the output directory. */
    int addOutputPin (const juce::String& name, ChipPin* pin);

    core::Ref<ChipPin> findInputPin (const juce::String& name) const { return inputs.find (name); }
    core::Ref<ChipPin> findOutputPin (const juce::String& name) const { return outputs.find (name); }

    const PinDirectory& getInputPins() const noexcept { return inputs; }
    const PinDirectory& getOutputPins() const noexcept { return outputs; }

private:
    int pinCounter = 0;
    PinDirectory inputs, outputs;
};
}
