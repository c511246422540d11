#pragma once

// The dataflow port kind that carries a selection with a text form.

#include <pipes/pipes_ConnectionPort.h>

namespace lube
{
/** A port holding a selection (IdSelection, IndexSelection) whose text form
    is the selection's serialize() / parseText(). A text that does not read
    leaves the port's selection as it was. */
template <class Selection>
class SelectionTextPort : public pipes::ConnectionPort<Selection>
{
public:
    using pipes::ConnectionPort<Selection>::ConnectionPort;

    bool toString (juce::String& text) override
    {
        this->update();
        text = this->value.serialize();
        return true;
    }

    /** Reads the text into a fresh, default-made selection; on success the
        port takes it and, when asked, notifies. On failure nothing changes
        and nobody is told. */
    bool fromString (const juce::String& text, bool notify) override
    {
        Selection fresh;
        if (! fresh.parseText (text))
            return false;

        this->value = fresh;
        if (notify)
            this->notifyListeners();
        return true;
    }
};
}
