#include "maquillage_Style.h"

#include "maquillage_XmlReader.h"

#include <string_view>

namespace maquillage
{
namespace
{
const char* const positioningKeywords[] = { "absolute", "top", "bottom", "left", "right", "center" };
const char* const alignmentKeywords[] = { "left top",     "left center", "left bottom",   "right top",    "right center",
                                          "right bottom", "center top",  "center center", "center bottom" };
const char* const repeatKeywords[] = { "no-repeat", "repeat", "repeat-x", "repeat-y", "sliced-x", "sliced-y" };
const char* const cursorKeywords[] = { "NoCursor",
                                       "NormalCursor",
                                       "WaitCursor",
                                       "IBeamCursor",
                                       "CrosshairCursor",
                                       "CopyingCursor",
                                       "PointingHandCursor",
                                       "DraggingHandCursor",
                                       "LeftRightResizeCursor",
                                       "UpDownResizeCursor",
                                       "UpDownLeftRightResizeCursor",
                                       "TopEdgeResizeCursor",
                                       "BottomEdgeResizeCursor",
                                       "LeftEdgeResizeCursor",
                                       "RightEdgeResizeCursor",
                                       "TopLeftCornerResizeCursor",
                                       "TopRightCornerResizeCursor",
                                       "BottomLeftCornerResizeCursor",
                                       "BottomRightCornerResizeCursor" };

template <size_t N>
int indexOf (const char* const (&table)[N], const juce::String& text, int fallback)
{
    for (size_t i = 0; i < N; ++i)
        if (text == table[i])
            return (int) i;
    return fallback;
}

using Style = LayoutComponentDescribedStyle;

// Readers of the value kinds. Each sets the property (also for text it does not understand).
void readBool (StyleProperty<bool>& p, const juce::String& t, Style&) { p.assign (t == "true"); }
void readInt (StyleProperty<int>& p, const juce::String& t, Style&) { p.assign (t.getIntValue()); }
void readFloat (StyleProperty<double>& p, const juce::String& t, Style&) { p.assign (t.getDoubleValue()); }
void readText (StyleProperty<juce::String>& p, const juce::String& t, Style&) { p.assign (t); }

void readTextList (StyleProperty<juce::StringArray>& p, const juce::String& t, Style&)
{
    p.assign (juce::StringArray::fromTokens (t, ",", {}));
}

void readIntList (StyleProperty<juce::Array<int>>& p, const juce::String& t, Style&)
{
    juce::Array<int> list;
    for (const auto& piece : juce::StringArray::fromTokens (t, " \t\r\n", {}))
        if (piece.isNotEmpty())
            list.add (piece.getIntValue());
    p.assign (list);
}

void readLength (StyleProperty<StyleLength>& p, const juce::String& t, Style&)
{
    if (p.value.parse (t))
        p.set = true;
}

void readColour (StyleProperty<juce::Colour>& p, const juce::String& t, Style&)
{
    p.assign (juce::Colour::fromString (t));
}

void readPositioning (StyleProperty<Positioning>& p, const juce::String& t, Style&)
{
    p.assign ((Positioning) indexOf (positioningKeywords, t, 0));
}

void readAlignment (StyleProperty<int>& p, const juce::String& t, Style&)
{
    const int index = t == "center" ? (int) centerCenter : indexOf (alignmentKeywords, t, -1);
    p.assign (index >= 0 ? index : p.value);
}

void readRepeat (StyleProperty<int>& p, const juce::String& t, Style&) { p.assign (parseRepeat (t)); }
void readCursor (StyleProperty<int>& p, const juce::String& t, Style&) { p.assign (parseCursor (t)); }
void readDesktopFlags (StyleProperty<int>& p, const juce::String& t, Style&) { p.assign (t.getIntValue()); }

void readShorthandBorder (StyleProperty<int>& p, const juce::String& t, Style& s)
{
    p.assign (t.getIntValue());
    for (auto* side : { &s.borderTop, &s.borderBottom, &s.borderLeft, &s.borderRight })
        side->assign (p.value);
}

void readShorthandPadding (StyleProperty<int>& p, const juce::String& t, Style& s)
{
    p.assign (t.getIntValue());
    for (auto* side : { &s.paddingTop, &s.paddingBottom, &s.paddingLeft, &s.paddingRight })
        side->assign (p.value);
}

void readShorthandMargin (StyleProperty<int>& p, const juce::String& t, Style& s)
{
    p.assign (t.getIntValue());
    for (auto* side : { &s.marginTop, &s.marginBottom, &s.marginLeft, &s.marginRight })
        side->assign (p.value);
}

juce::String textOf (const StyleProperty<bool>& p) { return p.value ? "true" : "false"; }
juce::String textOf (const StyleProperty<int>& p) { return juce::String (p.value); }
juce::String textOf (const StyleProperty<double>& p) { return juce::String (p.value); }
juce::String textOf (const StyleProperty<juce::String>& p) { return p.value; }
juce::String textOf (const StyleProperty<juce::StringArray>& p) { return p.value.joinIntoString (","); }
juce::String textOf (const StyleProperty<StyleLength>& p) { return p.value.toString(); }
juce::String textOf (const StyleProperty<juce::Colour>& p) { return p.value.toDisplayString (true); }
juce::String textOf (const StyleProperty<Positioning>& p) { return positioningToText (p.value); }

juce::String textOf (const StyleProperty<juce::Array<int>>& p)
{
    juce::StringArray pieces;
    for (auto v : p.value)
        pieces.add (juce::String (v));
    return pieces.joinIntoString (", ");
}
}

//==============================================================================
bool StyleLength::parse (const juce::String& text)
{
    if (text.isEmpty())
        return false;

    if (text.endsWithChar ('%'))
        *this = { text.dropLastCharacters (1).getIntValue(), true };
    else if (text == "auto")
        *this = { autoSize, true };
    else if (text == "children")
        *this = { childrenSize, true };
    else if (text == "text")
        *this = { textSize, true };
    else
        *this = { text.replace ("px", {}).getIntValue(), false };
    return true;
}

juce::String StyleLength::toString() const
{
    if (! relative)
        return juce::String (value) + "px";
    switch (value)
    {
        case autoSize: return "auto";
        case textSize: return "text";
        case childrenSize: return "children";
        default: return juce::String (value) + "%";
    }
}

//==============================================================================
LayoutComponentDescribedStyle LayoutComponentDescribedStyle::fromClassElement (const juce::XmlElement& element)
{
    LayoutComponentDescribedStyle record;
    record.className = element.getTagName();
    record.readAttributes (element);
    return record;
}

void LayoutComponentDescribedStyle::readAttributes (const juce::XmlElement& element)
{
    const bool hasDesktop = detail::hasAttribute (element, "isOnDesktop");

#define MAQUILLAGE_READ_PROPERTY(keyword, member, type, kind, def)               \
    if (auto* text = detail::findAttribute (element, keyword))                    \
        if (std::string_view (#kind) != "DesktopFlags" || hasDesktop)              \
            read##kind (member, *text, *this);
    MAQUILLAGE_STYLE_PROPERTIES (MAQUILLAGE_READ_PROPERTY)
#undef MAQUILLAGE_READ_PROPERTY
}

bool LayoutComponentDescribedStyle::setProperty (const juce::String& keyword, const juce::String& text)
{
#define MAQUILLAGE_SET_PROPERTY(kw, member, type, kind, def) \
    if (keyword.equalsIgnoreCase (kw))                        \
    {                                                         \
        read##kind (member, text, *this);                     \
        return true;                                          \
    }
    MAQUILLAGE_STYLE_PROPERTIES (MAQUILLAGE_SET_PROPERTY)
#undef MAQUILLAGE_SET_PROPERTY
    return false;
}

juce::String LayoutComponentDescribedStyle::getPropertyText (const juce::String& keyword) const
{
#define MAQUILLAGE_PROPERTY_TEXT(kw, member, type, kind, def) \
    if (keyword.equalsIgnoreCase (kw))                         \
        return textOf (member);
    MAQUILLAGE_STYLE_PROPERTIES (MAQUILLAGE_PROPERTY_TEXT)
#undef MAQUILLAGE_PROPERTY_TEXT
    return {};
}

void LayoutComponentDescribedStyle::mergeFrom (const LayoutComponentDescribedStyle& other)
{
#define MAQUILLAGE_MERGE_PROPERTY(keyword, member, type, kind, def) member.mergeFrom (other.member);
    MAQUILLAGE_STYLE_PROPERTIES (MAQUILLAGE_MERGE_PROPERTY)
#undef MAQUILLAGE_MERGE_PROPERTY
}

//==============================================================================
juce::String positioningToText (Positioning p)
{
    const auto i = (int) p;
    return i >= 0 && i < 6 ? juce::String (positioningKeywords[i]) : juce::String ("nothing");
}

juce::String alignmentToText (int a)
{
    return a >= 0 && a < 9 ? juce::String (alignmentKeywords[a]) : juce::String ("none");
}

juce::String repeatToText (int r)
{
    return r > 0 && r < 6 ? juce::String (repeatKeywords[r]) : juce::String ("no-repeat");
}

int parseRepeat (const juce::String& text) { return indexOf (repeatKeywords, text, 0); }
int parseCursor (const juce::String& text) { return indexOf (cursorKeywords, text, 1); }

juce::Justification getTextJustification (int alignment)
{
    static const int flags[] = { 9, 33, 17, 10, 34, 18, 12, 36, 20 };
    return juce::Justification (alignment >= 0 && alignment < 9 ? flags[alignment] : 9);
}

juce::RectanglePlacement getImagePlacement (int alignment)
{
    static const int flags[] = { 777, 801, 785, 778, 802, 786, 780, 804, 788 };
    return juce::RectanglePlacement (alignment >= 0 && alignment < 9 ? flags[alignment] : 804);
}

//==============================================================================
juce::StringArray StyleSheet::splitClasses (const juce::String& classText)
{
    juce::StringArray pieces;
    pieces.addTokens (classText, " \t\r\n", "\"");
    pieces.removeEmptyStrings();
    return pieces;
}

const LayoutComponentDescribedStyle* StyleSheet::findDefinition (const juce::String& name) const
{
    for (const auto& definition : definitions)
        if (definition.className == name)
            return &definition;
    return nullptr;
}

void StyleSheet::resolveClasses (LayoutComponentDescribedStyle& record, const juce::String& classText) const
{
    record.classes.addArray (splitClasses (classText));

    for (const auto& entry : record.classes)
    {
        auto name = entry;
        if (name.containsChar (':'))
        {
            if (name.upToFirstOccurrenceOf (":", false, false) != "win")
                continue;
            name = name.fromFirstOccurrenceOf (":", false, false);
        }

        if (auto* definition = findDefinition (name))
            record.mergeFrom (*definition);
    }
}

LayoutComponentDescribedStyle StyleSheet::resolve (const juce::String& classText) const
{
    LayoutComponentDescribedStyle record;
    resolveClasses (record, classText);
    return record;
}

void StyleSheet::clear()
{
    definitions.clear();
    styleSources.clear();
}

bool StyleSheet::isSourceEnabled (const juce::String& source) const
{
    auto it = enabledSources.find (source);
    return it == enabledSources.end() || it->second;
}

void StyleSheet::addClassesOf (const juce::XmlElement& styleElement)
{
    for (auto* child = styleElement.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (! child->isTextElement())
            definitions.push_back (LayoutComponentDescribedStyle::fromClassElement (*child));
}

void StyleSheet::runInheritancePass()
{
    for (auto& definition : definitions)
    {
        if (! definition.inheritFrom.isSet())
            continue;

        LayoutComponentDescribedStyle resolved;
        resolveClasses (resolved, definition.inheritFrom.get());
        resolved.mergeFrom (definition);
        resolved.className = definition.className;
        definition = std::move (resolved);
    }
}

void StyleSheet::loadStyles (const juce::XmlElement& head, const juce::String& skinPath,
                             const DocumentReader& readDocument)
{
    styleSources.add (skinPath);
    enabledSources[skinPath] = true;

    for (auto* element = head.getFirstChildElement(); element != nullptr; element = element->getNextElement())
    {
        if (element->isTextElement() || element->getTagName() != "style")
            continue;

        if (auto* source = detail::findAttribute (*element, "source"))
        {
            auto document = readDocument != nullptr ? readDocument (*source) : nullptr;
            if (document == nullptr)
            {
                addClassesOf (*element);
            }
            else
            {
                const auto& name = *source;
                bool enabled = true;
                auto known = enabledSources.find (name);
                if (known == enabledSources.end())
                    enabled = ! detail::hasAttribute (*element, "enable")
                              || detail::readFrameworkBool (detail::getAttribute (*element, "enable"));
                else
                    enabled = known->second;

                styleSources.add (name);
                enabledSources[name] = enabled;

                if (enabled)
                    if (auto* styles = detail::getChildPath (*document, "head/style"))
                        addClassesOf (*styles);
            }
        }
        else
        {
            addClassesOf (*element);
        }

        runInheritancePass();
    }
}
}
