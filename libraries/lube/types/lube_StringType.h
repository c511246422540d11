#pragma once

#include <lube/types/lube_EmptyType.h>

#include <new>

namespace lube
{
/** Text held in the cell itself: a juce::String is one pointer to its shared
    characters, so the cell's pointer payload is the string (copying a value
    shares the characters and allocates nothing). Line breaks become blanks
    when a text is stored; an assignment to a value that already has the type
    also trims it. Case-sensitive order; text form and display text are the
    text itself; read from an identifier or a quoted-string token. */
class StringType : public EmptyType
{
    LUBE_DECLARE_TYPE_INSTANCE (StringType)

public:
    using Payload = juce::String;

    void store (Data& data, const juce::String& text) const { place (data, cleanOnStore (text)); }

    void assign (Data& data, const juce::String& text) const
    {
        if (auto* p = pointer (data))
            *p = cleanOnAssign (text);
        else
            place (data, cleanOnAssign (text));
    }

    /** The held text; an empty text when the cell holds none. */
    const juce::String& read (const Data& data) const
    {
        if (auto* p = pointer (data))
            return *p;
        static const juce::String none;
        return none;
    }

    void copy (const Data& source, Data& destination) const override
    {
        if (auto* p = pointer (source))
            place (destination, *p);
        else
            destination.clear();
    }

    void destroy (Data& data) const override
    {
        if (auto* p = pointer (data))
            p->~String();
        data.clear();
    }

    bool isComparable (const Data&) const override { return true; }
    bool canCompare (const Data&, const Data&) const override { return true; }
    int32_t compare (const Data& a, const Data& b) const override;
    /** The text's code points, upper-cased when the type ignores case: the
        order compare() gives. A subclass that orders otherwise overrides this. */
    bool appendSortText (const Data& data, std::vector<juce::juce_wchar>& buffer) const override;

    juce::String prettyPrint (const Data& data) const override { return read (data); }
    juce::String serialize (const Data& data) const override { return read (data); }
    bool parse (Data& data, TokenStream& stream) const override;

    bool isSearchable (const Data&) const override { return true; }
    bool matches (const Data& data, const TextSearch& search) const override;

    /** Every line feed and carriage return made one blank each. */
    static juce::String replaceLineBreaks (const juce::String& text);

    /** Runs of white space made one blank each. */
    static juce::String collapseWhitespace (const juce::String& text);

    /** The text of a quoted-string token: the enclosing quotes dropped, \" made
        ", then \\ made \. */
    static juce::String decodeQuoted (const juce::String& token);

    /** The text enclosed in double quotes with backslashes doubled and quotes
        escaped, as decodeQuoted reads it. */
    static juce::String encodeQuoted (const juce::String& text);

protected:
    StringType() = default;

    /** The text in the cell; null when the cell holds none. */
    static juce::String* pointer (const Data& data) noexcept
    {
        static_assert (sizeof (juce::String) == sizeof (void*) && alignof (juce::String) <= alignof (ValueData::Payload),
                       "a text is held in the cell's pointer payload");
        return data.isPointer() ? std::launder (reinterpret_cast<juce::String*> (const_cast<ValueData::Payload*> (&data.payload)))
                                : nullptr;
    }

    /** Makes the (empty) cell hold a copy of the text. */
    static void place (Data& data, const juce::String& text)
    {
        data.setPointer (nullptr);
        new (&data.payload) juce::String (text);
    }

    virtual juce::String cleanOnStore (const juce::String& text) const { return replaceLineBreaks (text); }
    virtual juce::String cleanOnAssign (const juce::String& text) const { return replaceLineBreaks (text.trim()); }
    virtual bool ignoresCase() const { return false; }
};
}
