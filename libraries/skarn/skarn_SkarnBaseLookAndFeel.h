#pragma once

// The widget library's base look-and-feel: the framework look-and-feel plus
// the header drawing that the library's headers and the browser views share,
// with the "SkarnHeader" colours.

#include <skarn/skarn_FrameworkLookAndFeel.h>

#include <functional>

namespace skarn
{
/** Names the widget library's colour ids by component and colour name, so
    that skins can address them. Catalogues are chained by derivation: the
    constructor hands each of its names, in registration order, to the
    catalogue being built, which adds its own after them. */
class SkarnLookAndFeelColourCatalog
{
public:
    enum ColourIds
    {
        treeViewHighlightColourId = 0x20100200,
        scrollBoxBackgroundColourId = 0x20100300,
        scrollBoxOutlineColourId = 0x20100301,
        scrollBoxTextColourId = 0x20100302
    };

    using Register = std::function<void (int colourId, const char* component, const char* name)>;

    virtual ~SkarnLookAndFeelColourCatalog() = default;

protected:
    explicit SkarnLookAndFeelColourCatalog (const Register& add);
};

class SkarnBaseLookAndFeel : public FrameworkLookAndFeel
{
public:
    /** The "SkarnHeader" colour ids. */
    enum ColourIds
    {
        headerBackgroundColourId = 0x20100100,
        headerTextColourId = 0x20100101,
        headerTopLineColourId = 0x20100102,
        headerGradientStartColourId = 0x20100103,
        headerGradientStopColourId = 0x20100104,
        headerBottomLineColourId = 0x20100105,
        headerHighlightColourId = 0x20100106
    };

    /** Gives the header colours their defaults (a grey header, light text). */
    SkarnBaseLookAndFeel();

    /** A "SkarnHeader" colour as `component` draws it: the one set on it or
        a parent, else its look-and-feel's, else the default above (a header
        inside a window drawn by another look-and-feel, which knows no header
        colours). Message thread. */
    static juce::Colour findHeaderColour (const juce::Component& component, int colourId);
    ~SkarnBaseLookAndFeel() override = default;

    /** The whole area in the highlight colour when highlighted, else in the
        header background colour. */
    virtual void drawHeaderBackground (juce::Graphics& g, int width, int height, bool highlighted);

    /** A header's text in (4, 0, width - 8, height): "SkarnHeader" text
        colour, bold, 0.5 of the height, centred left, with an ellipsis. */
    virtual void drawHeaderText (juce::Graphics& g, const juce::String& text, int width, int height);
};
}
