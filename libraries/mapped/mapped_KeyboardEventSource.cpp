#include "mapped_KeyboardEventSource.h"

namespace control
{
bool KeyboardEventPin::copyValueFrom (const ChipPin& source)
{
    return copyFieldFrom<KeyboardEventPin> (source, &KeyboardEventPin::event);
}

bool KeyboardEventPin::parse (const juce::String& text, bool notify)
{
    event.setKeyPress (juce::KeyPress::createFromDescription (text));
    announceIf (notify);
    return event.getKeyPress().isValid();
}

KeyboardEventSource::KeyboardEventSource()
    : input (new KeyboardEventPin), prototype (new KeyboardEventPin), output (new mapping::LogicPin)
{
    addPin ("input", input);
    addPin ("prototype", prototype);
    addOutputPin ("output", output);
}

void KeyboardEventSource::inputChanged (mapping::ChipPin&)
{
    output->setValue (input->getEvent().getKeyPress().isCurrentlyDown());
}
}
