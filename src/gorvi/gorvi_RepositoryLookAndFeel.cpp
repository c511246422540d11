#include <gorvi/gorvi_RepositoryLookAndFeel.h>
#include <gorvi/gorvi_BrowserMedia.h>

#include <core/core_AtShutdown.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

namespace gorvi
{
namespace ids = stuff::RepositoryColourIds;

namespace
{
// The artwork icon and frame shared by every instance.
juce::Image sharedIcon;
juce::Image sharedFrame;
// The drawing the shared icon was made from: a look-and-feel given another
// one (or none) draws the icon again rather than show the other's.
const void* sharedIconSource = nullptr;

// The shared images go with the framework's shut-down objects: at the
// process's exit its leak counters may be gone before these statics.
void releaseSharedImagesAtShutdown()
{
    static const bool registered = [] {
        core::callAtShutdown (&RepositoryLookAndFeel::clearSharedImages);
        return true;
    }();
    juce::ignoreUnused (registered);
}

const juce::Colour gripColour (21, 21, 21);

// Colours of the built-in drawings' states: the drawings are made in the
// normal colour, which the other states replace.
constexpr const char* normalColour = "#c8c8c8";
constexpr const char* overColour = "#ffffff";
constexpr const char* downColour = "#8c8c8c";
constexpr const char* onColour = "#f0a030";
constexpr const char* onOverColour = "#ffc060";
constexpr const char* onDownColour = "#b07020";

std::unique_ptr<juce::DrawableButton> makeDrawableButton (const juce::String& name, const char* file, bool toggled)
{
    auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
    auto normal = RepositoryLookAndFeel::createBuiltInDrawable (file);
    auto over = RepositoryLookAndFeel::createBuiltInDrawable (file, overColour);
    auto down = RepositoryLookAndFeel::createBuiltInDrawable (file, downColour);
    if (toggled)
    {
        auto on = RepositoryLookAndFeel::createBuiltInDrawable (file, onColour);
        auto onOver = RepositoryLookAndFeel::createBuiltInDrawable (file, onOverColour);
        auto onDown = RepositoryLookAndFeel::createBuiltInDrawable (file, onDownColour);
        button->setImages (normal.get(), over.get(), down.get(), nullptr, on.get(), onOver.get(), onDown.get(), nullptr);
    }
    else
        button->setImages (normal.get(), over.get(), down.get());
    button->setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00FFFFFF));
    button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00FFFFFF));
    button->setEdgeIndent (0);
    return button;
}

std::unique_ptr<juce::DrawableButton> makeBarButton (const juce::String& name, const char* file, const juce::String& tooltip)
{
    auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
    auto normal = RepositoryLookAndFeel::createBuiltInDrawable (file);
    auto over = RepositoryLookAndFeel::createBuiltInDrawable (file, overColour);
    button->setImages (normal.get(), over.get(), normal.get());
    button->setEdgeIndent (0);
    button->setTooltip (tooltip);
    return button;
}

juce::Path starPath (float cx, float cy, float c)
{
    juce::Path p;
    p.addStar ({ cx, cy }, 5, 0.25f * c, 0.5f * c, 0.0f);
    return p;
}
}

RepositoryLookAndFeel::RepositoryLookAndFeel()
{
    setColour (ids::resizerGradientStart, juce::Colour (0xFF696969));
    setColour (ids::resizerGradientStop, juce::Colour (0xFF262626));
    setColour (ids::resizerTopLine, juce::Colour (0xFF000000));
    setColour (ids::resizerBottomLine, juce::Colour (0xFF000000));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xEBA3ABB8));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xFF32363B));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xFF151619));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFFD2DCEB));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xFF32363B));
    for (int id = menuBarTopLineColourId; id <= menuBarBottomLineColourId; ++id)
        setColour (id, juce::Colour (0xFF000000));
    setColour (menuBarItemTextColourId, juce::Colour (0xFFFFFFFF));
    setColour (buttonOutlineColourId, juce::Colour (0xFF000000));
}

RepositoryLookAndFeel::~RepositoryLookAndFeel() = default;

