#include "mapped_Pins.h"

#include <core/core_NumberText.h>

namespace mapping
{
juce::int64 readLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    juce::int64 n = 0;
    while (*p >= '0' && *p <= '9')
    {
        if (n < (juce::int64) 1e17)
            n = n * 10 + (*p - '0');
        ++p;
    }
    return negative ? -n : n;
}

juce::String printDouble (double d)
{
    return juce::String (core::formatNumber (d));
}

bool TriggerPin::copyValueFrom (const ChipPin& source)
{
    if (! accepts (source))
        return false;
    notifyValueChanged();
    return true;
}

bool LogicPin::copyValueFrom (const ChipPin& source)
{
    return copyFieldFrom<LogicPin> (source, &LogicPin::value);
}

bool LogicPin::parse (const juce::String& text, bool notify)
{
    if (text == "on")
        value = true;
    else if (text == "off")
        value = false;
    else
        return false;
    announceIf (notify);
    return true;
}

bool StringPin::copyValueFrom (const ChipPin& source)
{
    return copyFieldFrom<StringPin> (source, &StringPin::value);
}

bool EnumPin::copyValueFrom (const ChipPin& source)
{
    auto* s = dynamic_cast<const EnumPin*> (&source);
    if (s == nullptr || s->index >= choices.size())
        return false;
    index = s->index;
    notifyValueChanged();
    return true;
}

bool EnumPin::parse (const juce::String& text, bool notify)
{
    int found = -1;
    if (text.isEmpty())
        found = 0;
    else
        found = choices.indexOf (text, false);
    if (found < 0)
        return false;
    index = found;
    announceIf (notify);
    return true;
}

bool EnumPin::print (juce::String& out) const
{
    out = (index >= 0 && index < choices.size()) ? choices[index] : juce::String();
    return true;
}

void EnumPin::addChoice (const juce::String& text)
{
    choices.add (text);
    if (index < 0 && choices.size() == 1)
        index = 0;
}

bool NormalPin::copyValueFrom (const ChipPin& source)
{
    return copyFieldFrom<NormalPin> (source, &NormalPin::value);
}

bool NormalPin::parse (const juce::String& text, bool notify)
{
    const double d = text.getDoubleValue();
    if (d < 0.0 || d > 1.0)
        return false;
    value = (float) d;
    announceIf (notify);
    return true;
}

bool PolarPin::copyValueFrom (const ChipPin& source)
{
    return copyFieldFrom<PolarPin> (source, &PolarPin::value);
}

bool PolarPin::parse (const juce::String& text, bool notify)
{
    const double d = text.getDoubleValue();
    if (d < -1.0 || d > 1.0)
        return false;
    value = d;
    announceIf (notify);
    return true;
}

bool StringArrayPin::copyValueFrom (const ChipPin& source)
{
    return copyFieldFrom<StringArrayPin> (source, &StringArrayPin::value);
}

bool StringArrayPin::parse (const juce::String& text, bool notify)
{
    value.clear();
    if (text.isNotEmpty())
        value.addTokens (text, "\n", "");
    announceIf (notify);
    return true;
}
}
