#pragma once

// Sources of text symbols (Unicode code points) for the scanners.

#include <core/core_RefCounted.h>
#include <core/core_Source.h>

#include <juce_core/juce_core.h>

namespace lube
{
/** A reference-counted source of code points. */
struct TextSource : public core::RefCounted, public core::Source<unsigned int>
{
};

/** The code points of (a part of) a string. */
struct StringTextSource : public TextSource
{
    /** Reads the characters from start up to end (exclusive); a negative end
        stands for the text's length. */
    explicit StringTextSource (const juce::String& text, int start = 0, int end = -1);

    unsigned int next() override;
    bool hasMore() const override { return position < end; }

    int getPosition() const noexcept { return position; }

private:
    int position = 0;
    int end = 0;
    juce::String text;
    juce::String::CharPointerType cursor;
};
} // namespace lube
