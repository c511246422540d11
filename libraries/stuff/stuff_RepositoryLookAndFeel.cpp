#include <stuff/stuff_RepositoryLookAndFeel.h>

#include <stuff/stuff_RatingType.h>
#include <stuff/stuff_RepositoryViewDrawing.h>

namespace stuff
{
namespace ids = RepositoryColourIds;

RepositoryLookAndFeelColourCatalog& RepositoryLookAndFeelColourCatalog::getInstance()
{
    static RepositoryLookAndFeelColourCatalog* catalog = new RepositoryLookAndFeelColourCatalog();
    return *catalog;
}

RepositoryLookAndFeelColourCatalog::RepositoryLookAndFeelColourCatalog()
    : skarn::SkarnLookAndFeelColourCatalog ([this] (int id, const char* component, const char* name) {
          add (id, component, name);
      })
{
    addRepositoryColour (ids::treeText, "TreeEditor", "TextColour");
    addRepositoryColour (ids::treeActiveHighlight, "TreeEditor", "ActiveHighlightColour");
    addRepositoryColour (ids::treeActiveHighlightedText, "TreeEditor", "ActiveHighlightedTextColour");
    addRepositoryColour (ids::treePassiveHighlight, "TreeEditor", "PassiveHighlightColour");
    addRepositoryColour (ids::treePassiveHighlightedText, "TreeEditor", "PassiveHighlightedTextColour");
    addRepositoryColour (ids::treePlusMinus, "TreeEditor", "PlusMinusColour");
    addRepositoryColour (ids::spotlightBackground, "Spotlight", "BackgroundColour");
    addRepositoryColour (ids::spotlightOutline, "Spotlight", "OutlineColour");
    addRepositoryColour (ids::spotlightFocusedOutline, "Spotlight", "FocusedOutlineColour");
    addRepositoryColour (ids::resizerTopLine, "RepositoryResizerBar", "TopLineColour");
    addRepositoryColour (ids::resizerGradientStart, "RepositoryResizerBar", "GradientStartColour");
    addRepositoryColour (ids::resizerGradientStop, "RepositoryResizerBar", "GradientStopColour");
    addRepositoryColour (ids::resizerBottomLine, "RepositoryResizerBar", "BottomLineColour");
    addRepositoryColour (ids::resizerButton, "RepositoryResizerBar", "ButtonColour");
    addRepositoryColour (ids::nodeDockGradientStart, "NodeDock", "GradientStartColour");
    addRepositoryColour (ids::nodeDockGradientStop, "NodeDock", "GradientStopColour");
    addRepositoryColour (ids::nodeDockHighlight, "NodeDock", "HighlightColour");
    addRepositoryColour (ids::nodeDockOutline, "NodeDock", "OutlineColour");
    addRepositoryColour (ids::nodeDockScrollButtonInactive, "NodeDock", "ScrollButtonInactiveColour");
    addRepositoryColour (ids::nodeDockScrollButtonActive, "NodeDock", "ScrollButtonActiveColour");
    addRepositoryColour (ids::nodeDockText, "NodeDock", "TextColour");
    addRepositoryColour (ids::nodeDockHighlightedText, "NodeDock", "HighlightedTextColour");
    addRepositoryColour (ids::subtleResizerOutline, "SubtleResizerBar", "OutlineColour");
    addRepositoryColour (ids::separatorLine, "SeparatorBar", "LineColour");
    addRepositoryColour (ids::columnNavigatorLines, "ColumnNavigator", "LinesColour");
    addRepositoryColour (ids::ratingBackground, "Rating", "BackgroundColour");
    addRepositoryColour (ids::ratingPassiveForeground, "Rating", "PassiveForegroundColour");
    addRepositoryColour (ids::ratingActiveForeground, "Rating", "ActiveForegroundColour");
}

void RepositoryLookAndFeelColourCatalog::addRepositoryColour (int colourId, const juce::String& component,
                                                              const juce::String& name)
{
    add (colourId, component, name);
    repositoryIds.push_back (colourId);
}

//==============================================================================
namespace
{
/** The view drawing of the search box, the column browser and the resizer
    bars, done by the look-and-feel's own operations. */
class LookAndFeelViewDrawing final : public RepositoryViewDrawing
{
public:
    explicit LookAndFeelViewDrawing (RepositoryLookAndFeel& l) : lf (l) {}

