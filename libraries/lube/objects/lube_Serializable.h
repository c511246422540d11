#pragma once

#include <lube/objects/lube_Object.h>

namespace lube
{
class TokenStream;

/** An object with a text form. */
class Serializable : public ObjectInterface
{
public:
    virtual juce::String serialize() const = 0;

    /** Reads the text form from the stream into the object; false when the
        text does not fit. */
    virtual bool parse (TokenStream& stream) = 0;
};
}
