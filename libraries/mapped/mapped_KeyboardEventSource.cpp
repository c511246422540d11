#include "mapped_KeyboardEventSource.h"

namespace control
{
namespace
{
KeyState::PressQuery pressQuery = nullptr;
KeyState::CodeQuery codeQuery = nullptr;
int forcedUpKeyCode = 0;
} // namespace

void KeyState::setForcedUp (int keyCode) noexcept
{
    forcedUpKeyCode = keyCode;
}

void KeyState::setQueries (PressQuery press, CodeQuery code) noexcept
{
    pressQuery = press;
    codeQuery = code;
}

bool KeyState::isDown (const juce::KeyPress& key)
{
    if (forcedUpKeyCode != 0 && key.getKeyCode() == forcedUpKeyCode)
        return false;
    return pressQuery != nullptr ? pressQuery (key) : key.isCurrentlyDown();
}

bool KeyState::isKeyCodeDown (int keyCode)
{
    return codeQuery != nullptr ? codeQuery (keyCode) : juce::KeyPress::isKeyCurrentlyDown (keyCode);
}

bool KeyboardEventPin::copyValueFrom (const ChipPin& source)
{
    return copyFieldFrom<KeyboardEventPin> (source, &KeyboardEventPin::event);
}

bool KeyboardEventPin::parse (const juce::String& text, bool notify)
{
    // The empty text (every new pin's) describes no key; the framework's
    // reading would search all its key names to find that out.
    event.setKeyPress (text.isEmpty() ? juce::KeyPress() : juce::KeyPress::createFromDescription (text));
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
    output->setValue (KeyState::isDown (input->getEvent().getKeyPress()));
}
}