    std::unique_ptr<juce::Button> createSpotlightSearchButton() override { return lf.createSpotlightSearchButton(); }
    std::unique_ptr<juce::Button> createSpotlightClearButton() override { return lf.createSpotlightClearButton(); }
    void drawSpotlightBox (juce::Graphics& g, int width, int height, bool focused) override
    {
        lf.drawSpotlightBox (g, width, height, focused);
    }
    void drawTableHeaderColumnLines (juce::Graphics& g, int width, int height,
                                     const juce::Array<juce::Rectangle<int>>& columns) override
    {
        lf.drawTableHeaderColumnLines (g, width, height, columns);
    }
    void drawSubtleResizerBar (juce::Graphics& g, int width, int height, bool vertical, bool mouseOver,
                               bool dragging) override
    {
        lf.drawSubtleResizerBar (g, width, height, vertical, mouseOver, dragging);
    }

private:
    RepositoryLookAndFeel& lf;
};
} // namespace

RepositoryLookAndFeel::~RepositoryLookAndFeel() = default;

RepositoryViewDrawing& RepositoryLookAndFeel::getViewDrawing()
{
    if (viewDrawing == nullptr)
        viewDrawing = std::make_unique<LookAndFeelViewDrawing> (*this);
    return *viewDrawing;
}

RepositoryLookAndFeel::RepositoryLookAndFeel()
{
    using TE = juce::TextEditor;
    setColour (ids::treeText, findColour (TE::textColourId));
    setColour (ids::treeActiveHighlight, findColour (TE::highlightColourId));
    setColour (ids::treeActiveHighlightedText, findColour (TE::highlightedTextColourId));
    auto highlight = findColour (TE::highlightColourId);
    setColour (ids::treePassiveHighlight, highlight.withMultipliedAlpha (0.5f));
    setColour (ids::treePassiveHighlightedText, findColour (TE::highlightedTextColourId));
    setColour (ids::treePlusMinus, findColour (juce::TreeView::linesColourId));
    setColour (ids::spotlightBackground, findColour (TE::backgroundColourId));
    setColour (ids::spotlightOutline, findColour (TE::outlineColourId));
    setColour (ids::spotlightFocusedOutline, findColour (TE::focusedOutlineColourId));
    setColour (ids::resizerTopLine, juce::Colour (0xFF555555));
    setColour (ids::resizerGradientStart, juce::Colour (0xFF808080));
    setColour (ids::resizerGradientStop, juce::Colour (0xFFD3D3D3));
    setColour (ids::resizerBottomLine, juce::Colour (0xFF808080));
    setColour (ids::resizerButton, juce::Colour (0xFFFFFFFF));
    setColour (ids::nodeDockGradientStart, juce::Colour (0xFF555555));
    setColour (ids::nodeDockGradientStop, juce::Colour (0xFFD3D3D3));
    setColour (ids::nodeDockHighlight, juce::Colour (0xFFD3D3D3).withAlpha (0.5f));
    setColour (ids::nodeDockOutline, juce::Colour (0xFF000000));
    setColour (ids::nodeDockScrollButtonInactive, juce::Colour (0xFFFF0000));
    setColour (ids::nodeDockScrollButtonActive, juce::Colour (0xFF008000));
    setColour (ids::nodeDockText, juce::Colour (0xFF000000));
    setColour (ids::nodeDockHighlightedText, juce::Colour (0xFF000000));
    setColour (ids::subtleResizerOutline, juce::Colour (0xFF555555));
    setColour (ids::separatorLine, juce::Colour (0xFF555555));
    setColour (ids::columnNavigatorLines, findColour (lube::TableColourIds::lines));
    // The rating colours follow two ids of the slider range; the framework
    // defines only the first, so an unset one reads as black.
    const auto sliderRangeColour = [this] (int id)
    { return isColourSpecified (id) ? findColour (id) : juce::Colours::black; };
    setColour (ids::ratingBackground, sliderRangeColour (juce::Slider::backgroundColourId));
    setColour (ids::ratingPassiveForeground, sliderRangeColour (juce::Slider::backgroundColourId + 0x10));
    setColour (ids::ratingActiveForeground, sliderRangeColour (juce::Slider::backgroundColourId));
}

std::unique_ptr<skarn::FrameworkLookAndFeel> RepositoryLookAndFeel::clone() const
{
    auto copy = std::make_unique<RepositoryLookAndFeel>();
    copy->copyColourTableFrom (*this);
    return copy;
}

const lube::LubeLookAndFeelColourCatalog& RepositoryLookAndFeel::getColourCatalog() const
{
    return RepositoryLookAndFeelColourCatalog::getInstance();
}

void RepositoryLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    juce::Array<juce::Rectangle<int>> columns;
    for (int i = 0; i < header.getNumColumns (true); ++i)
        columns.add (header.getColumnPosition (i));
    drawTableHeaderColumnLines (g, header.getWidth(), header.getHeight(), columns);
}

