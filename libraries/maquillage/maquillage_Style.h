#pragma once

// Style classes and the resolved style of a layout component: typed
// properties with a set flag, lengths, class resolution and inheritance.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <vector>

namespace maquillage
{
class SkinSource;

/** A length: pixels, or relative (a percentage, or one of the special sizes). */
struct StyleLength
{
    enum Special
    {
        autoSize = -1,
        textSize = -2,
        childrenSize = -3
    };

    int value = 0;
    bool relative = false;

    StyleLength() = default;
    StyleLength (int v, bool rel) : value (v), relative (rel) {}
    static StyleLength pixels (int v) { return { v, false }; }
    static StyleLength percent (int v) { return { v, true }; }

    /** Reads a text; false (length untouched) for empty text. */
    bool parse (const juce::String& text);

    bool isSpecial() const noexcept { return relative && value < 0; }
    bool isPercent() const noexcept { return relative && value > 0; }

    /** reference * value / 100 (truncated) for a positive relative length, else the value. */
    int resolve (int reference) const noexcept
    {
        return (relative && value > 0) ? (int) ((juce::int64) reference * value / 100) : value;
    }

    juce::String toString() const;
    bool operator== (const StyleLength& o) const noexcept { return value == o.value && relative == o.relative; }
};

/** One typed value with a set flag; merging copies only set properties. */
template <typename T>
struct StyleProperty
{
    T value {};
    bool set = false;

    static StyleProperty withDefault (T defaultValue)
    {
        StyleProperty p;
        p.value = std::move (defaultValue);
        return p;
    }

