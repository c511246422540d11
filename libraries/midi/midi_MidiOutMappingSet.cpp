#include "midi_MidiOutMappingSet.h"

#include <algorithm>

namespace midi
{
MidiText::MidiText (MidiBufferPin* out) : sequence (out) {}

MidiText::~MidiText() { stopTimer(); }

bool MidiText::load (const juce::XmlElement& mapping, const juce::String& documentName)
{
    lines.clear();
    sequence.clear();
    for (auto* child : mapping.getChildWithTagNameIterator ("miditext"))
    {
        auto* element = findMidiTextElement (child->getStringAttribute ("kind"));
        if (element == nullptr)
            continue;
        const auto channelText = child->getStringAttribute ("channel").trim();
        const auto channel = channelText.startsWithIgnoreCase (hexPrefix)
                                 ? channelText.fromFirstOccurrenceOf (channelText.substring (0, 2), false, false).getHexValue64()
                                 : (juce::int64) channelText.getLargeIntValue();
        if (channel < 1 || channel > 16)
        {
            juce::Logger::writeToLog ("MIDI output mappings" + (documentName.isNotEmpty() ? " of \"" + documentName + "\"" : juce::String())
                                      + ": a display line on channel \"" + channelText + "\" is left out (channels are 1 to 16)");
            continue;
        }
        lines.push_back ({ element, (int) channel });
    }
    return true;
}

void MidiText::stopShowing()
{
    stopTimer();
    scrolling.clear();
    sequence.stop();
    sequence.clear();
}

void MidiText::setText (const juce::String& t)
{
    if (t == text)
        return;
    text = t;
    stopShowing();
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const int n = lines[i].element->getNumPositions();
        if (text.length() <= n)
            lines[i].element->render (text, sequence, lines[i].channel);
        else
        {
            lines[i].element->render (text.substring (0, n), sequence, lines[i].channel);
            scrolling.push_back ({ i, 0 });
            if (! isTimerRunning())
                startTimer (scrollPeriodMs);
        }
    }
    sequence.start (true);
}

void MidiText::timerCallback()
{
    sequence.stop();
    sequence.clear();
    const int length = text.length();
    for (auto& scroll : scrolling)
    {
        const auto& line = lines[scroll.line];
        const int n = line.element->getNumPositions();
        const auto window = text.substring (scroll.offset, scroll.offset + n);
        scroll.offset = length > 0 ? (scroll.offset + 1) % length : 0;
        line.element->render (window, sequence, line.channel);
    }
    sequence.start (true);
}

std::vector<MidiEvent> MidiText::getBlankEvents() const
{
    std::vector<MidiEvent> events;
    for (const auto& line : lines)
        line.element->getBlankEvents (events, line.channel);
    return events;
}

//==============================================================================
const char* const MidiOutMappingSet::deviceEventNames[3] = { "StateRequest", "Startup", "Shutdown" };

MidiOutMappingSet::MidiOutMappingSet (control::ControlCenter& c)
    : control::OutputMappingSet (c), input (new control::ControlStatePin), enablingInput (new mapping::LogicPin),
      output (new MidiBufferPin), enabledPin (new mapping::LogicPin)
{
    addPin ("input", input);
    addPin ("enablingInput", enablingInput, "off");
    addOutputPin ("output", output);
    addOutputPin ("enabledPin", enabledPin);
    for (auto* name : deviceEventNames)
        deviceEvents[name] = nullptr;
}

MidiOutMappingSet::~MidiOutMappingSet()
{
    cancelPendingUpdate();
    clear();
}

juce::String MidiOutMappingSet::keyOf (const control::ControlState& state)
{
    return state.toString();
}

void MidiOutMappingSet::inputChanged (mapping::ChipPin& pin)
{
    if (&pin == input)
    {
        if (! enablingInput->getValue())
            return;
        const auto& state = input->getState();
        // The address's text once: every key of the address begins with it.
        const auto prefix = state.address.toString() + " == ";
        stopMappingsOf (prefix);
        playState (state, prefix);
    }
    else if (&pin == enablingInput)
    {
        if (enablingInput->getValue() && ! enabledPin->getValue())
        {
            enabledPin->setValue (true);
            playSequence ("Startup", 0);
        }
        else if (! enablingInput->getValue() && enabledPin->getValue())
        {
            playSequence ("Shutdown", 0);
            // After the burst's own flush, which was posted first.
            triggerAsyncUpdate();
        }
    }
}

void MidiOutMappingSet::handleAsyncUpdate()
{
    output->flush();
    enabledPin->setValue (false);
}

void MidiOutMappingSet::stopMappingsOf (const control::ControlState& state)
{
    stopMappingsOf (state.address.toString() + " == ");
}

void MidiOutMappingSet::stopMappingsOf (const juce::String& prefix)
{
    // Every key of the address: its text followed by " == ".
    for (auto it = states.lower_bound (prefix); it != states.end() && it->first.startsWith (prefix); ++it)
    {
        if (it->second.sequence != nullptr)
            it->second.sequence->stop();
        if (it->second.text != nullptr)
            it->second.text->stopShowing();
    }
}

void MidiOutMappingSet::playState (const control::ControlState& state)
{
    playState (state, state.address.toString() + " == ");
}

