#pragma once

#include <lube/objects/lube_Object.h>

namespace lube
{
/** An object with a display text. */
class PrettyPrintable : public ObjectInterface
{
public:
    virtual juce::String prettyPrint() const = 0;
};
}