    void assign (T v)
    {
        value = std::move (v);
        set = true;
    }
    void mergeFrom (const StyleProperty& other)
    {
        if (other.set)
            *this = other;
    }
    const T& get() const noexcept { return value; }
    bool isSet() const noexcept { return set; }
};

enum class Positioning
{
    absolute,
    top,
    bottom,
    left,
    right,
    center
};

/** Indices of the alignment keywords, 0 "left top" to 8 "center bottom". */
enum Alignment
{
    leftTop,
    leftCenter,
    leftBottom,
    rightTop,
    rightCenter,
    rightBottom,
    centerTop,
    centerCenter,
    centerBottom
};

/** The background-repeat keywords, 0 to 5. */
enum Repeat
{
    noRepeat,
    repeatBoth,
    repeatX,
    repeatY,
    slicedX,
    slicedY
};

// The property table: keyword, member, C++ type, kind and default.
#define MAQUILLAGE_STYLE_PROPERTIES(X)                                                  \
    X ("persistantState", persistantState, bool, Bool, false)                           \
    X ("isOnDesktop", isOnDesktop, int, Int, 0)                                         \
    X ("desktopFlags", desktopFlags, int, DesktopFlags, 0)                              \
    X ("forceHandleMouseEvents", forceHandleMouseEvents, bool, Bool, false)             \
    X ("forceOpaque", forceOpaque, bool, Bool, false)                                   \
    X ("debug", debug, bool, Bool, false)                                               \
    X ("overflow", overflow, bool, Bool, false)                                         \
    X ("visible", visible, bool, Bool, true)                                            \
    X ("inherit-from", inheritFrom, juce::String, Text, {})                             \
    X ("x", x, StyleLength, Length, {})                                                 \
    X ("min-x", minX, StyleLength, Length, {})                                          \
    X ("max-x", maxX, StyleLength, Length, {})                                          \
    X ("y", y, StyleLength, Length, {})                                                 \
    X ("min-y", minY, StyleLength, Length, {})                                          \
    X ("max-y", maxY, StyleLength, Length, {})                                          \
    X ("width", width, StyleLength, Length, {})                                         \
    X ("min-width", minWidth, StyleLength, Length, {})                                  \
    X ("max-width", maxWidth, StyleLength, Length, {})                                  \
    X ("height", height, StyleLength, Length, {})                                       \
    X ("min-height", minHeight, StyleLength, Length, {})                                \
    X ("max-height", maxHeight, StyleLength, Length, {})                                \
    X ("xPositionning", xPositionning, Positioning, Positioning, Positioning::absolute) \
    X ("yPositionning", yPositionning, Positioning, Positioning, Positioning::absolute) \
    X ("font-family", fontFamily, juce::String, Text, {})                               \
    X ("font-height", fontHeight, double, Float, 13.0)                                  \
    X ("font-style", fontStyle, int, Int, 0)                                            \
    X ("color", color, juce::Colour, Colour, {})                                        \
    X ("color-active", colorActive, juce::Colour, Colour, {})                           \
    X ("color-disabled", colorDisabled, juce::Colour, Colour, {})                       \
    X ("text-align", textAlign, int, Alignment, leftTop)                                \
    X ("text-elipsis", textElipsis, int, Int, 1)                                        \
    X ("border-color", borderColor, juce::Colour, Colour, {})                           \
    X ("border-type", borderType, int, Int, 0)                                          \
    X ("border", border, int, ShorthandBorder, 0)                                       \
    X ("border-top", borderTop, int, Int, 0)                                            \
    X ("border-bottom", borderBottom, int, Int, 0)                                      \
    X ("border-left", borderLeft, int, Int, 0)                                          \
    X ("border-right", borderRight, int, Int, 0)                                        \
    X ("padding", padding, int, ShorthandPadding, 0)                                    \
    X ("padding-top", paddingTop, int, Int, 0)                                          \
    X ("padding-bottom", paddingBottom, int, Int, 0)                                    \
    X ("padding-left", paddingLeft, int, Int, 0)                                        \
    X ("padding-right", paddingRight, int, Int, 0)                                      \
    X ("margin", margin, int, ShorthandMargin, 0)                                       \
    X ("margin-top", marginTop, int, Int, 0)                                            \
    X ("margin-bottom", marginBottom, int, Int, 0)                                      \
    X ("margin-left", marginLeft, int, Int, 0)                                          \
    X ("margin-right", marginRight, int, Int, 0)                                        \
    X ("background-color", backgroundColor, juce::Colour, Colour, {})                   \
    X ("background-color-active", backgroundColorActive, juce::Colour, Colour, {})      \
    X ("background-color-gradient", backgroundColorGradient, juce::Colour, Colour, {})  \
    X ("background-color-gradient-active", backgroundColorGradientActive, juce::Colour, Colour, {}) \
    X ("background-image", backgroundImage, juce::String, Text, {})                     \
    X ("background-image-active", backgroundImageActive, juce::String, Text, {})        \
    X ("background-image-map", backgroundImageMap, juce::Array<int>, IntList, {})       \
    X ("background-repeat", backgroundRepeat, int, Repeat, noRepeat)                    \
    X ("background-align", backgroundAlign, int, Alignment, centerCenter)               \
    X ("button-map", buttonMap, juce::Array<int>, IntList, {})                          \
    X ("button-stretchImage", buttonStretchImage, bool, Bool, false)                    \
    X ("button-normal", buttonNormal, juce::String, Text, {})                           \
    X ("button-mask", buttonMask, juce::String, Text, {})                               \
    X ("button-over", buttonOver, juce::String, Text, {})                               \
    X ("button-down", buttonDown, juce::String, Text, {})                               \
    X ("button-down-over", buttonDownOver, juce::String, Text, {})                      \
    X ("button-slice-count", buttonSliceCount, int, Int, 0)                             \
    X ("button-slice-horizontal", buttonSliceHorizontal, bool, Bool, true)              \
    X ("button-angle-origin", buttonAngleOrigin, double, Float, 0.0)                    \
    X ("button-angle-start", buttonAngleStart, double, Float, 0.0)                      \
    X ("button-angle-end", buttonAngleEnd, double, Float, 0.0)                          \
    X ("button-ghost", buttonGhost, juce::String, Text, {})                             \
    X ("effect", effect, juce::StringArray, TextList, {})                               \
    X ("cursor", cursor, int, Cursor, 1)

/** A resolved style: the class list and every property, typed and marked set or
    not. A class definition of the style table is the same record with a name. */
/** The window flags of a layout that goes on the desktop without a
    desktopFlags style. */
constexpr int defaultDesktopFlags = 137;

struct LayoutComponentDescribedStyle
{
    juce::String className;
    juce::StringArray classes;

#define MAQUILLAGE_DECLARE_PROPERTY(keyword, member, type, kind, def) \
    StyleProperty<type> member = StyleProperty<type>::withDefault (def);
    MAQUILLAGE_STYLE_PROPERTIES (MAQUILLAGE_DECLARE_PROPERTY)
#undef MAQUILLAGE_DECLARE_PROPERTY