std::unique_ptr<juce::Drawable> RepositoryLookAndFeel::createBuiltInDrawable (const char* name, const char* colour)
{
    int size = 0;
    const auto* data = findBrowserMedia (name, size);
    if (data == nullptr)
        return {};
    if (colour == nullptr)
        return juce::Drawable::createFromImageData (data, (size_t) size);
    auto text = juce::String::fromUTF8 (static_cast<const char*> (data), size).replace (normalColour, colour);
    const auto xml = xmlsafe::parse (text, name).element;
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}

std::unique_ptr<juce::Drawable> RepositoryLookAndFeel::createDrawableFromData (const void* data, size_t size) const
{
    if (data == nullptr || size == 0)
        return {};
    return juce::Drawable::createFromImageData (data, size);
}

void RepositoryLookAndFeel::setArtworkIconData (const void* data, size_t size) noexcept
{
    artworkIconData = data;
    artworkIconSize = size;
}

void RepositoryLookAndFeel::setArtworkFrameData (const void* data, size_t size) noexcept
{
    artworkFrameData = data;
    artworkFrameSize = size;
}

void RepositoryLookAndFeel::clearSharedImages()
{
    sharedIcon = {};
    sharedFrame = {};
}

//==============================================================================
void RepositoryLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                                  bool mouseOver, bool down)
{
    const int w = button.getWidth(), h = button.getHeight();
    const float corner = (float) juce::jmin (juce::roundToInt (0.1 * h), juce::roundToInt (0.1 * w));
    juce::Path shape;
    shape.addRoundedRectangle (2.0f, 2.0f, (float) w - 4.0f, (float) h - 4.0f, corner);

    auto base = background;
    if (mouseOver)
        base = down ? base.brighter (0.4f) : (base.getBrightness() > 0.5f ? base.darker (0.1f) : base.brighter (0.1f));
    g.setGradientFill (juce::ColourGradient (base.brighter (0.2f), 0.0f, 0.0f, base.darker (0.5f), 0.0f, (float) h, true));
    g.fillPath (shape);
    g.setColour (findColour (buttonOutlineColourId).contrasting (1.0f).withAlpha (mouseOver ? 0.6f : 0.4f));
    g.strokePath (shape, juce::PathStrokeType (mouseOver ? 2.0f : 1.4f));
}

void RepositoryLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    auto font = getTextButtonFont (button, button.getHeight());
    const auto colourId = down ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const int w = button.getWidth(), h = button.getHeight();
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const int cornerSize = juce::jmin (w, h) / 2;
    const int left = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int right = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    if (font.getStringWidth (button.getButtonText()) > w)
    {
        g.setFont (font.withHeight (font.getHeight() * 0.6f));
        g.drawFittedText (button.getButtonText(), 0, yIndent, w, h - 2 * yIndent, juce::Justification::centred, 2, 0.7f);
    }
    else
    {
        g.setFont (font);
        g.drawFittedText (button.getButtonText(), left, yIndent, w - left - right, h - 2 * yIndent,
                          juce::Justification::centred, 2, 0.7f);
    }
}

void RepositoryLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                          juce::TextLayout& layout)
{
    const auto background = alert.findColour (juce::AlertWindow::backgroundColourId);
    g.setGradientFill (juce::ColourGradient (background.brighter (0.1f), 0.0f, 0.0f, background, 0.0f,
                                             (float) alert.getHeight(), false));
    g.fillAll();
    // The window has laid its text out (centred at the top) to the area's width.
    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    layout.draw (g, textArea.toFloat());
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight(), 1);
}

void RepositoryLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar& bar, int width, int height,
                                                 int direction, bool vertical, bool mouseOver, bool down)
{
    float w = (float) width, h = (float) height;
    if (vertical)
        w -= 2.0f;
    else
        h -= 2.0f;
    juce::Path p;
    switch (direction)
    {
        case 0: p.addTriangle (0.5f * w, 0.2f * h, 0.1f * w, 0.7f * h, 0.9f * w, 0.7f * h); break;
        case 1: p.addTriangle (0.8f * w, 0.5f * h, 0.3f * w, 0.1f * h, 0.3f * w, 0.9f * h); break;
        case 2: p.addTriangle (0.5f * w, 0.8f * h, 0.1f * w, 0.3f * h, 0.9f * w, 0.3f * h); break;
        default: p.addTriangle (0.2f * w, 0.5f * h, 0.7f * w, 0.1f * h, 0.7f * w, 0.9f * h); break;
    }
    if (down)
        g.setColour (juce::Colours::white);
    else if (mouseOver)
        g.setColour (juce::Colours::white.withAlpha (0.7f));
    else
        g.setColour (bar.findColour (juce::ScrollBar::thumbColourId).withAlpha (0.5f));
    g.fillPath (p);
    g.setColour (gripColour.withAlpha (0.5f));
    g.strokePath (p, juce::PathStrokeType (0.5f));
}

void RepositoryLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                           bool vertical, int thumbStart, int thumbSize, bool mouseOver, bool mouseDown)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));
    const bool active = mouseOver || mouseDown;
    const auto thumbColour = bar.findColour (juce::ScrollBar::thumbColourId);
    juce::Rectangle<int> strip, thumb;
    int thickness;
    if (vertical)
    {
        thickness = width - 2;
        strip = { x + juce::roundToInt (0.35 * thickness), y, juce::roundToInt (0.3 * thickness), height };
        thumb = { x + 1, thumbStart, thickness - 2, thumbSize };
    }
    else
    {
        thickness = height - 2;
        strip = { x, y + juce::roundToInt (0.35 * thickness), width, juce::roundToInt (0.3 * thickness) };
        thumb = { thumbStart, y + 1, thumbSize, thickness - 2 };
    }
    g.setColour (thumbColour.withAlpha (active ? 0.4f : 0.15f));
    g.fillRect (strip);
    if (thumbSize <= 0)
        return;
    g.setColour (thumbColour.withAlpha (active ? 0.95f : 0.7f));
    g.fillRect (thumb);
    g.setColour (gripColour.withAlpha (active ? 0.4f : 0.25f));
    g.drawRect (thumb, 1);

    if (thumbSize > 16)
    {
        const float from = 0.2f * (float) thickness, to = 0.8f * (float) thickness;
        const int middle = thumbStart + thumbSize / 2;
        for (int offset : { -4, 0, 4 })
        {
            const float at = (float) (middle + offset);
            const float a0 = (float) (vertical ? x : y) + from, a1 = (float) (vertical ? x : y) + to;
            g.setColour (gripColour.withAlpha (0.15f));
            if (vertical)
                g.drawLine (a0, at, a1, at);
            else
                g.drawLine (at, a0, at, a1);
            g.setColour (juce::Colours::white.withAlpha (0.15f));
            if (vertical)
                g.drawLine (a0, at - 1.0f, a1, at - 1.0f);
            else
                g.drawLine (at - 1.0f, a0, at - 1.0f, a1);
        }
    }
}

void RepositoryLookAndFeel::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                                      bool isOpen, bool)
{
    const float w = area.getWidth(), h = area.getHeight();
    juce::Path p;
    if (isOpen)
        p.addTriangle (0.5f * w, 0.7f * h, 0.25f * w, 0.4f * h, 0.75f * w, 0.4f * h);
    else
        p.addTriangle (0.7f * w, 0.5f * h, 0.4f * w, 0.25f * h, 0.4f * w, 0.75f * h);
    g.setColour (findColour (ids::treePlusMinus));
    g.fillPath (p);
}

void RepositoryLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto background = findColour (juce::PopupMenu::backgroundColourId);
    g.setGradientFill (juce::ColourGradient (background.brighter (0.1f), 0.0f, 0.0f, background, 0.0f, (float) height, false));
    g.fillAll();
    g.setColour (juce::Colour (0xFFDEDCEB));
    g.drawRect (0, 0, width, height, 1);
}

void RepositoryLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool, juce::MenuBarComponent&)
{
    g.setGradientFill (juce::ColourGradient (findColour (menuBarGradientTopColourId), 0.0f, 0.0f,
                                             findColour (menuBarGradientBottomColourId), 0.0f, (float) height, false));
    g.fillRect (0, 0, width, height);
    g.setColour (findColour (menuBarTopLineColourId));
    g.fillRect (0, 0, width, 1);
    g.setColour (findColour (menuBarBottomLineColourId));
    g.fillRect (0, height - 1, width, 1);
}

void RepositoryLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex, const juce::String& text,
                                             bool mouseOverItem, bool menuOpen, bool, juce::MenuBarComponent& bar)
{
    if (! bar.isEnabled())
        g.setColour (findColour (menuBarItemTextColourId).withMultipliedAlpha (0.5f));
    else if (mouseOverItem || menuOpen)
    {
        g.fillAll (bar.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.setColour (bar.findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
        g.setColour (findColour (menuBarItemTextColourId));
    g.setFont (getMenuBarFont (bar, itemIndex, text));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}

juce::Button* RepositoryLookAndFeel::createSliderButton (juce::Slider&, bool isIncrement)
{
    const char* file = isIncrement ? "slider-increment.svg" : "slider-decrement.svg";
    auto* button = new juce::DrawableButton (juce::String ("sliderButton") + (isIncrement ? "Increment" : "Decrement"),
                                             juce::DrawableButton::ImageFitted);
    auto normal = createBuiltInDrawable (file);
    auto over = createBuiltInDrawable (file, overColour);
    button->setImages (normal.get(), over.get(), normal.get());
    button->setEdgeIndent (0);
    return button;
}

juce::Button* RepositoryLookAndFeel::createFilenameComponentBrowseButton (const juce::String&)
{
    auto* button = new juce::TextButton ("...");
    button->setButtonText ("...");
    button->setTooltip (TRANS ("Browse"));
    return button;
}

void RepositoryLookAndFeel::layoutFilenameComponent (juce::FilenameComponent& component, juce::ComboBox* fileBox,
                                                     juce::Button* browseButton)
{
    if (browseButton != nullptr)
        browseButton->setBounds (2, 0, 24, component.getHeight() - 1);
    if (fileBox != nullptr)
        fileBox->setBounds (25, 0, component.getWidth() - 26, component.getHeight());
}

void RepositoryLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool vertical,
                                                             bool mouseOver, bool dragging)
{
    drawRepositoryResizerBar (g, w, h, vertical, mouseOver, dragging, false);
}

//==============================================================================
void RepositoryLookAndFeel::drawHeaderBackground (juce::Graphics& g, int width, int height, bool highlighted)
{
    g.setGradientFill (juce::ColourGradient (findColour (headerGradientStartColourId), 0.0f, 1.0f,
                                             findColour (headerGradientStopColourId), 0.0f, (float) height - 2.0f, false));
    g.fillRect (1, 1, width, height - 2);
    const auto bottom = findColour (headerBottomLineColourId);
    g.setColour (bottom);
    g.fillRect (0, height - 1, width, 1);
    if (highlighted)
    {
        g.setColour (findColour (headerHighlightColourId));
        g.fillRect (0, 1, width, height - 2);
    }
    g.setColour (bottom);
    g.fillRect (width - 1, 0, 1, height - 1);
    g.fillRect (0, 0, 1, height - 1);
    g.fillRect (0, 0, width, 1);
}

void RepositoryLookAndFeel::drawTableHeaderColumnLines (juce::Graphics& g, int width, int height,
                                                        const juce::Array<juce::Rectangle<int>>& columns)
{
    drawHeaderBackground (g, width, height, false);
    g.setColour (findColour (headerBottomLineColourId));
    for (int i = columns.size(); --i >= 0;)
        g.fillRect (columns.getReference (i).getRight() - 1, 0, 1, height - 1);
}

void RepositoryLookAndFeel::drawTreeItemSelection (juce::Graphics& g, int width, int height, bool selected, bool focused)
{
    if (! selected)
        return;
    const auto base = findColour (focused ? ids::treeActiveHighlight : ids::treePassiveHighlight);
    g.setColour (base);
    g.fillRect (0, 0, width, 1);
    const auto top = base.withMultipliedSaturation (0.661f).withMultipliedBrightness (1.237f);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 1.0f, base, 0.0f, (float) height, false));
    g.fillRect (0, 1, width, height - 1);
}

void RepositoryLookAndFeel::drawRepositoryHeaderBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (headerBackgroundColourId));
    g.setColour (findColour (headerTopLineColourId));
    g.fillRect (0, height - 1, width, 1);
}

void RepositoryLookAndFeel::drawTreeViewHeaderBackground (juce::Graphics& g, int width, int)
{
    g.fillAll (findColour (headerBackgroundColourId));
    g.setColour (juce::Colours::black.withAlpha (0.9f));
    g.fillRect (0, 0, width, 1);
}

void RepositoryLookAndFeel::drawSpotlightBox (juce::Graphics& g, int width, int height, bool focused)
{
    g.setColour (findColour (ids::spotlightBackground));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 8.0f);
    g.setColour (findColour (focused ? ids::spotlightFocusedOutline : ids::spotlightOutline));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 8.0f, focused ? 2.0f : 1.0f);
}

