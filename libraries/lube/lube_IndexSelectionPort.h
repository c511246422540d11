#pragma once

// The dataflow port kind that carries an index selection.

#include <lube/lube_IndexSelection.h>
#include <pipes/pipes_ConnectionPort.h>

namespace lube
{
/** A port holding an IndexSelection. Its text form is the selection's; a
    text that does not read leaves the port's selection as it was. */
class IndexSelectionPort : public pipes::ConnectionPort<IndexSelection>
{
public:
    IndexSelectionPort() = default;
    explicit IndexSelectionPort (const IndexSelection& initial) : pipes::ConnectionPort<IndexSelection> (initial) {}

    bool toString (juce::String& text) override;

    /** Reads the text into a fresh selection over 0 rows; on success the port
        takes its row count and ranges and, when asked, notifies. On failure
        nothing changes and nobody is told. */
    bool fromString (const juce::String& text, bool notify) override;
};
}