    /** A class definition read from a class element (its tag is the class name). */
    static LayoutComponentDescribedStyle fromClassElement (const juce::XmlElement& element);

    /** Reads the keyword attributes of an element, in table order. */
    void readAttributes (const juce::XmlElement& element);

    /** Sets one property from text; false for an unknown keyword (case ignored). */
    bool setProperty (const juce::String& keyword, const juce::String& text);

    /** Every property set in other replaces this record's; the class list stays. */
    void mergeFrom (const LayoutComponentDescribedStyle& other);

    /** The property's value as text (for display); empty for an unknown keyword. */
    juce::String getPropertyText (const juce::String& keyword) const;
};

/** What the layout pass last showed of a component. */
struct LayoutComponentDisplayedStyle
{
    bool visible = true;
    StyleProperty<int> x, y, width, height;
    int desktopState = 0;
};

/** Keyword tables of the value kinds. */
juce::String positioningToText (Positioning);
juce::String alignmentToText (int);
juce::String repeatToText (int);
int parseRepeat (const juce::String&);
int parseCursor (const juce::String&);
juce::Justification getTextJustification (int alignment);
juce::RectanglePlacement getImagePlacement (int alignment);

/** The style table of a skin and the list of style sources met while loading. */
class StyleSheet
{
public:
    /** Reads a document's text and parses it; reports a parse failure through the error callback. */
    using DocumentReader = std::function<std::unique_ptr<juce::XmlElement> (const juce::String& path)>;

    /** Loads the style elements of a head: style documents and inline classes,
        each followed by an inheritance pass over the whole table. */
    void loadStyles (const juce::XmlElement& head, const juce::String& skinPath, const DocumentReader& readDocument);

    /** Adds the class names of classText to the record's class list and merges
        the first definition of each name, in list order. */
    void resolveClasses (LayoutComponentDescribedStyle& record, const juce::String& classText) const;

    /** A fresh record resolved from a class text. */
    LayoutComponentDescribedStyle resolve (const juce::String& classText) const;

    /** Empties the table and the source list (the enabled map is kept). */
    void clear();

    const std::vector<LayoutComponentDescribedStyle>& getDefinitions() const noexcept { return definitions; }
    const juce::StringArray& getStyleSources() const noexcept { return styleSources; }
    bool isSourceEnabled (const juce::String& source) const;
    void setSourceEnabled (const juce::String& source, bool enabled) { enabledSources[source] = enabled; }

    /** Splits a class text at white space (a quoted part stays one piece). */
    static juce::StringArray splitClasses (const juce::String& classText);

private:
    void addClassesOf (const juce::XmlElement& styleElement);
    void runInheritancePass();
    const LayoutComponentDescribedStyle* findDefinition (const juce::String& name) const;

    std::vector<LayoutComponentDescribedStyle> definitions;
    juce::StringArray styleSources;
    std::map<juce::String, bool> enabledSources;
};
}
