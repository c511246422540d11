// The look-and-feel's drawing of buttons, scroll bars, menus, combo boxes,
// tooltips, alert boxes, windows, tabs, tables, toolbars, file lists, lamps,
// meters and markers.

#include <druvo/widgets/druvo_BuiltInMedia.h>
#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_Palette.h>
#include <druvo/widgets/druvo_StatusColours.h>

namespace druvo
{
namespace
{
const juce::Colour& defaultColour (int index) { return Palette::getDefault()[index]; }

void drawFitted (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification j, int lines)
{
    g.drawFittedText (text, area, j, lines, 0.7f);
}

// The button-label rule shared by text buttons and program buttons without pictures.
void drawLabelText (juce::Graphics& g, juce::Button& button, const juce::String& text, juce::Font font)
{
    const int height = button.getHeight(), width = button.getWidth();
    const int yIndent = juce::jmin (4, juce::roundToInt (0.3 * height));
    const int corner = juce::jmin (width, height) / 2;
    const int fontTerm = juce::roundToInt (0.6 * font.getHeight());
    const int left = juce::jmin (fontTerm, 2 + (button.isConnectedOnLeft() ? corner / 4 : corner / 2));
    const int right = juce::jmin (fontTerm, 2 + (button.isConnectedOnRight() ? corner / 4 : corner / 2));
    juce::Rectangle<int> area;
    if (font.getStringWidthFloat (text) > (float) width)
    {
        font.setHeight ((float) fontTerm);
        area = { 0, yIndent, width, height - 2 * yIndent };
    }
    else
        area = { left, yIndent, width - left - right, height - 2 * yIndent };
    g.setFont (font);
    drawFitted (g, text, area, juce::Justification::centred, 2);
}
}

// Buttons ---------------------------------------------------------------------------

void DruvoLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                             bool over, bool down)
{
    drawButtonShape (g, button, colour, over, down);
}

void DruvoLookAndFeel::drawButtonShape (juce::Graphics& g, juce::Button& button, juce::Colour colour, bool over, bool down)
{
    const int w = button.getWidth(), h = button.getHeight();
    const float corner = (float) juce::jmin (juce::roundToInt (0.1 * h), juce::roundToInt (0.1 * w));
    juce::Path path;
    path.addRoundedRectangle (2.0f, 2.0f, (float) (w - 4), (float) (h - 4), corner);

    auto fill = colour;
    if (over && down)
        fill = fill.brighter (0.4f);
    else if (over)
        fill = fill.getBrightness() <= 0.5f ? fill.brighter (0.1f) : fill.darker (0.1f);

    g.setGradientFill (juce::ColourGradient (fill.brighter (0.2f), 0.0f, 0.0f, fill.darker (0.5f), 0.0f, (float) h, true));
    g.fillPath (path);

    auto* druvoButton = dynamic_cast<DruvoButton*> (&button);
    if (druvoButton != nullptr && druvoButton->isHighlighted())
        g.setColour (getColour (buttonHighlightColourId, &button));
    else
        g.setColour (getColour (buttonOutlineColourId, &button).contrasting (1.0f).withAlpha (over ? 0.6f : 0.4f));
    g.strokePath (path, juce::PathStrokeType (over ? 2.0f : 1.4f));
}

void DruvoLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                            .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    g.setColour (colour);
    drawLabelText (g, button, button.getButtonText(), getTextButtonFont (button, button.getHeight()));
}