void RepositoryLookAndFeel::drawTableHeaderColumnLines (juce::Graphics& g, int width, int height,
                                                        const juce::Array<juce::Rectangle<int>>& columns)
{
    drawHeaderBackground (g, width, height, false);
    for (int i = columns.size(); --i >= 0;)
    {
        auto& c = columns.getReference (i);
        g.setColour (findColour (headerGradientStartColourId));
        g.fillRect (c.getX(), 0, 1, height - 1);
        g.setColour (findColour (headerGradientStopColourId));
        g.fillRect (c.getRight() - 1, 0, 1, height - 1);
    }
}

void RepositoryLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&,
                                                   const juce::String& columnName, int, int w, int h,
                                                   bool isMouseOver, bool, int columnFlags)
{
    using THC = juce::TableHeaderComponent;
    const bool forwards = (columnFlags & THC::sortedForwards) != 0;
    const bool sorted = forwards || (columnFlags & THC::sortedBackwards) != 0;
    if (sorted)
    {
        g.setColour (findColour (lube::TableColourIds::headerSelection));
        g.fillRect (0, 1, w - 1, h - 2);
    }
    else if (isMouseOver)
    {
        g.setColour (findColour (lube::TableColourIds::headerHighlight));
        g.fillRect (0, 1, w - 1, h - 2);
    }

    float textLimit = (float) (w - 4);
    if (sorted)
    {
        const float fh = (float) h;
        const float size = 0.35f * fh;
        const float left = textLimit - 1.25f * size;
        const float baseY = forwards ? 0.6f * fh : 0.4f * fh;
        const float apexY = forwards ? 0.4f * fh : 0.6f * fh;
        juce::Path triangle;
        triangle.addTriangle (left, baseY, left + size, baseY, left + 0.5f * size, apexY);
        g.setColour (findColour (lube::TableColourIds::headerSortingIndicator));
        g.fillPath (triangle);
        textLimit = left;
    }
    drawHeaderText (g, columnName, (int) textLimit - 4, h);
}

std::unique_ptr<juce::DrawableButton> RepositoryLookAndFeel::createSpotlightSearchButton()
{
    juce::Path ring;
    ring.addEllipse (10.0f, 10.0f, 50.0f, 50.0f);
    juce::Path shape;
    juce::PathStrokeType (10.0f).createStrokedPath (shape, ring);
    juce::Path handle;
    handle.startNewSubPath (55.0f, 55.0f);
    handle.lineTo (80.0f, 80.0f);
    juce::Path handleShape;
    juce::PathStrokeType (10.0f).createStrokedPath (handleShape, handle);
    shape.addPath (handleShape);
    shape.addTriangle (70.0f, 45.0f, 110.0f, 45.0f, 90.0f, 75.0f);

    juce::DrawablePath image;
    image.setPath (shape);
    image.setFill (juce::Colour (0xFF555555));

    auto button = std::make_unique<juce::DrawableButton> ("SpotlightSearchButton", juce::DrawableButton::ImageFitted);
    button->setImages (&image);
    button->setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    return button;
}

