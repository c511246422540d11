#pragma once

// The dataflow port kind of a list of values.

#include <lube/types/lube_Values.h>
#include <pipes/pipes_ConnectionPort.h>

namespace lube
{
/** A port holding a Values list (stored by copy); no text form. */
class ValuesPort : public pipes::ConnectionPort<Values>
{
public:
    using ConnectionPort::ConnectionPort;
    bool toString (juce::String&) override
    {
        update();
        return false;
    }
    bool fromString (const juce::String&, bool) override { return false; }
};
}