void RepositoryLookAndFeel::drawRepositoryResizerBar (juce::Graphics& g, int width, int height, bool vertical,
                                                      bool mouseOver, bool dragging, bool)
{
    auto start = findColour (ids::resizerGradientStart);
    auto stop = findColour (ids::resizerGradientStop);
    if (mouseOver || dragging)
    {
        start = start.brighter (0.25f);
        stop = stop.brighter (0.25f);
    }
    if (vertical)
    {
        g.setGradientFill (juce::ColourGradient (start, 1.0f, 0.0f, stop, (float) width - 2.0f, 0.0f, false));
        g.fillRect (1, 0, width - 2, height);
        g.setColour (findColour (ids::resizerBottomLine));
        g.fillRect (0, 0, 1, height);
        g.setColour (findColour (ids::resizerTopLine));
        g.fillRect (width - 1, 0, 1, height);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (start, 0.0f, 1.0f, stop, 0.0f, (float) height - 2.0f, false));
        g.fillRect (0, 1, width, height - 2);
        g.setColour (findColour (ids::resizerBottomLine));
        g.fillRect (0, 0, width, 1);
        g.setColour (findColour (ids::resizerTopLine));
        g.fillRect (0, height - 1, width, 1);
    }
}

void RepositoryLookAndFeel::drawNodeDockBackground (juce::Graphics& g, int width, int height, bool highlighted, bool reversed)
{
    if (highlighted)
        g.fillAll (findColour (ids::nodeDockHighlight));
    else
    {
        const auto start = findColour (ids::nodeDockGradientStart), stop = findColour (ids::nodeDockGradientStop);
        const auto halfway = juce::Colour::fromHSV ((start.getHue() + stop.getHue()) * 0.5f,
                                                    (start.getSaturation() + stop.getSaturation()) * 0.5f,
                                                    (start.getBrightness() + stop.getBrightness()) * 0.5f, 1.0f);
        juce::ColourGradient gradient (reversed ? start : stop, 0.0f, 0.0f, reversed ? stop : start, 0.0f, (float) height, false);
        gradient.addColour (reversed ? 0.15 : 0.85, halfway);
        g.setGradientFill (gradient);
        g.fillRect (0, 0, width, height);
    }
    g.setColour (findColour (ids::nodeDockOutline));
    g.fillRect (width - 1, 0, 1, height);
}

void RepositoryLookAndFeel::fillNodeDockHighlight (juce::Graphics& g, juce::Rectangle<int> area)
{
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (area.getPosition());
    const int w = area.getWidth(), h = area.getHeight();
    const auto c = findColour (ids::nodeDockHighlight);
    g.setColour (c);
    g.fillRect (0, 0, w - 1, h);
    g.setColour (c.darker (0.8f));
    g.drawRect (0, 0, w - 1, h, 1);
    g.setColour (c.darker (0.5f));
    g.drawLine (1.0f, 1.0f, 1.0f, (float) h - 1.0f);
    g.drawLine (1.0f, 1.0f, (float) w - 2.0f, 1.0f);
    g.setColour (c.darker (0.2f));
    g.drawLine (2.0f, 2.0f, 2.0f, (float) h - 1.0f);
    g.drawLine (2.0f, 2.0f, (float) w - 2.0f, 2.0f);
}

void RepositoryLookAndFeel::fillNodeDockDropHighlight (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (ids::nodeDockHighlight));
    g.drawRect (0, 0, width, height, 1);
}

juce::Drawable* RepositoryLookAndFeel::getToolHighlight()
{
    if (toolHighlight == nullptr)
        if (auto drawable = createBuiltInDrawable ("tool-highlight.svg"))
            toolHighlight = new pipes::RefCountedDrawable (std::move (drawable));
    return toolHighlight != nullptr ? toolHighlight->getDrawable() : nullptr;
}

void RepositoryLookAndFeel::drawNodeDockButtonOverlay (juce::Graphics& g, int width, int height, bool highlighted)
{
    if (! highlighted)
        return;
    if (auto* highlight = getToolHighlight())
        highlight->drawWithin (g, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height),
                               juce::RectanglePlacement (128), 1.0f);
    g.fillRect (width - 1, 0, 1, height);
}

