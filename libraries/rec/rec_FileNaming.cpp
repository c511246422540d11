#include <rec/rec_FileNaming.h>

namespace rec
{
namespace
{
juce::String twoDigits (int value)
{
    const juce::String text (value);
    return text.length() == 1 ? "0" + text : text;
}

struct Token
{
    const char* shortToken;
    const char* longToken;
    juce::String (*text) (const juce::Time&);
};

const Token namingTokens[] = {
    { "%Y", "%{year}", [] (const juce::Time& t) { return juce::String (t.getYear()); } },
    { "%y", "%{shortyear}", [] (const juce::Time& t) { return juce::String (t.getYear()).substring (2, 4); } },
    { "%M", "%{monthnum}", [] (const juce::Time& t) { return twoDigits (t.getMonth() + 1); } },
    { "%m", "%{month}", [] (const juce::Time& t) { return t.getMonthName (false); } },
    { "%D", "%{daynum}", [] (const juce::Time& t) { return twoDigits (t.getDayOfMonth()); } },
    { "%d", "%{day}", [] (const juce::Time& t) { return t.getWeekdayName (false); } },
    { "%H", "%{hour24}", [] (const juce::Time& t) { return twoDigits (t.getHours()); } },
    { "%h", "%{hour}", [] (const juce::Time& t) { return twoDigits (t.getHoursInAmPmFormat()); } },
    { "%i", "%{minute}", [] (const juce::Time& t) { return twoDigits (t.getMinutes()); } },
    { "%s", "%{second}", [] (const juce::Time& t) { return twoDigits (t.getSeconds()); } },
};
} // namespace

FileNaming::FileNaming()
    : folder (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()),
      pattern (defaultPattern),
      extension (".tmp")
{
}

juce::String FileNaming::expandName (juce::Time start, const Metadata& metadata) const
{
    juce::String p = pattern;
    for (const auto& token : namingTokens)
    {
        if (p.contains (token.shortToken))
            p = p.replace (token.shortToken, token.text (start));
        if (p.contains (token.longToken))
            p = p.replace (token.longToken, token.text (start));
    }
    for (const auto& [key, value] : metadata)
    {
        const juce::String token = "%{" + key + "}";
        const juce::String text = value.isNotEmpty() ? value : "Unknown " + key;
        if (p.contains (token))
            p = p.replace (token, text);
        if (p.contains (token.toLowerCase()))
            p = p.replace (token.toLowerCase(), text.toLowerCase());
    }
    if (p.contains ("%%"))
        p = p.replace ("%%", "%");

    juce::String name = prefix + p + suffix;
    if (! extension.startsWith ("."))
        name << ".";
    return name + extension;
}

juce::File FileNaming::makeFileName (juce::Time start, const Metadata& metadata) const
{
    const auto name = juce::File::createLegalFileName (expandName (start, metadata));
    const auto first = juce::File (folder).getChildFile (name);
    auto file = first;
    for (int number = 2; file.exists(); ++number)
        file = first.getSiblingFile (first.getFileNameWithoutExtension() + " (" + juce::String (number) + ")"
                                     + first.getFileExtension());
    return file;
}
} // namespace rec