void DruvoLookAndFeel::drawDruvoButton (juce::Graphics& g, DruvoButton& button, bool over)
{
    const bool down = button.isDown();
    auto face = button.getImage (button.getState(), over, down, button.isHighlighted());
    auto findInChain = [&button] (auto choose)
    {
        for (auto* c = button.getParentComponent(); c != nullptr; c = c->getParentComponent())
            if (auto* lf = dynamic_cast<DruvoLookAndFeel*> (&c->getLookAndFeel()))
                if (auto image = choose (*lf); image.isValid())
                    return image;
        return juce::Image();
    };
    const bool enabled = button.isEnabled();
    if (face.isNull())
        face = chooseButtonImage (button.getState(), over, down, button.isHighlighted(), enabled);
    if (face.isNull())
        face = findInChain ([&] (DruvoLookAndFeel& lf) { return lf.chooseButtonImage (button.getState(), over, down, button.isHighlighted(), enabled); });

    const int w = button.getWidth(), h = button.getHeight();
    if (face.isValid())
    {
        auto overlay = button.getCurrentOverlayImage();
        if (overlay.isNull())
            overlay = chooseButtonOverlay (button.getState(), over, down, button.isHighlighted(), enabled);
        if (overlay.isNull())
            overlay = findInChain ([&] (DruvoLookAndFeel& lf) { return lf.chooseButtonOverlay (button.getState(), over, down, button.isHighlighted(), enabled); });

        if (face.getWidth() < w)
        {
            auto& sliced = button.getSlicedBackground();
            sliced.setOverlayColour (juce::Colours::transparentBlack);
            sliced.setImage (face, face.getHeight() < h ? face.getHeight() / 2 : -1, face.getWidth() / 2);
            sliced.setSize (w, h);
            sliced.draw (g);
        }
        else
            g.drawImage (face, 0, 0, w, h, 0, 0, face.getWidth(), face.getHeight());

        if (overlay.isValid())
        {
            const auto at = button.getOverlayOffset();
            g.drawImageWithin (overlay, at.x, at.y, w, h, juce::RectanglePlacement::centred);
        }
        return;
    }

    button.setImageTransform ({});
    auto fill = getColour (buttonFaceColourId, &button);
    if (button.getNumStates() == 2 && button.getToggleState())
        fill = fill.overlaidWith (getColour (buttonOnColourId, &button));
    drawButtonShape (g, button, fill, over, down);

    auto text = getColour (buttonTextColourId, &button);
    if (button.isHighlighted() && ! button.getToggleState())
        text = getColour (buttonHighlightColourId, &button);
    g.setColour (text.withMultipliedAlpha (enabled ? 1.0f : 0.5f));
    if (button.isLabelDrawn())
        drawButtonLabel (g, button, button.getCurrentText(), text);
}

void DruvoLookAndFeel::drawButtonLabel (juce::Graphics& g, juce::Button& button, const juce::String& text, juce::Colour)
{
    drawLabelText (g, button, text, juce::Font (juce::jmin (0.6f * (float) button.getHeight(), 15.0f), juce::Font::plain));
}

void DruvoLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool over, bool down)
{
    const float tick = (float) juce::jmin (button.getHeight() - 4, 20);
    const bool hasText = button.getButtonText().isNotEmpty();
    float x = 1.0f, y = 1.0f;
    if (! hasText)
    {
        const auto clip = g.getClipBounds().toFloat();
        x = clip.getCentreX() - tick / 2.0f;
        y = clip.getCentreY() - tick / 2.0f;
    }
    drawTickBox (g, button, x, y, tick, tick, button.getToggleState(), button.isEnabled(), over, down);
    if (hasText)
    {
        g.setColour (button.findColour (juce::ToggleButton::textColourId));
        g.setFont (juce::Font (juce::jmin (15.0f, (float) button.getHeight() * 0.6f)));
        const int textX = (int) (x + 5.0f + tick), textY = (int) (y + 4.0f);
        drawFitted (g, button.getButtonText(), { textX, textY, button.getWidth() - textX - 2, button.getHeight() - 2 * textY },
                    juce::Justification::centredLeft, 10);
    }
}

void DruvoLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h, bool ticked,
                                    bool enabled, bool over, bool)
{
    const auto t = juce::AffineTransform::scale (w / 8.0f, h / 8.0f).translated (x, y);
    juce::Path box;
    box.addRoundedRectangle (0.0f, 2.0f, 6.0f, 6.0f, 1.0f);
    box.applyTransform (t);
    g.setColour (juce::Colours::white);
    g.fillPath (box);
    g.setColour (juce::Colours::black);
    g.strokePath (box, juce::PathStrokeType (1.0f));
    if (over)
    {
        g.setColour (juce::Colours::black.withAlpha (0.2f));
        g.strokePath (box, juce::PathStrokeType (3.0f));
    }
    if (ticked)
    {
        juce::Path mark;
        mark.startNewSubPath (1.5f, 4.5f);
        mark.lineTo (3.0f, 6.0f);
        mark.lineTo (4.5f, 2.8f);
        mark.applyTransform (t);
        g.setColour (enabled ? defaultColour (3) : juce::Colour (0xFF808080));
        g.strokePath (mark, juce::PathStrokeType (3.0f));
    }
}

juce::Button* DruvoLookAndFeel::createFilenameComponentBrowseButton (const juce::String& text)
{
    auto* button = new juce::TextButton (text);
    button->setTooltip ({});
    return button;
}

// Scroll bars ------------------------------------------------------------------------

void DruvoLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                      bool vertical, int thumbStart, int thumbSize, bool over, bool down)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));
    const auto thumbColour = bar.findColour (juce::ScrollBar::thumbColourId);
    const bool active = over || down;

    g.setColour (thumbColour.withAlpha (active ? 0.4f : 0.15f));
    if (vertical)
        g.fillRect (x + juce::roundToInt (0.35 * (width - 4)) + 2, y, juce::roundToInt (0.3 * (width - 4)) + 2, height);
    else
        g.fillRect (x, y + juce::roundToInt (0.35 * (height - 4)) + 2, width, juce::roundToInt (0.3 * (height - 4)) + 2);

    if (thumbSize <= 0)
        return;
    const auto thumb = vertical ? juce::Rectangle<int> (x + 3, thumbStart, width - 4, thumbSize)
                                : juce::Rectangle<int> (thumbStart, y + 3, thumbSize, height - 3);
    g.setColour (thumbColour.withAlpha (active ? 0.95f : 0.7f));
    g.fillRect (thumb);
    g.setColour (defaultColour (0).withAlpha (active ? 0.4f : 0.25f));
    g.drawRect (thumb, 1);

    if (thumbSize > 16)
    {
        const int thickness = vertical ? thumb.getWidth() : thumb.getHeight();
        const float from = 0.2f * (float) thickness, to = 0.8f * (float) thickness;
        const int middle = thumbStart + thumbSize / 2;
        for (int i = -1; i <= 1; ++i)
        {
            const float pos = (float) (middle + 4 * i);
            auto line = [&] (float p, juce::Colour c)
            {
                g.setColour (c);
                if (vertical)
                    g.drawLine ((float) thumb.getX() + from, p, (float) thumb.getX() + to, p);
                else
                    g.drawLine (p, (float) thumb.getY() + from, p, (float) thumb.getY() + to);
            };
            line (pos - 1.0f, juce::Colours::white.withAlpha (0.15f));
            line (pos, defaultColour (0).withAlpha (0.15f));
        }
    }
}

void DruvoLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar& bar, int width, int height, int direction,
                                            bool vertical, bool over, bool down)
{
    const float ax = vertical ? 2.0f : 0.0f, ay = vertical ? 0.0f : 2.0f;
    const float w = (float) (vertical ? width - 2 : width), h = (float) (vertical ? height : height - 2);
    juce::Path p;
    auto tri = [&] (float x1, float y1, float x2, float y2, float x3, float y3)
    { p.addTriangle (ax + x1 * w, ay + y1 * h, ax + x2 * w, ay + y2 * h, ax + x3 * w, ay + y3 * h); };
    switch (direction)
    {
        case 0: tri (0.5f, 0.2f, 0.1f, 0.7f, 0.9f, 0.7f); break;
        case 1: tri (0.8f, 0.5f, 0.3f, 0.1f, 0.3f, 0.9f); break;
        case 2: tri (0.5f, 0.8f, 0.1f, 0.3f, 0.9f, 0.3f); break;
        default: tri (0.2f, 0.5f, 0.7f, 0.1f, 0.7f, 0.9f); break;
    }
    if (down)
        g.setColour (juce::Colours::white);
    else if (over)
        g.setColour (juce::Colours::white.withAlpha (0.7f));
    else
        g.setColour (bar.findColour (juce::ScrollBar::thumbColourId).withAlpha (0.5f));
    g.fillPath (p);
    g.setColour (defaultColour (0).withAlpha (0.5f));
    g.strokePath (p, juce::PathStrokeType (0.5f));
}

// Menus and combo boxes -----------------------------------------------------------------

void DruvoLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto background = findColour (juce::PopupMenu::backgroundColourId);
    g.setGradientFill (juce::ColourGradient (background.brighter (0.1f), 0.0f, 0.0f, background, 0.0f, (float) height, false));
    g.fillAll();
    g.setColour (juce::Colour (0xFFDEDCEB));
    g.drawRect (0, 0, width, height, 1);
}

void DruvoLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int index, const juce::String& text,
                                        bool overItem, bool menuOpen, bool, juce::MenuBarComponent& bar)
{
    if (bar.isEnabled() && (menuOpen || overItem))
    {
        g.fillAll (bar.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.setColour (bar.findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else if (bar.isEnabled())
        g.setColour (juce::Colour (0xFFCCCCCC));
    else
        g.setColour (juce::Colour (0xFFCCCCCC).withMultipliedAlpha (0.5f));
    g.setFont (getMenuBarFont (bar, index, text));
    drawFitted (g, text, { 0, 0, width, height }, juce::Justification::centred, 1);
}

void DruvoLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool down, int bx, int by, int bw, int bh,
                                     juce::ComboBox& box)
{
    const int selected = box.getSelectedItemIndex();
    const auto image = chooseComboImage (selected, box.isMouseOver (true));
    if (image.isValid())
    {
        box.setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);
        g.drawImage (image, 0, 0, width, height, 0, 0, image.getWidth(), image.getHeight());
        return;
    }

    const juce::Rectangle<int> button (bx, by + 1, bw - 1, bh - 2);
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));
    box.setColour (juce::ComboBox::textColourId, findColour (juce::ComboBox::textColourId));
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    const auto buttonColour = box.findColour (juce::ComboBox::buttonColourId);
    const auto c1 = buttonColour.overlaidWith (juce::Colours::black.withAlpha (0.5f));
    const auto c2 = buttonColour.overlaidWith (juce::Colours::black.withAlpha (0.1f));
    g.setGradientFill (juce::ColourGradient (c2, (float) button.getX(), (float) button.getY(), c1, (float) button.getRight(),
                                             (float) button.getBottom(), true));
    g.fillRect (button);
    if (down)
    {
        g.setColour (defaultColour (1).withAlpha (buttonColour.getFloatAlpha() / 2.0f));
        g.drawRect (button, 1);
    }

    if (box.isEnabled())
    {
        const float w = (float) button.getWidth() / 2.0f, h = 0.2f * (float) button.getHeight();
        const float cx = (float) button.getCentreX(), cy = (float) button.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (cx - w / 2.0f, cy - h / 2.0f, cx + w / 2.0f, cy - h / 2.0f, cx, cy + h / 2.0f);
        g.setGradientFill (juce::ColourGradient (defaultColour (2), cx, cy - h / 2.0f, defaultColour (2).darker (0.5f), cx, cy + h / 2.0f, true));
        g.fillPath (arrow);
    }
}

void DruvoLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (chooseComboImage (0, false).isValid())
    {
        label.setSize (0, 0);
        label.setVisible (false);
        label.setEnabled (false);
        return;
    }
    skarn::FrameworkLookAndFeel::positionComboBoxText (box, label);
}

// Tooltips and alert boxes --------------------------------------------------------------

void DruvoLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    drawTooltipWithFont (g, text, width, height, juce::Font (12.0f, juce::Font::bold));
}

void DruvoLookAndFeel::drawTooltipWithFont (juce::Graphics& g, const juce::String& text, int width, int height,
                                            const juce::Font& font)
{
    g.setColour (juce::Colour (0xEB0B0B0B));
    g.fillRect (0, 0, width, height);
    g.setColour (getColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.append (text, font, getColour (juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    const float x = ((float) width - layout.getWidth()) / 2.0f, y = ((float) height - layout.getHeight()) / 2.0f;
    layout.draw (g, { x, y, layout.getWidth(), layout.getHeight() });
}

void DruvoLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                     juce::TextLayout& layout)
{
    const auto background = getColour (juce::AlertWindow::backgroundColourId, &alert);
    g.setGradientFill (juce::ColourGradient (background.brighter (0.1f), 0.0f, 0.0f, background, 0.0f, (float) alert.getHeight(), false));
    g.fillAll();

    // The window has laid its message out with its text colour; it is drawn
    // at the top of the text area.
    g.setColour (getColour (juce::AlertWindow::textColourId, &alert));
    layout.draw (g, textArea.toFloat().withHeight (juce::jmax ((float) textArea.getHeight(), layout.getHeight())));

    g.setColour (getColour (juce::AlertWindow::outlineColourId, &alert));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight(), 1);
}

// Windows, resizers, tabs, tables, toolbars --------------------------------------------------

void DruvoLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleX,
                                                   int titleW, const juce::Image* icon, bool titleOnLeft)
{
    const bool active = window.isActiveWindow();
    const juce::Colour base (0xFFD3D3D3);
    g.setGradientFill (juce::ColourGradient (base, 0.0f, 0.0f, base.contrasting (active ? 0.15f : 0.05f), 0.0f, (float) h, false));
    g.fillAll();

    const juce::Font font ((float) h * 0.65f, juce::Font::bold);
    g.setFont (font);
    int textW = font.getStringWidth (window.getName());
    int iconW = 0, iconH = 0;
    if (icon != nullptr && icon->isValid())
    {
        iconH = (int) font.getHeight();
        iconW = icon->getWidth() * iconH / juce::jmax (1, icon->getHeight()) + 4;
    }
    textW = juce::jmin (titleW, textW + iconW);
    int x = titleOnLeft ? titleX : juce::jmax (titleX, (w - textW) / 2);
    x = juce::jmin (x, titleX + titleW - textW);

    if (iconW > 0)
    {
        g.setOpacity (active ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, x, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        x += iconW;
        textW -= iconW;
    }
    g.setColour (base.contrasting (active ? 0.7f : 0.4f));
    g.drawText (window.getName(), x, 0, textW, h, juce::Justification::centredLeft, true);
}

void DruvoLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool vertical, bool over, bool dragging)
{
    const float t = 0.3f * (float) juce::jmin (w, h);
    juce::Colour edge1 (0xFF000000), edge2 (0xFF000000), from (0xFF3C3C3C), to (0xFF626262);
    if (over || dragging)
    {
        edge1 = edge1.brighter (0.4f);
        edge2 = edge2.brighter (0.4f);
        from = from.brighter (0.4f);
        to = to.brighter (0.4f);
    }
    if (vertical)
    {
        g.setGradientFill (juce::ColourGradient (from, (float) w, 0.0f, to, 0.0f, 0.0f, false));
        g.fillAll();
        g.setColour (edge1);
        g.fillRect (0, 0, 1, h);
        g.setColour (edge2);
        g.fillRect (w - 1, 0, 1, h);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (from, 0.0f, 0.0f, to, 0.0f, (float) h, false));
        g.fillAll();
        g.setColour (edge1);
        g.fillRect (0, 0, w, 1);
        g.setColour (edge2);
        g.fillRect (0, h - 1, w, 1);
    }
    auto dot = [&] (float cx, float cy)
    {
        g.setGradientFill (juce::ColourGradient (defaultColour (0).brighter (0.8f), cx, cy, defaultColour (0).darker (0.5f), cx + t, cy + t, true));
        g.fillEllipse (cx - t, cy - t, 2.0f * t, 2.0f * t);
    };
    if (vertical)
        for (int i = -1; i <= 1; ++i)
            dot ((float) w / 2.0f, (float) h / 2.0f + 10.0f * (float) i);
    else
        dot ((float) w / 2.0f, (float) h / 2.0f);
}