juce::int64 RepositoryLookAndFeel::ratingKey (int width, int height, juce::Colour active, int value, int maximum)
{
    return (juce::String ("Rating-") + juce::String (width) + "x" + juce::String (height) + "-" + active.toString() + "-"
            + juce::String (value) + "/" + juce::String (maximum)).hashCode64();
}

void RepositoryLookAndFeel::drawRatingDots (juce::Graphics& g, int width, int height, int, int value, int maximum)
{
    if (width <= 0 || height <= 0)
        return;
    const auto active = findColour (ids::ratingActiveForeground);
    const auto key = ratingKey (width, height, active, value, maximum);
    auto image = juce::ImageCache::getFromHashCode (key);
    if (image.isNull())
    {
        image = juce::Image (juce::Image::ARGB, width, height, true);
        juce::Graphics ig (image);
        const float c = (float) (int) (0.6f * (float) height);
        juce::Path filled, hollow;
        for (int j = 0; j < juce::jmax (value, maximum); ++j)
        {
            const auto star = starPath (((float) j + 0.5f) * c + 2.0f * (float) j, 0.5f * (float) height, c);
            (j < value ? filled : hollow).addPath (star);
        }
        ig.setColour (active);
        ig.strokePath (filled, juce::PathStrokeType (1.0f));
        ig.fillPath (filled);
        ig.setColour (active.darker (0.5f));
        ig.strokePath (hollow, juce::PathStrokeType (1.0f));
        juce::ImageCache::addImageToCache (image, key);
    }
    g.drawImageAt (image, 0, 0);
}

//==============================================================================
juce::Image RepositoryLookAndFeel::renderIconImage (bool)
{
    if (sharedIcon.isNull() || sharedIconSource != artworkIconData)
    {
        juce::Image icon (juce::Image::ARGB, iconSize, iconSize, true);
        if (auto drawable = createDrawableFromData (artworkIconData, artworkIconSize))
        {
            juce::Graphics g (icon);
            drawable->drawWithin (g, juce::Rectangle<float> (0.0f, 0.0f, (float) iconSize, (float) iconSize),
                                  juce::RectanglePlacement (36), 1.0f);
        }
        sharedIcon = icon;
        sharedIconSource = artworkIconData;
        releaseSharedImagesAtShutdown();
        juce::ImageCache::addImageToCache (sharedIcon, (juce::int64) (juce::pointer_sized_int) sharedIcon.getPixelData());
    }
    return sharedIcon;
}

