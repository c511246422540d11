#pragma once

// The dataflow port kind that carries an id selection.

#include <lube/lube_IdSelection.h>
#include <pipes/pipes_ConnectionPort.h>

namespace lube
{
/** A port holding an IdSelection. Its text form is the selection's; a text
    that does not read leaves the port's selection as it was. */
class IdSelectionPort : public pipes::ConnectionPort<IdSelection>
{
public:
    IdSelectionPort() = default;
    explicit IdSelectionPort (const IdSelection& initial) : pipes::ConnectionPort<IdSelection> (initial) {}

    bool toString (juce::String& text) override;

    /** Reads the text into a fresh selection; on success the port takes it
        and, when asked, notifies. On failure nothing changes and nobody is
        told. */
    bool fromString (const juce::String& text, bool notify) override;
};
}
