#pragma once

// The look-and-feel of the repository views (table headers, the node tree,
// the spotlight box, resizer and separator bars, the node dock and rating
// dots), the catalogue naming its colour ids, and the separator line.

#include <lube/table/lube_LubeLookAndFeel.h>

#include <memory>
#include <vector>

namespace stuff
{
class RepositoryViewDrawing;

/** The colour ids of the repository views. */
namespace RepositoryColourIds
{
enum : int
{
    spotlightBackground = 0x20300100,
    spotlightOutline = 0x20300101,
    spotlightFocusedOutline = 0x20300102,
    columnNavigatorLines = 0x20300200,
    nodeDockGradientStart = 0x20300300,
    nodeDockGradientStop = 0x20300301,
    nodeDockHighlight = 0x20300302,
    nodeDockOutline = 0x20300303,
    nodeDockScrollButtonInactive = 0x20300304,
    nodeDockScrollButtonActive = 0x20300305,
    nodeDockText = 0x20300306,
    nodeDockHighlightedText = 0x20300307,
    treeText = 0x20300400,
    treeActiveHighlight = 0x20300401,
    treeActiveHighlightedText = 0x20300402,
    treePassiveHighlight = 0x20300403,
    treePassiveHighlightedText = 0x20300404,
    treePlusMinus = 0x20300405,
    resizerTopLine = 0x20300500,
    resizerGradientStart = 0x20300501,
    resizerGradientStop = 0x20300502,
    resizerBottomLine = 0x20300503,
    resizerButton = 0x20300504,
    subtleResizerOutline = 0x20300600,
    ratingBackground = 0x20300700,
    ratingPassiveForeground = 0x20300701,
    ratingActiveForeground = 0x20300702,
    separatorLine = 0x20300800
};
}

/** Names the repository colours after the table editor's and the widget
    library's. */
class RepositoryLookAndFeelColourCatalog : public lube::LubeLookAndFeelColourCatalog,
                                           public skarn::SkarnLookAndFeelColourCatalog
{
public:
    /** Made on first use (thread-safe), kept until the end of the run. */
    static RepositoryLookAndFeelColourCatalog& getInstance();

    /** The ids this catalogue registered, in registration order. */
    const std::vector<int>& getRepositoryIds() const noexcept { return repositoryIds; }

protected:
    RepositoryLookAndFeelColourCatalog();
    void addRepositoryColour (int colourId, const juce::String& component, const juce::String& name);

private:
    std::vector<int> repositoryIds;
};

class RepositoryLookAndFeel : public lube::LubeLookAndFeel
{
public:
    /** Gives every repository colour its default (from the framework's and
        the table editor's colours where they follow them). */
    RepositoryLookAndFeel();
    ~RepositoryLookAndFeel() override;

    // juce::LookAndFeel
    void drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header) override;
    void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    /** A new repository look-and-feel with the same colours. */
    std::unique_ptr<skarn::FrameworkLookAndFeel> clone() const override;
    const lube::LubeLookAndFeelColourCatalog& getColourCatalog() const override;

    virtual void drawTableHeaderColumnLines (juce::Graphics& g, int width, int height,
                                             const juce::Array<juce::Rectangle<int>>& columns);
    /** New buttons, owned by the caller. */
    virtual std::unique_ptr<juce::DrawableButton> createSpotlightSearchButton();
    virtual std::unique_ptr<juce::DrawableButton> createSpotlightClearButton();
    virtual void drawTreeItem (juce::Graphics& g, int width, int height, const juce::String& text,
                               const juce::Drawable* icon, bool selected, bool focused);
    virtual void drawTreeItemSelection (juce::Graphics& g, int width, int height, bool selected, bool focused);
    virtual void drawRepositoryHeaderBackground (juce::Graphics& g, int width, int height);
    virtual void drawTreeViewHeaderBackground (juce::Graphics& g, int width, int height);
    virtual void drawTreeViewBackground (juce::Graphics& g, int width, int height);
    virtual void drawSpotlightBox (juce::Graphics& g, int width, int height, bool focused);
    virtual void drawSubtleResizerBar (juce::Graphics& g, int width, int height, bool vertical, bool mouseOver, bool dragging);
    virtual void drawRepositoryResizerBar (juce::Graphics& g, int width, int height, bool vertical, bool mouseOver,
                                           bool dragging, bool collapsed);
    virtual void drawSeparatorBar (juce::Graphics& g, int width, int height, bool vertical, bool, bool);
    virtual void drawNodeDockBackground (juce::Graphics& g, int width, int height, bool highlighted, bool reversed);
    /** Direction codes: 17 left, 18 up, 33 right, 34 down. */
    virtual void drawNodeDockScrollButton (juce::Graphics& g, int width, int height, int direction, bool mouseOver,
                                           bool down, bool possible);
    virtual void fillNodeDockHighlight (juce::Graphics& g, juce::Rectangle<int> area);
    virtual void fillNodeDockDropHighlight (juce::Graphics& g, int width, int height);
    virtual void drawEmptyNodeDockHint (juce::Graphics& g, int width, int height);
    virtual void drawNodeDockButton (juce::DrawableButton& button, juce::Graphics& g, bool highlighted);
    virtual void drawNodeDockButtonOverlay (juce::Graphics& g, int width, int height, bool highlighted);
    /** Where n stars go in the area: p = 2 + floor(0.6 h) each, n p - 2 wide. */
    virtual void getRatingEditorBounds (juce::Rectangle<int>& result, juce::Rectangle<int> area,
                                        juce::Justification justification, int numStars);
    virtual void drawRatingDots (juce::Graphics& g, int width, int height, int style, int value, int maximum);

    static constexpr int nodeDockImageWidth = 27;

    /** Its drawing for the search box, the column browser and the thin
        resizer bars (see getRepositoryViewDrawing): these operations. */
    RepositoryViewDrawing& getViewDrawing();

    /** Draws the drawable fitted into the area as if it had no transform of
        its own (a button's images carry the transform that fits them into
        the button). */
    static void drawWithinArea (juce::Graphics& g, const juce::Drawable& drawable, juce::Rectangle<float> area,
                                juce::RectanglePlacement placement, float opacity);

private:
    std::unique_ptr<RepositoryViewDrawing> viewDrawing; // made on first use
};

/** A thin line drawn by the repository look-and-feel. */
class SeparatorBar : public juce::Component
{
public:
    explicit SeparatorBar (bool verticalToUse) : vertical (verticalToUse) {}
    void paint (juce::Graphics& g) override;
    bool isVertical() const noexcept { return vertical; }

private:
    bool vertical;
};

/** The repository look-and-feel in effect for a component, or null. */
RepositoryLookAndFeel* findRepositoryLookAndFeel (juce::Component& component);
}
