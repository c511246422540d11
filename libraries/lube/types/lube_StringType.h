#pragma once

#include <lube/types/lube_CustomCopyableType.h>

namespace lube
{
/** Text held as a heap juce::String. Line breaks become blanks when a text
    is stored; an assignment to a value that already has the type also trims
    it. Case-sensitive order; text form and display text are the text itself;
    read from an identifier or a quoted-string token. */
class StringType : public CustomCopyableType<juce::String>
{
    LUBE_DECLARE_TYPE_INSTANCE (StringType)

public:
    void store (Data& data, const juce::String& text) const { CustomCopyableType::store (data, cleanOnStore (text)); }
    void assign (Data& data, const juce::String& text) const { CustomCopyableType::assign (data, cleanOnAssign (text)); }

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

    virtual juce::String cleanOnStore (const juce::String& text) const { return replaceLineBreaks (text); }
    virtual juce::String cleanOnAssign (const juce::String& text) const { return replaceLineBreaks (text.trim()); }
    virtual bool ignoresCase() const { return false; }
};
}