std::unique_ptr<juce::DrawableButton> RepositoryLookAndFeel::createSpotlightClearButton()
{
    juce::DrawableComposite image;
    auto* disc = new juce::DrawablePath();
    juce::Path circle;
    circle.addEllipse (0.1f, 0.1f, 0.8f, 0.8f);
    disc->setPath (circle);
    disc->setFill (juce::Colour (0xFF555555));
    image.addAndMakeVisible (disc);

    auto* cross = new juce::DrawablePath();
    juce::Path lines;
    lines.startNewSubPath (0.3f, 0.3f);
    lines.lineTo (0.7f, 0.7f);
    lines.startNewSubPath (0.3f, 0.7f);
    lines.lineTo (0.7f, 0.3f);
    cross->setPath (lines);
    cross->setFill (juce::FillType());
    cross->setStrokeFill (juce::Colour (0xFFD3D3D3));
    cross->setStrokeType (juce::PathStrokeType (0.1f));
    image.addAndMakeVisible (cross);
    image.setBoundingBox (juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f));

    auto button = std::make_unique<juce::DrawableButton> ("SpotlightClearButton", juce::DrawableButton::ImageOnButtonBackground);
    button->setImages (&image);
    button->setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    // Image only: no framework button background.
    button->setButtonStyle (juce::DrawableButton::ImageFitted);
    return button;
}

void RepositoryLookAndFeel::drawTreeItem (juce::Graphics& g, int width, int height, const juce::String& text,
                                          const juce::Drawable* icon, bool selected, bool focused)
{
    int x = 5;
    if (icon != nullptr)
    {
        icon->drawWithin (g, juce::Rectangle<float> (5.0f, 1.0f, (float) height, (float) (height - 2)),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        x = height + 5;
    }
    int colourId = ids::treeText;
    if (selected)
        colourId = focused ? ids::treeActiveHighlightedText : ids::treePassiveHighlightedText;
    g.setColour (findColour (colourId));
    g.setFont (juce::Font (16.0f, juce::Font::plain));
    g.drawText (text, x + 10, 0, width - (x + 10), height, juce::Justification::centredLeft, true);
}

void RepositoryLookAndFeel::drawTreeItemSelection (juce::Graphics& g, int, int, bool selected, bool focused)
{
    if (! selected)
        return;
    g.fillAll (findColour (focused ? ids::treeActiveHighlight : ids::treePassiveHighlight));
}

void RepositoryLookAndFeel::drawRepositoryHeaderBackground (juce::Graphics& g, int width, int height)
{
    drawHeaderBackground (g, width, height, false);
}

void RepositoryLookAndFeel::drawTreeViewHeaderBackground (juce::Graphics& g, int width, int height)
{
    drawRepositoryHeaderBackground (g, width, height);
}

void RepositoryLookAndFeel::drawTreeViewBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::TreeView::backgroundColourId));
}

void RepositoryLookAndFeel::drawSpotlightBox (juce::Graphics& g, int w, int h, bool focused)
{
    g.setColour (findColour (ids::spotlightBackground));
    g.fillRect (0, 0, w, h);
    if (focused)
    {
        g.setColour (findColour (ids::spotlightFocusedOutline));
        g.drawRect (0, 0, w - 1, h - 1, 2);
    }
    else
    {
        g.setColour (findColour (ids::spotlightOutline));
        g.drawRect (1, 1, w - 1, h - 1, 1);
    }
}

void RepositoryLookAndFeel::drawSubtleResizerBar (juce::Graphics& g, int w, int h, bool vertical, bool, bool)
{
    g.setColour (findColour (ids::subtleResizerOutline));
    if (vertical)
        g.fillRect (0, 0, 1, h);
    else
        g.fillRect (0, 0, w, 1);
}

