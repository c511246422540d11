#pragma once

// Dataflow port kinds of the repository model: a Uri, a Path and an array of
// rows.

#include <stuff/stuff_Row.h>
#include <stuff/stuff_Uri.h>

#include <pipes/pipes_ConnectionPort.h>

namespace stuff
{
/** A Uri; its text form is the Uri's. A text with a character that Uri text
    cannot hold, or that does not read as a Uri, leaves the port as it was. */
class UriPort : public pipes::ConnectionPort<Uri>
{
public:
    using ConnectionPort::ConnectionPort;

    bool toString (juce::String& text) override;
    bool fromString (const juce::String& text, bool notify) override;
};

/** A Path; its text form is the path's. A text that does not read as a valid
    path leaves the port as it was. */
class PathPort : public pipes::ConnectionPort<Path>
{
public:
    using ConnectionPort::ConnectionPort;

    bool toString (juce::String& text) override;
    bool fromString (const juce::String& text, bool notify) override;
};

/** An array of rows. Rows have no text form of their own, so an element is
    written as its id ("@5") and never read back: fromString of anything but
    "[]" fails. */
class RowArrayPort : public pipes::ConnectionArrayPort<core::Ref<Row>>
{
public:
    bool elementToString (const core::Ref<Row>& element, juce::String& text) override;
    bool elementFromString (core::Ref<Row>& element, const juce::String& text) override;
};
}
