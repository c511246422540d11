#pragma once

#include <lube/types/lube_SharedPointerType.h>

namespace lube
{
/** A shared juce::InputStream. Not serialisable (empty text), no display
    text, not comparable. */
class InputStreamType : public SharedPointerType<juce::InputStream>
{
    LUBE_DECLARE_TYPE_INSTANCE (InputStreamType)

public:
    bool isPrettyPrintable (const Data&) const override { return false; }
    juce::String prettyPrint (const Data&) const override { return {}; }
    bool isSerializable (const Data&) const override { return false; }
    juce::String serialize (const Data&) const override { return {}; }

    /** A holder that owns the stream, for a value of this type. */
    static Payload share (juce::InputStream* stream) { return Payload (new Holder (stream)); }

protected:
    InputStreamType() = default;
};
}