void RepositoryLookAndFeel::drawRepositoryResizerBar (juce::Graphics& g, int w, int h, bool vertical, bool mouseOver,
                                                      bool dragging, bool collapsed)
{
    auto top = findColour (ids::resizerTopLine);
    auto start = findColour (ids::resizerGradientStart);
    auto stop = findColour (ids::resizerGradientStop);
    auto bottom = findColour (ids::resizerBottomLine);
    const auto button = findColour (ids::resizerButton);
    if (mouseOver || dragging)
    {
        top = top.brighter (0.4f);
        start = start.brighter (0.4f);
        stop = stop.brighter (0.4f);
        bottom = bottom.brighter (0.4f);
    }
    if (collapsed)
        top = start;

    const float fw = (float) w, fh = (float) h;
    const float diameter = 0.6f * (float) juce::jmin (w, h);
    auto dot = [&] (float cx, float cy)
    {
        g.setGradientFill (juce::ColourGradient (button.withMultipliedAlpha (0.5f), cx, cy - diameter * 0.5f,
                                                 button.brighter (0.8f), cx, cy + diameter * 0.5f, false));
        g.fillEllipse (cx - diameter * 0.5f, cy - diameter * 0.5f, diameter, diameter);
    };

    if (vertical)
    {
        g.setGradientFill (juce::ColourGradient (stop, 0.0f, 0.0f, start, fw, 0.0f, false));
        g.fillRect (0, 0, w, h);
        g.setColour (top);
        g.fillRect (0, 0, 1, h);
        g.setColour (bottom);
        g.fillRect (w - 1, 0, 1, h);
        for (int k = -1; k <= 1; ++k)
            dot (fw * 0.5f, fh * 0.5f + 10.0f * (float) k);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (stop, 0.0f, 0.0f, start, 0.0f, fh, false));
        g.fillRect (0, 0, w, h);
        g.setColour (top);
        g.fillRect (0, 0, w, 1);
        g.setColour (bottom);
        g.fillRect (0, h - 1, w, 1);
        dot (fw * 0.5f, fh * 0.5f);
    }
}

void RepositoryLookAndFeel::drawSeparatorBar (juce::Graphics& g, int w, int h, bool vertical, bool, bool)
{
    g.setColour (findColour (ids::separatorLine));
    if (vertical)
        g.fillRect (0, 0, 1, h);
    else
        g.fillRect (0, 0, w, 1);
}

void RepositoryLookAndFeel::drawNodeDockBackground (juce::Graphics& g, int w, int h, bool highlighted, bool)
{
    if (highlighted)
        g.fillAll (findColour (ids::nodeDockHighlight));
    else
    {
        g.setGradientFill (juce::ColourGradient (findColour (ids::nodeDockGradientStart), 0.0f, 0.0f,
                                                 findColour (ids::nodeDockGradientStop), (float) w, 0.0f, false));
        g.fillRect (0, 0, w, h);
    }
    g.setColour (findColour (ids::nodeDockOutline));
    g.fillRect (w - 1, 0, 1, h);
}

void RepositoryLookAndFeel::drawNodeDockScrollButton (juce::Graphics& g, int w, int h, int direction, bool over,
                                                      bool down, bool possible)
{
    const auto highlight = findColour (ids::nodeDockHighlight);
    if (possible && down)
    {
        g.setColour (highlight.withMultipliedAlpha (0.1f));
        g.fillRect (1, 1, w - 2, h - 2);
    }
    else if (possible && over)
    {
        g.setColour (highlight);
        g.fillRect (1, 1, w - 2, h - 2);
    }

    const bool horizontal = direction == 17 || direction == 33;
    const float size = 0.6f * (float) (horizontal ? w : h);
    const float cx = (float) w * 0.5f, cy = (float) h * 0.5f, r = size * 0.5f;
    juce::Path triangle;
    switch (direction)
    {
        case 17: triangle.addTriangle (cx - r, cy, cx + r, cy - r, cx + r, cy + r); break;
        case 18: triangle.addTriangle (cx, cy - r, cx - r, cy + r, cx + r, cy + r); break;
        case 33: triangle.addTriangle (cx + r, cy, cx - r, cy - r, cx - r, cy + r); break;
        case 34: triangle.addTriangle (cx, cy + r, cx - r, cy - r, cx + r, cy - r); break;
        default: break;
    }
    g.setColour (findColour (possible ? ids::nodeDockScrollButtonActive : ids::nodeDockScrollButtonInactive));
    g.fillPath (triangle);

    // The edge that faces the view port: a left or up button has it on its
    // far side, a right or down button on its near side.
    const auto start = findColour (ids::nodeDockGradientStart).withAlpha (0.075f);
    const auto stop = findColour (ids::nodeDockGradientStop).withAlpha (0.075f);
    juce::Rectangle<int> band;
    switch (direction)
    {
        case 17: band = { w - 1, 0, 1, h }; break;
        case 18: band = { 0, h - 1, w, 1 }; break;
        case 33: band = { 0, 0, 1, h }; break;
        case 34: band = { 0, 0, w, 1 }; break;
        default: return;
    }
    g.setGradientFill (horizontal ? juce::ColourGradient (start, 0.0f, 0.0f, stop, 0.0f, (float) h, false)
                                  : juce::ColourGradient (start, 0.0f, 0.0f, stop, (float) w, 0.0f, false));
    g.fillRect (band);
}