void DruvoLookAndFeel::fillTabButtonShape (juce::TabBarButton& button, juce::Graphics& g, const juce::Path& path, bool, bool)
{
    const auto colour = button.getTabBackgroundColour();
    const bool front = button.isFrontTab();
    const auto fill = front ? colour : colour.withMultipliedAlpha (0.9f);
    g.setGradientFill (juce::ColourGradient (fill.brighter (0.3f), 0.0f, 0.0f, fill, 0.0f, (float) button.getHeight(), false));
    g.fillPath (path);
    g.setColour (juce::Colours::black.withAlpha (button.isEnabled() ? 0.5f : 0.25f));
    g.strokePath (path, juce::PathStrokeType (front ? 1.0f : 0.5f));
}

void DruvoLookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool over, bool down)
{
    const auto area = button.getTextArea();
    const auto orientation = button.getTabbedButtonBar().getOrientation();
    const bool sideways = orientation == juce::TabbedButtonBar::TabsAtLeft || orientation == juce::TabbedButtonBar::TabsAtRight;
    const float length = (float) (sideways ? area.getHeight() : area.getWidth());
    const float depth = (float) (sideways ? area.getWidth() : area.getHeight());

    juce::Font font (depth * 0.6f);
    font.setUnderline (button.hasKeyboardFocus (false));
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, button.getButtonText().trim(), 0.0f, 0.0f, length, depth, juce::Justification::centred,
                          juce::jmax (1, (int) depth / 12));

    juce::AffineTransform t;
    if (orientation == juce::TabbedButtonBar::TabsAtLeft)
        t = t.rotated (-juce::MathConstants<float>::halfPi).translated ((float) area.getX(), (float) area.getBottom());
    else if (orientation == juce::TabbedButtonBar::TabsAtRight)
        t = t.rotated (juce::MathConstants<float>::halfPi).translated ((float) area.getRight(), (float) area.getY());
    else
        t = t.translated ((float) area.getX(), (float) area.getY());

    float alpha = 1.0f;
    if (! button.isEnabled())
        alpha = 0.3f;
    else if (! over && ! down)
        alpha = 0.8f;
    g.setColour (button.getTabBackgroundColour().contrasting().withMultipliedAlpha (alpha));
    glyphs.draw (g, t);
}

void DruvoLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF2A2A2A), 0.0f, 0.0f, juce::Colour (0xFF000000), 0.0f,
                                             (float) header.getHeight(), false));
    g.fillAll();
    g.setColour (juce::Colour (0xFF000000));
    for (int i = 0; i < header.getNumColumns (true); ++i)
    {
        const auto r = header.getColumnPosition (i);
        g.fillRect (r.getRight() - 1, 0, 1, header.getHeight() - 1);
    }
}

void DruvoLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& name, int,
                                              int width, int height, bool, bool, int flags)
{
    float rightOfText = (float) width - 4.0f;
    const juce::Colour colour (0xFFC6CED9);
    if ((flags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0)
    {
        const float w = 0.5f * (float) height;
        const float x = rightOfText - 1.25f * w;
        const float top = (flags & juce::TableHeaderComponent::sortedForwards) != 0 ? 0.35f * (float) height : 0.65f * (float) height;
        const float bottom = (float) height - top;
        juce::Path p;
        p.addTriangle (x, bottom, x + w / 2.0f, top, x + w, bottom);
        g.setColour (colour);
        g.fillPath (p);
        rightOfText = x;
    }
    g.setColour (colour);
    g.setFont (juce::Font (0.7f * (float) height, juce::Font::bold));
    drawFitted (g, name, { 4, 0, (int) rightOfText - 4, height }, juce::Justification::centredLeft, 1);
}

void DruvoLookAndFeel::paintToolbarButtonLabel (juce::Graphics& g, int x, int y, int width, int height, const juce::String& text,
                                                juce::ToolbarItemComponent& item)
{
    g.setColour (item.findColour (juce::Toolbar::labelTextColourId, true).withAlpha (item.isEnabled() ? 1.0f : 0.25f));
    const float fontHeight = juce::jmin (0.85f * (float) height, 12.0f);
    g.setFont (juce::Font (fontHeight));
    drawFitted (g, text, { x, y, width, height }, juce::Justification::centred, juce::jmax (1, (int) ((float) height / fontHeight)));
}

// File lists -----------------------------------------------------------------------------

namespace
{
// A drawable of a slot's picture, made on the first call and kept.
const juce::Drawable* iconOf (const skarn::ImageMap& images, int slot, std::unique_ptr<juce::Drawable>& icon)
{
    if (! images.contains (slot))
        return nullptr;
    if (icon == nullptr)
    {
        auto d = std::make_unique<juce::DrawableImage>();
        d->setImage (images.get (slot));
        icon = std::move (d);
    }
    return icon.get();
}
}

const juce::Drawable* DruvoLookAndFeel::getDefaultFolderImage()
{
    if (auto* icon = iconOf (images, folderIconSlot, folderIcon))
        return icon;
    return skarn::FrameworkLookAndFeel::getDefaultFolderImage();
}

const juce::Drawable* DruvoLookAndFeel::getDefaultDocumentFileImage()
{
    if (auto* icon = iconOf (images, documentIconSlot, documentIcon))
        return icon;
    return skarn::FrameworkLookAndFeel::getDefaultDocumentFileImage();
}

juce::Button* DruvoLookAndFeel::createFileBrowserGoUpButton()
{
    auto* button = skarn::FrameworkLookAndFeel::createFileBrowserGoUpButton();
    if (auto* drawable = dynamic_cast<juce::DrawableButton*> (button))
    {
        drawable->setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0xFF555555));
        drawable->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0xFF555555));
    }
    return button;
}

std::unique_ptr<juce::Button> DruvoLookAndFeel::createFileBrowserRefreshButton()
{
    const auto normal = BuiltInMedia::getImage ("refresh.png");
    const auto over = BuiltInMedia::getImage ("refresh_over.png");
    if (normal.isNull() || over.isNull())
        return skarn::FrameworkLookAndFeel::createFileBrowserRefreshButton();
    auto button = std::make_unique<juce::ImageButton> ("refreshButton");
    button->setImages (true, true, true, normal, 1.0f, {}, over, 1.0f, {}, {}, 1.0f, defaultColour (2).withAlpha (0.6f));
    return button;
}

void DruvoLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                                   juce::DirectoryContentsDisplayComponent* list,
                                                   juce::FilePreviewComponent* preview, juce::ComboBox* pathBox,
                                                   juce::TextEditor*, juce::Button* upButton, juce::Button* refreshButton)
{
    int w = browser.getWidth();
    const int h = browser.getHeight();
    if (preview != nullptr)
    {
        preview->setBounds (w - w / 3, 0, w / 3, h);
        w = w - w / 3 - 4;
    }
    if (upButton != nullptr)
        upButton->setBounds (0, 4, 40, 22);
    if (pathBox != nullptr)
        pathBox->setBounds (44, 4, w - 78, 22);
    if (refreshButton != nullptr)
        refreshButton->setBounds (w - 32, 4, 30, 22);
    if (auto* listComponent = dynamic_cast<juce::Component*> (list))
        listComponent->setBounds (0, 30, w, h - 30);
}