void MidiOutMappingSet::playState (const control::ControlState& state, const juce::String& prefix)
{
    if (states.empty())
        return;
    auto it = states.find (state.anyValue ? prefix + (state.value.isString() ? "" : "%") : prefix + state.value.toString());
    if (it == states.end())
        it = states.find (state.value.isString() ? prefix : prefix + "%");
    if (it == states.end())
        return;
    if (auto* sequence = it->second.sequence.get())
    {
        if (sequence->needsValue() && state.value.isNormal())
            sequence->setValue (state.value.getDouble());
        sequence->start (false);
    }
    else if (auto* text = it->second.text.get())
    {
        if (state.value.isString())
            text->setText (state.value.getString());
    }
}

void MidiOutMappingSet::playSequence (const juce::String& name, int sync)
{
    auto it = deviceEvents.find (name);
    if (it != deviceEvents.end() && it->second != nullptr)
        it->second->start (sync != 0);
}

MidiSequence* MidiOutMappingSet::findSequence (const juce::String& key) const
{
    auto it = states.find (key);
    return it != states.end() ? it->second.sequence.get() : nullptr;
}

MidiText* MidiOutMappingSet::findText (const juce::String& key) const
{
    auto it = states.find (key);
    return it != states.end() ? it->second.text.get() : nullptr;
}

MidiSequence* MidiOutMappingSet::getDeviceEvent (const juce::String& name) const
{
    auto it = deviceEvents.find (name);
    return it != deviceEvents.end() ? it->second : nullptr;
}

void MidiOutMappingSet::clear()
{
    states.clear();
    for (auto& [name, sequence] : deviceEvents)
    {
        if (sequence != allOff.get())
            delete sequence;
        sequence = nullptr;
    }
    allOff.reset();
}

namespace
{
/** The event with value 0 for notes, controllers and pitch wheels; false for
    other events. */
bool offEventOf (const MidiEvent& event, MidiEvent& off)
{
    const auto& m = event.getMessage();
    if (! (isNoteMessage (m) || isControllerMessage (m) || isPitchWheelMessage (m)))
        return false;
    off = event;
    off.setValue (0);
    return true;
}

void insertById (std::vector<MidiEvent>& list, const MidiEvent& event)
{
    const auto id = event.getId();
    auto it = std::lower_bound (list.begin(), list.end(), id, [] (const MidiEvent& e, juce::uint32 v) { return e.getId() < v; });
    if (it == list.end() || it->getId() != id)
        list.insert (it, event);
}
}

bool MidiOutMappingSet::load (const juce::XmlElement& element, control::AliasTranslator& aliases)
{
    clear();
    allOff = std::make_unique<MidiSequence> (output);

    for (auto* child : element.getChildWithTagNameIterator ("device-event"))
    {
        const auto name = child->getStringAttribute ("name");
        auto it = deviceEvents.find (name);
        if (name.isEmpty() || it == deviceEvents.end())
            continue;
        if (it->second == allOff.get())
            it->second = nullptr;
        if (it->second == nullptr)
            it->second = new MidiSequence (output);
        child->removeAttribute ("loop");
        it->second->load (*child);
    }

    std::vector<MidiEvent> offEvents;
    for (auto* mappingElement : element.getChildWithTagNameIterator ("mapping"))
    {
        auto* control = mappingElement->getChildByName ("control");
        if (control == nullptr)
            continue;
        const auto alias = control->getStringAttribute ("alias");
        if (alias.isEmpty())
            continue;
        control::ControlAddress address;
        if (! aliases.translate (alias, address))
            continue;
        control::ControlInfo info;
        if (getControlCenter().findControlInfo (address, info) && ! info.isOutput())
            continue;

        const auto valueText = control->getStringAttribute ("value");
        if (valueText.isEmpty())
            continue;
        const bool wildcard = valueText.containsChar ('%');
        const bool isText = ! wildcard && valueText == "miditext";
        control::ControlValue value;
        if (isText)
            value.setString ({});
        else if (! wildcard && ! value.parse (valueText))
            continue;

        const control::ControlState state (address, value, wildcard);
        const auto key = keyOf (state);
        auto& entry = states[key];
        if (entry.sequence == nullptr && entry.text == nullptr)
        {
            if (isText)
                entry.text = std::make_unique<MidiText> (output);
            else
                entry.sequence = std::make_unique<MidiSequence> (output);
        }

        if (entry.sequence != nullptr)
        {
            if (! entry.sequence->load (*mappingElement))
            {
                states.erase (key);
                continue;
            }
            for (int i = 0; i < entry.sequence->getNumSteps(); ++i)
            {
                MidiEvent off;
                if (offEventOf (entry.sequence->getEvent (i), off))
                    insertById (offEvents, off);
            }
        }
        else if (entry.text != nullptr)
        {
            entry.text->load (*mappingElement, getDocumentName());
            for (const auto& blank : entry.text->getBlankEvents())
                insertById (offEvents, blank);
        }
    }

    for (const auto& off : offEvents)
        allOff->addStep (off, 0);
    if (allOff->getNumSteps() > 0)
        for (auto* name : { "Shutdown", "Startup" })
            if (deviceEvents[name] == nullptr)
                deviceEvents[name] = allOff.get();
    return true;
}
}
