#pragma once

// The keyboard side of the control centre: the chip that turns the
// framework's key callbacks into keyboard events, and the event mapping set
// that runs each event through the circuit of its key. Message thread.

#include "mapped_KeyboardMappingCircuit.h"
#include "mapped_MappingSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace control
{
/** Its "output" pin carries one event when a key goes down and the same event
    when it comes up; the framework's repeats of a held key give nothing.
    A key's release that its window cannot hear (a chooser or box took the
    keys meanwhile) is sent when that is seen, so the next press of the key
    acts again. */
class KeyboardEventPool : public mapping::Chip, public juce::KeyListener, private juce::FocusChangeListener
{
public:
    KeyboardEventPool();
    ~KeyboardEventPool() override;

    KeyboardEventPin* getOutputPin() const noexcept { return output; }
    void inputChanged (mapping::ChipPin&) override {}

    /** Sends the press unless its key is held already; always consumes it.
        When the press's work ran a modal loop and the key went up meanwhile,
        its release is sent as the press returns. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* window) override;
    /** Sends the release of every stored key that is up, in ascending key-code
        order; true when there was one. */
    bool keyStateChanged (bool isKeyDown, juce::Component*) override;
    /** Sends the release of every stored key, as the window no longer hears
        the keys go up. */
    void releaseAll();

    int getNumKeysDown() const noexcept { return (int) pressed.size(); }

private:
    /** A key held and the window whose listener heard it go down (none when
        the caller named none). */
    struct Held
    {
        juce::KeyPress key;
        juce::Component::SafePointer<juce::Component> window;
        bool hasWindow = false;
    };

    /** Every stored key whose window no longer hears the keys (the focus is
        elsewhere, or a modal component takes them) goes up. */
    void globalFocusChanged (juce::Component* focused) override;
    void emit (const juce::KeyPress& key);
    /** Takes the key out and sends its release, the key reading as up; while
        an event is on its way, once that one has arrived. */
    void release (int keyCode);

    KeyboardEventPin* const output;
    std::map<int, Held> pressed;
    int emitting = 0;
    std::vector<int> deferred;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardEventPool)
};

class KeyboardEventMappingSet : public EventMappingSet
{
public:
    explicit KeyboardEventMappingSet (ControlCenter& centre);

    void inputChanged (mapping::ChipPin& pin) override;
    bool load (const juce::XmlElement& element, AliasTranslator& aliases) override;
    std::unique_ptr<juce::XmlElement> save (AliasTranslator& aliases) override;
    void retranslateAliases (int token, AliasTranslator& aliases) override;
    void clear() override;

    void addMapping (const EventMapping& mapping, const mapping::MappingPresetRef& preset, int position) override;
    void removeMapping (const Event& event) override;
    void removeMappingAt (const EventMapping& mapping, int index) override;
    int countMappings (const EventMapping& mapping) override;
    void getMappingAt (const EventMapping& mapping, int index, EventMapping& out) override;
    juce::String getElementName() const override { return "KeyboardMappings"; }
    bool isDeviceMapping (const EventMapping& mapping) override;
    void setPreset (const Event& event, const mapping::MappingPresetRef& preset) override;
    void getPresetAt (const EventMapping& mapping, int index, mapping::MappingPresetRef& out) override;
    bool findMapping (const Event& event, EventMapping& out, int* index) override;
    void handleEvent (const Event& event) override;
    void setMappingName (const Event& event, const juce::String& name) override;
    juce::String getMappingName (const Event& event) override;

    /** The events mapped to the address, in their order. */
    void listEvents (const ControlAddress& address, EventMapping& out) const { circuit.listEvents (address, out); }

    KeyboardEventPin* getInputPin() const noexcept { return input; }
    const KeyboardMappingCircuit& getCircuit() const noexcept { return circuit; }

    // The address forms of the base.
    using EventMappingSet::countMappings;
    using EventMappingSet::getMappingAt;
    using EventMappingSet::removeMappingAt;

private:
    KeyboardEventPin* const input;
    KeyboardMappingCircuit circuit;
};
} // namespace control