void RepositoryLookAndFeel::fillNodeDockHighlight (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (findColour (ids::nodeDockHighlight));
    g.fillRect (area);
}

void RepositoryLookAndFeel::fillNodeDockDropHighlight (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (ids::nodeDockHighlight));
    g.fillRect (0, 0, width, height);
}

void RepositoryLookAndFeel::drawEmptyNodeDockHint (juce::Graphics& g, int w, int h)
{
    g.setColour (juce::Colour (0xFFD3D3D3));
    g.drawFittedText (TRANS ("Drag or right-click for items"), 1, 0, w - 2, h, juce::Justification::centred, 3, 0.7f);
}

void RepositoryLookAndFeel::drawNodeDockButton (juce::DrawableButton& button, juce::Graphics& g, bool highlighted)
{
    const int bw = button.getWidth(), bh = button.getHeight();
    int imageHeight = 0;
    int y = (bh - 12) / 2;
    if (auto* image = button.getNormalImage())
    {
        auto bounds = image->getDrawableBounds();
        if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
        {
            imageHeight = juce::roundToInt ((float) nodeDockImageWidth / (bounds.getWidth() / bounds.getHeight()));
            y = (bh - imageHeight - 12) / 2;
            drawWithinArea (g, *image, juce::Rectangle<float> ((float) ((bw - nodeDockImageWidth) / 2), (float) y,
                                                               (float) nodeDockImageWidth, (float) imageHeight),
                            juce::RectanglePlacement::stretchToFit, button.isEnabled() ? 1.0f : 0.4f);
        }
    }
    g.setColour (findColour (highlighted ? ids::nodeDockHighlightedText : ids::nodeDockText));
    g.setFont (juce::Font (11.0f, juce::Font::plain));
    g.drawText (button.getButtonText(), 2, y + imageHeight + 3, bw - 4, 11, juce::Justification::centredTop, true);
}

void RepositoryLookAndFeel::drawNodeDockButtonOverlay (juce::Graphics& g, int, int, bool highlighted)
{
    if (highlighted)
        g.fillAll (juce::Colours::black.withAlpha (0.5f));
}

void RepositoryLookAndFeel::getRatingEditorBounds (juce::Rectangle<int>& result, juce::Rectangle<int> area,
                                                   juce::Justification justification, int numStars)
{
    result = stuff::getRatingEditorBounds (area, justification, numStars);
}

void RepositoryLookAndFeel::drawRatingDots (juce::Graphics& g, int, int h, int, int value, int maximum)
{
    const float fh = (float) h;
    const float diameter = 0.5f * fh, pitch = 0.6f * fh + 1.0f;
    const float offset = (0.6f * fh - 0.5f * fh) * 0.5f;
    const auto active = findColour (ids::ratingActiveForeground);
    for (int i = 0; i < maximum; ++i)
    {
        g.setColour (i < value ? active : active.withMultipliedAlpha (0.5f));
        g.fillEllipse (offset + pitch * (float) i, 0.25f * fh, diameter, diameter);
    }
}

void RepositoryLookAndFeel::drawWithinArea (juce::Graphics& g, const juce::Drawable& drawable,
                                            juce::Rectangle<float> area, juce::RectanglePlacement placement,
                                            float opacity)
{
    const auto bounds = drawable.getDrawableBounds();
    if (bounds.isEmpty() || area.isEmpty())
        return;
    const auto fit = placement.getTransformToFit (bounds, area);
    drawable.draw (g, opacity, drawable.getTransform().inverted().followedBy (fit));
}

//==============================================================================
void SeparatorBar::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<RepositoryLookAndFeel*> (&getLookAndFeel()))
        lf->drawSeparatorBar (g, getWidth(), getHeight(), vertical, false, false);
}

RepositoryLookAndFeel* findRepositoryLookAndFeel (juce::Component& component)
{
    return dynamic_cast<RepositoryLookAndFeel*> (&component.getLookAndFeel());
}
}