juce::Image RepositoryLookAndFeel::getArtworkFrameImage (juce::Rectangle<int>& area)
{
    if (area.getWidth() < 1 || area.getHeight() < 1)
        area = { 0, 0, defaultFrameSize, defaultFrameSize };
    if (sharedFrame.isNull() || sharedFrame.getBounds() != area.withZeroOrigin())
    {
        juce::Image frame (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        if (auto drawable = createDrawableFromData (artworkFrameData, artworkFrameSize))
        {
            juce::Graphics g (frame);
            drawable->drawWithin (g, frame.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
        }
        sharedFrame = frame;
        releaseSharedImagesAtShutdown();
        juce::ImageCache::addImageToCache (sharedFrame, (juce::int64) (juce::pointer_sized_int) sharedFrame.getPixelData());
    }
    return sharedFrame;
}

juce::Image RepositoryLookAndFeel::getArtworkHighlightImage()
{
    int size = 0;
    const auto* data = findBrowserMedia ("artwork-highlight.png", size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

juce::int64 RepositoryLookAndFeel::placeholderKey (const juce::String& title, const juce::String& artist)
{
    return ("AlbumArtwork_" + title + "_" + artist).hashCode64();
}

juce::Image RepositoryLookAndFeel::getArtworkPlaceholderImage (const juce::String& title, const juce::String& artist)
{
    const auto key = placeholderKey (title, artist);
    auto image = juce::ImageCache::getFromHashCode (key);
    if (image.isValid())
        return image;
    image = juce::Image (juce::Image::ARGB, iconSize, iconSize, true);
    {
        juce::Graphics g (image);
        g.drawImageAt (renderIconImage (false), 0, 0);
        g.setFont (juce::Font (12.0f, juce::Font::bold));
        g.setColour (findColour (tracks::AlbumBrowserColourIds::title));
        g.drawFittedText (title, 2, 0, 96, 40, juce::Justification::centred, 2, 0.7f);
        g.setColour (findColour (tracks::AlbumBrowserColourIds::artist));
        g.drawFittedText (artist, 2, 60, 96, 40, juce::Justification::centred, 2, 0.7f);
    }
    juce::ImageCache::addImageToCache (image, key);
    return image;
}

juce::Image RepositoryLookAndFeel::createArtworkReflection (const juce::Image& source)
{
    if (source.isNull())
        return {};
    const int w = source.getWidth(), h = source.getHeight();
    juce::Image reflection (juce::Image::RGB, w, h, true);
    juce::Graphics g (reflection);
    g.drawImageTransformed (source, juce::AffineTransform::verticalFlip ((float) h));
    const auto stop = findColour (tracks::AlbumBrowserColourIds::gradientStop);
    g.setGradientFill (juce::ColourGradient (stop.withMultipliedAlpha (0.5f), 0.0f, 0.0f, stop, 0.0f,
                                             0.25f * (float) (h - 1), false));
    g.fillRect (0, 0, w, h);
    return reflection;
}

juce::Drawable* RepositoryLookAndFeel::getQualityIcon (int level)
{
    if (level < 1 || level > 7)
        return nullptr;
    auto& icon = qualityIcons[(size_t) level - 1];
    if (icon == nullptr)
        if (auto drawable = createBuiltInDrawable (("quality-" + juce::String (level) + ".svg").toRawUTF8()))
            icon = new pipes::RefCountedDrawable (std::move (drawable));
    return icon != nullptr ? icon->getDrawable() : nullptr;
}

std::unique_ptr<juce::Button> RepositoryLookAndFeel::createAddCriterionButton()
{
    return makeBarButton ("addCriterion", "criterion-add.svg", TRANS ("Add criterion"));
}

std::unique_ptr<juce::Button> RepositoryLookAndFeel::createClearCriteriaButton()
{
    return makeBarButton ("clearCriteria", "criteria-clear.svg", TRANS ("Clear criteria"));
}

std::unique_ptr<juce::Button> RepositoryLookAndFeel::createValidateButton()
{
    return makeBarButton ("validate", "criteria-validate.svg", {});
}

std::unique_ptr<juce::Button> RepositoryLookAndFeel::createRemoveCriterionButton()
{
    return makeBarButton ("removeCriterion", "criterion-remove.svg", TRANS ("Remove criterion"));
}

std::unique_ptr<juce::DrawableButton> RepositoryLookAndFeel::createAutoplayPlayButton()
{
    return makeDrawableButton ("Autoplay-Play", "autoplay-play.svg", true);
}

std::unique_ptr<juce::DrawableButton> RepositoryLookAndFeel::createAutoplayTargetButton()
{
    return makeDrawableButton ("Autoplay-Target", "autoplay-target.svg", true);
}

std::unique_ptr<juce::DrawableButton> RepositoryLookAndFeel::createAutoplayPreviousButton()
{
    return makeDrawableButton ("Autoplay-Prev", "autoplay-prev.svg", false);
}

std::unique_ptr<juce::DrawableButton> RepositoryLookAndFeel::createAutoplayNextButton()
{
    return makeDrawableButton ("Autoplay-Next", "autoplay-next.svg", false);
}

std::unique_ptr<juce::DrawableButton> RepositoryLookAndFeel::createAutoplayRepeatButton()
{
    return makeDrawableButton ("Autoplay-Repeat", "autoplay-repeat.svg", true);
}

std::unique_ptr<juce::DrawableButton> RepositoryLookAndFeel::createAutoplayShuffleButton()
{
    return makeDrawableButton ("Autoplay-Shuffle", "autoplay-shuffle.svg", false);
}

std::unique_ptr<juce::DrawableButton> RepositoryLookAndFeel::createAutoplaySyncButton()
{
    return makeDrawableButton ("Autoplay-Sync", "autoplay-sync.svg", true);
}

void RepositoryLookAndFeel::drawAutoplayControlBarBackground (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (32, 34, 36), 0.0f, 0.0f, juce::Colour (25, 27, 29), 0.0f,
                                             (float) bounds.getHeight(), false));
    g.fillAll();
    g.setColour (findColour (headerTopLineColourId));
    g.fillRect (0, bounds.getHeight() - 1, bounds.getWidth(), 1);
}
}
