#pragma once

// The widget library's base look-and-feel: the framework look-and-feel plus
// the header drawing that the library's headers and the browser views share,
// with the "SkarnHeader" colours.

#include <skarn/skarn_FrameworkLookAndFeel.h>

#include <functional>
#include <vector>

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
        scrollBoxTextColourId = 0x20100302,
        // The activation flash of a browsable pane: no catalogue names.
        flashBackgroundColourId = 0x20100400,
        flashOutlineColourId = 0x20100401,
        flashTextColourId = 0x20100402
    };

    using Register = std::function<void (int colourId, const char* component, const char* name)>;

    virtual ~SkarnLookAndFeelColourCatalog() = default;

protected:
    explicit SkarnLookAndFeelColourCatalog (const Register& add);
};

struct SkarnColourCatalogEntry
{
    juce::String component, name;
};

/** Filled while the catalogue base registers: constructed before it. */
struct SkarnColourCatalogStorage
{
    std::vector<std::pair<int, SkarnColourCatalogEntry>> entries;
};

/** The widget library's own catalogue: its names by id and back. */
class SkarnColourCatalog final : private SkarnColourCatalogStorage, public SkarnLookAndFeelColourCatalog
{
public:
    using Entry = SkarnColourCatalogEntry;

    /** The one catalogue, made on first use. Message thread. */
    static const SkarnColourCatalog& getInstance();

    /** False when the id has no names. */
    bool find (int colourId, Entry& entry) const;
    /** 0 when the component has no colour of that name. */
    int findId (const juce::String& component, const juce::String& name) const;
    int getNumEntries() const noexcept { return (int) entries.size(); }

private:
    SkarnColourCatalog();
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

    /** The drop modes of the library's tree view and their indication. */
    enum DropModes
    {
        dropNone = 1,
        dropOnto = 16,
        dropBefore = 32,
        dropAfter = 64
    };

    /** In the tree highlight colour: onto, an outline of the area grown by one
        pixel up and left (thickness 2); before and after, a line along the
        area's top edge (thickness 2); other modes draw nothing. */
    virtual void drawDropIndication (juce::Graphics& g, const juce::Rectangle<int>& area, int dropMode);

    /** The library's catalogue of colour names; the browsers' look-and-feels
        hand out their own, which start with these. */
    const SkarnColourCatalog& getColourCatalog() const { return SkarnColourCatalog::getInstance(); }

    /** A small white box on odd pixel positions with a minus, or a plus when
        closed. */
    void drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                   bool isOpen, bool isMouseOver) override;
};
}