void DruvoLookAndFeel::drawFileListRow (juce::Graphics& g, int width, int height, const juce::String& name,
                                        const juce::Image* icon, const juce::String& sizeText, const juce::String& timeText,
                                        bool isDirectory, bool isSelected)
{
    if (isSelected)
    {
        g.fillAll (juce::Colour (0xFF696969));
        g.setColour (juce::Colour (0xFF000000));
    }
    else
        g.setColour (juce::Colour (0xFFF08730));
    const juce::Font font (0.7f * (float) height, juce::Font::plain);
    g.setFont (font);

    juce::Image picture = icon != nullptr ? *icon : images.get (isDirectory ? folderIconSlot : documentIconSlot);
    if (picture.isValid())
    {
        const juce::Rectangle<int> box (2, 2, 28, height - 4);
        const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        juce::Graphics::ScopedSaveState keep (g);
        g.drawImageWithin (picture, box.getX(), box.getY(), box.getWidth(), box.getHeight(), placement);
    }

    if (width <= 450 || isDirectory)
    {
        g.drawFittedText (name, 32, 0, width - 32, height, juce::Justification::centredLeft, 1);
        return;
    }
    const int x70 = juce::roundToInt (0.7 * width), x80 = juce::roundToInt (0.8 * width);
    g.drawFittedText (name, 32, 0, x70 - 32, height, juce::Justification::centredLeft, 1);
    g.setFont (juce::Font (font.getHeight() / 2.0f, juce::Font::plain));
    g.setColour (isSelected ? juce::Colour (0xFFD3D3D3) : juce::Colour (0xFF555555));
    g.drawFittedText (sizeText, x70, 0, x80 - x70 - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText (timeText, x80, 0, width - x80 - 8, height, juce::Justification::centredRight, 1);
}

// Lamps, meters and markers -----------------------------------------------------------------

void DruvoLookAndFeel::drawLed (juce::Graphics& g, juce::Component&, int x, int y, int width, int height, bool isOn)
{
    const float d = 0.7f * (float) width;
    drawGlassSphere (g, (float) x, (float) y + ((float) height - d) / 2.0f, d,
                     isOn ? juce::Colour (0xFF008000) : juce::Colours::red.darker (0.4f), 0.3f);
}

void DruvoLookAndFeel::renderLedImages (juce::Component& target, juce::Image& on, juce::Image& off, int width, int height, int margin)
{
    if (width < 1 || height < 1)
    {
        on = off = {};
        return;
    }
    auto make = [width, height] (juce::Image& image)
    {
        if (image.isNull() || image.getWidth() != width || image.getHeight() != height)
            image = juce::Image (juce::Image::ARGB, width, height, true);
        else
            image.clear (image.getBounds());
    };
    make (on);
    make (off);
    const auto onColour = colourOr (lampOnColourId, &target, getColour (buttonOnColourId, &target));
    const auto offColour = colourOr (lampOffColourId, &target, defaultColour (1));
    const float d = (float) (height - 2 * margin);
    if (d <= 0.0f)
        return;
    {
        juce::Graphics g (on);
        drawGlassSphere (g, (float) margin, (float) margin, d, onColour, 0.5f);
    }
    juce::Graphics g (off);
    drawGlassSphere (g, (float) margin, (float) margin, d, offColour, 0.5f);
}

namespace
{
void fillGaps (juce::Image& image, int step, int gap, juce::Colour colour)
{
    if (step <= 0 || gap <= 0)
        return;
    juce::Graphics g (image);
    g.setColour (colour);
    for (int y = step; y < image.getHeight(); y += step + gap)
        g.fillRect (0, y, image.getWidth(), gap);
}
}

void DruvoLookAndFeel::renderMeterImage (juce::Component& target, juce::Image& image, int width, int height, int step, int gap)
{
    if ((juce::int64) width * height < 1 || width < 1 || height < 1)
    {
        image = {};
        return;
    }
    if (image.isNull() || image.getWidth() != width || image.getHeight() != height)
        image = juce::Image (juce::Image::ARGB, width, height, true);
    const auto fallback = getColour (buttonOnColourId, &target);
    const auto top = colourOr (meterStartColourId, &target, fallback);
    const auto middle = colourOr (meterMiddleColourId, &target, colourOr (meterMiddleFallbackColourId, &target, fallback));
    const auto end = colourOr (meterEndColourId, &target, fallback);
    {
        juce::Graphics g (image);
        const int band = (int) (0.15f * (float) height);
        g.setGradientFill (juce::ColourGradient (middle, 0.0f, 5.0f, end, 0.0f, 0.9f * (float) height, false));
        g.fillRect (0, band, width, height - band);
        g.setColour (top);
        g.fillRect (0, 0, width, band);
    }
    fillGaps (image, step, gap, colourOr (meterGapColourId, &target, juce::Colours::black));
}

void DruvoLookAndFeel::renderMeterImages (juce::Component& target, juce::Image& lit, juce::Image& unlit, int width, int height,
                                          int step, int gap, bool reversed, bool vertical)
{
    if (width < 1 || height < 1)
    {
        lit = unlit = {};
        return;
    }
    for (auto* image : { &lit, &unlit })
        if (image->isNull() || image->getWidth() != width || image->getHeight() != height)
            *image = juce::Image (juce::Image::ARGB, width, height, true);

    const auto fallback = getColour (buttonOnColourId, &target);
    auto start = colourOr (meterStartColourId, &target, fallback);
    const auto middle = colourOr (meterMiddleColourId, &target, colourOr (meterMiddleFallbackColourId, &target, fallback));
    auto end = colourOr (meterEndColourId, &target, fallback);
    if (reversed)
        std::swap (start, end);
    {
        juce::Graphics g (lit);
        juce::ColourGradient gradient (start, 0.0f, 0.0f, end, vertical ? 0.0f : (float) width, vertical ? (float) height : 0.0f, false);
        gradient.addColour (0.25, middle);
        g.setGradientFill (gradient);
        g.fillAll();
    }
    {
        juce::Graphics g (unlit);
        g.fillAll (colourOr (meterUnlitColourId, &target, juce::Colours::black));
    }
    const auto gapColour = colourOr (meterGapColourId, &target, defaultColour (1));
    fillGaps (lit, step, gap, gapColour);
    fillGaps (unlit, step, gap, gapColour);
}

void DruvoLookAndFeel::drawAutoLabel (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    g.setColour (colour.withAlpha (0.3f));
    g.fillRect (area);
    g.setColour (juce::Colour (0xFFD3D3D3).withAlpha (0.8f));
    g.setFont (juce::Font (30.0f, juce::Font::plain));
    g.drawText ("AUTO", area, juce::Justification::centred, false);
}

void DruvoLookAndFeel::drawDropMarker (juce::Graphics& g, juce::Rectangle<int> area, int kind)
{
    {
        juce::Graphics::ScopedSaveState keep (g);
        g.setOpacity (0.5f);
        g.fillRect (area);
    }
    juce::Colour outline = juce::Colours::transparentBlack;
    if (kind == 1)
        outline = juce::Colour (240, 200, 48);
    else if (kind == 2)
        outline = juce::Colour (240, 70, 48);
    g.setColour (outline);
    g.drawRect (area, 1);

    if (kind != 1 && kind != 2)
        return;
    const auto inner = area.reduced (5);
    if (inner.isEmpty())
        return;
    const auto drawing = BuiltInMedia::getDrawing (kind == 1 ? "drop_target.svg" : "active_node.svg", inner.getWidth(), inner.getHeight());
    if (drawing.isValid())
    {
        g.setOpacity (1.0f);
        g.drawImageAt (drawing, inner.getX(), inner.getY());
        return;
    }
    // Without the drawing: a cross of the outline colour.
    g.setColour (outline);
    g.drawLine (inner.toFloat().getX(), inner.toFloat().getCentreY(), inner.toFloat().getRight(), inner.toFloat().getCentreY(), 2.0f);
    g.drawLine (inner.toFloat().getCentreX(), inner.toFloat().getY(), inner.toFloat().getCentreX(), inner.toFloat().getBottom(), 2.0f);
}

//==============================================================================
void DruvoLookAndFeel::drawAutoplayOverlay (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    g.setColour (colour.withAlpha (0.2f));
    g.fillRect (area);
    g.setColour (juce::Colour (0xffd3d3d3).withAlpha (0.8f));
    g.setFont (juce::Font (30.0f));
    g.drawText ("AUTO", area, juce::Justification::centred, false);
}

void DruvoLookAndFeel::drawDeckDropHighlight (juce::Graphics& g, juce::Rectangle<int> zone, juce::Rectangle<int> area, int deck)
{
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (0.5f);
        g.fillRect (zone);
    }
    g.setColour (statusColour ((juce::uint8) deck));
    g.drawRect (zone, 1);
    if (deck != 1 && deck != 2)
        return;
    const auto iconArea = area.reduced (5);
    const int side = juce::jmin (iconArea.getWidth(), iconArea.getHeight());
    if (side <= 0)
        return;
    const auto icon = BuiltInMedia::getDrawing ("drop_target.svg", side, side);
    if (icon.isValid())
        g.drawImageAt (icon, iconArea.getCentreX() - side / 2, iconArea.getCentreY() - side / 2);
}
}
