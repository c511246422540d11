// Draws the built-in deck and mixer skin pictures into a folder (once, by a
// person; the results are committed under src/druvo/resources/media).
//     scripts/draw-skin-media [build folder]

#include <juce_gui_basics/juce_gui_basics.h>

#include "../common/SavePng.h"

#include <cmath>
#include <functional>
#include <iostream>

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Image;

juce::File target;
int written = 0;

const Colour yellow (0xFFF0C830), red (0xFFF04630), orange (0xFFF08730), lightGrey (0xFFCCCCCC),
    nearBlack (0xFF151515), darkGrey (0xFF444444), white (0xFFFFFFFF);

struct Tint { const char* name; Colour colour; };
const Tint tints[] = { { "yellow", yellow }, { "red", red }, { "grey", lightGrey } };

void save (const juce::String& name, const Image& image)
{
    savePng (target.getChildFile (name + ".png"), image);
    ++written;
}

Image draw (int w, int h, const std::function<void (Graphics&, juce::Rectangle<float>)>& paint)
{
    Image image (Image::ARGB, w, h, true);
    Graphics g (image);
    paint (g, image.getBounds().toFloat());
    return image;
}

void gradient (Graphics& g, juce::Rectangle<float> r, Colour top, Colour bottom)
{
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
}

// One family: plate, and per tint outline, outline pressed, fill, fill pressed, fill with a white edge.
void family (const juce::String& name, int w, int h, float corner = 2.0f)
{
    const Colour plateTop (0xFF3C3F44), plateBottom (0xFF24262A);
    auto plate = [&] (Graphics& g, juce::Rectangle<float> r, bool reversed)
    {
        gradient (g, r, reversed ? plateBottom : plateTop, reversed ? plateTop : plateBottom);
        g.fillRoundedRectangle (r.reduced (0.5f), corner);
    };
    save ("fam_" + name + "_plate", draw (w, h, [&] (Graphics& g, auto r) { plate (g, r, false); }));
    for (const auto& t : tints)
    {
        const auto c = t.colour;
        const auto prefix = "fam_" + name + "_" + t.name;
        for (bool reversed : { false, true })
            save (prefix + (reversed ? "_outline_down" : "_outline"), draw (w, h, [&] (Graphics& g, auto r) {
                plate (g, r, reversed);
                g.setColour (c);
                g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
            }));
        for (bool reversed : { false, true })
            save (prefix + (reversed ? "_fill_down" : "_fill"), draw (w, h, [&] (Graphics& g, auto r) {
                const auto top = c.brighter (0.25f), bottom = c.darker (0.25f);
                gradient (g, r, reversed ? bottom : top, reversed ? top : bottom);
                g.fillRoundedRectangle (r.reduced (0.5f), corner);
            }));
        save (prefix + "_fill_edge", draw (w, h, [&] (Graphics& g, auto r) {
            gradient (g, r, c.brighter (0.3f), c.darker (0.2f));
            g.fillRoundedRectangle (r.reduced (0.5f), corner);
            g.setColour (white);
            g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
        }));
    }
}

// An icon pair: light grey over the plate, near black over the fill.
void icon (const juce::String& name, int w, int h, const std::function<void (Graphics&, juce::Rectangle<float>)>& paint)
{
    for (const auto& [suffix, colour] : { std::pair<const char*, Colour> { "light", lightGrey }, { "dark", nearBlack } })
        save ("icon_" + name + "_" + suffix, draw (w, h, [&] (Graphics& g, auto r) {
            g.setColour (colour);
            paint (g, r);
        }));
}

void text (Graphics& g, juce::Rectangle<float> r, const juce::String& s, float height, bool bold = true)
{
    g.setFont (juce::Font ("Arial", height, bold ? juce::Font::bold : juce::Font::plain));
    g.drawFittedText (s, r.toNearestInt(), juce::Justification::centred, 1, 0.7f);
}

juce::Path triangle (float x1, float y1, float x2, float y2, float x3, float y3)
{
    juce::Path p;
    p.addTriangle (x1, y1, x2, y2, x3, y3);
    return p;
}

void arrowHead (juce::Path& p, juce::Point<float> tip, float angle, float size)
{
    const juce::Point<float> a = tip + juce::Point<float> (std::cos (angle + 2.6f), std::sin (angle + 2.6f)) * size;
    const juce::Point<float> b = tip + juce::Point<float> (std::cos (angle - 2.6f), std::sin (angle - 2.6f)) * size;
    p.addTriangle (tip, a, b);
}

void wordIcon (const juce::String& name, int w, int h, const juce::String& word, float height)
{
    icon (name, w, h, [&] (Graphics& g, auto r) { text (g, r, word, height); });
}

// 65 frames of 29 x 30, top to bottom; frame i stands for the angle i / 65 of a full turn.
void strip (const juce::String& name, const std::function<void (Graphics&, juce::Rectangle<float>, float)>& frame)
{
    Image image (Image::ARGB, 29, 1950, true);
    Graphics g (image);
    for (int i = 0; i < 65; ++i)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, i * 30, 29, 30);
        frame (g, juce::Rectangle<float> (0.0f, (float) i * 30.0f, 29.0f, 30.0f), (float) i / 65.0f);
    }
    save (name, image);
}

void knobBody (Graphics& g, juce::Rectangle<float> r)
{
    const auto disc = r.withSizeKeepingCentre (21.0f, 21.0f);
    g.setGradientFill (juce::ColourGradient (Colour (0xFF4A4D52), disc.getX(), disc.getY(), Colour (0xFF1E2023),
                                             disc.getRight(), disc.getBottom(), false));
    g.fillEllipse (disc);
    g.setColour (Colour (0xFF101112));
    g.drawEllipse (disc, 1.0f);
}

void arc (Graphics& g, juce::Rectangle<float> r, float from, float to, Colour c, float radius = 12.5f, float thickness = 2.0f)
{
    if (std::abs (to - from) < 1.0e-4f)
        return;
    juce::Path p;
    p.addCentredArc (r.getCentreX(), r.getCentreY(), radius, radius, 0.0f, juce::jmin (from, to), juce::jmax (from, to), true);
    g.setColour (c);
    g.strokePath (p, juce::PathStrokeType (thickness));
}

void pointer (Graphics& g, juce::Rectangle<float> r, float angle, Colour c)
{
    const auto centre = r.getCentre();
    const juce::Point<float> dir (std::sin (angle), -std::cos (angle));
    g.setColour (c);
    g.drawLine (juce::Line<float> (centre + dir * 3.5f, centre + dir * 9.5f), 2.0f);
}

void knobStrips (const juce::String& prefix, Colour c, bool fromCentre)
{
    const float full = juce::MathConstants<float>::twoPi * 64.0f / 65.0f;
    auto angleOf = [full] (float t) { return t * 65.0f / 64.0f * full - full / 2.0f; };
    auto arcFrame = [=] (Graphics& g, juce::Rectangle<float> r, float t) {
        knobBody (g, r);
        const float a = angleOf (t);
        arc (g, r, fromCentre ? 0.0f : -full / 2.0f, a, c);
    };
    strip (prefix + "_arc", arcFrame);
    strip (prefix + "_pointer", [=] (Graphics& g, juce::Rectangle<float> r, float t) { pointer (g, r, angleOf (t), c); });
    strip (prefix + "_highlight", [=] (Graphics& g, juce::Rectangle<float> r, float t) {
        arcFrame (g, r, t);
        g.setColour (c.withAlpha (0.8f));
        g.drawEllipse (r.withSizeKeepingCentre (22.0f, 22.0f), 1.0f);
        pointer (g, r, angleOf (t), c);
    });
}

void thumb (const juce::String& name, int w, int h, Colour border, bool horizontalGrip)
{
    save (name, draw (w, h, [&] (Graphics& g, auto r) {
        const auto body = r.reduced (1.0f);
        gradient (g, body, Colour (0xFF505358), Colour (0xFF1C1E21));
        g.fillRoundedRectangle (body, 3.0f);
        g.setColour (border);
        g.drawRoundedRectangle (body, 3.0f, border.isTransparent() ? 0.0f : 1.5f);
        g.setColour (lightGrey);
        if (horizontalGrip)
            g.fillRect (body.getX() + 4.0f, body.getCentreY() - 0.5f, body.getWidth() - 8.0f, 1.0f);
        else
            g.fillRect (body.getCentreX() - 0.5f, body.getY() + 4.0f, 1.0f, body.getHeight() - 8.0f);
    }));
}

void track (const juce::String& name, int w, int h, bool vertical)
{
    save (name, draw (w, h, [&] (Graphics& g, auto r) {
        g.setColour (Colour (0xFF1A1B1D));
        g.fillRoundedRectangle (r.reduced (1.0f), 3.0f);
        g.setColour (Colour (0xFF050505));
        if (vertical)
            g.fillRoundedRectangle (r.withSizeKeepingCentre (4.0f, r.getHeight() - 12.0f), 2.0f);
        else
            g.fillRoundedRectangle (r.withSizeKeepingCentre (r.getWidth() - 12.0f, 4.0f), 2.0f);
        g.setColour (darkGrey);
        for (int i = 0; i <= 10; ++i)
        {
            const float f = (float) i / 10.0f;
            if (vertical)
            {
                const float y = r.getY() + 8.0f + f * (r.getHeight() - 16.0f);
                g.drawLine (2.0f, y, r.getWidth() / 2.0f - 4.0f, y, i == 5 ? 1.5f : 1.0f);
            }
            else
            {
                const float x = r.getX() + 8.0f + f * (r.getWidth() - 16.0f);
                g.drawLine (x, 2.0f, x, r.getHeight() / 2.0f - 4.0f, i == 5 ? 1.5f : 1.0f);
            }
        }
    }));
}

// The deck cover's pictures: the disc that cuts a record out of the artwork
// (600 x 600), the record's grooves and centre laid over it (90 x 90), and
// the record stack shown while the control record browses (90 x 90: idle,
// arrow up, arrow down).
void deckCoverPictures()
{
    save ("deck_disc_mask", draw (600, 600, [] (Graphics& g, auto r) {
        g.setColour (juce::Colours::black); g.fillEllipse (r); }));
    save ("deck_record_badge", draw (90, 90, [] (Graphics& g, auto r) {
        const auto c = r.getCentre();
        g.setColour (Colour (0x40000000));
        for (float radius : { 43.0f, 38.0f, 33.0f, 28.0f, 23.0f })
            g.drawEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius, 0.8f);
        g.setColour (Colour (0xC0202020)); g.fillEllipse (c.x - 9.0f, c.y - 9.0f, 18.0f, 18.0f);
        g.setColour (Colour (0xFFB0B0B0)); g.drawEllipse (c.x - 9.0f, c.y - 9.0f, 18.0f, 18.0f, 1.0f);
        g.setColour (juce::Colours::black); g.fillEllipse (c.x - 2.0f, c.y - 2.0f, 4.0f, 4.0f); }));
    auto stack = [] (int arrow) {
        return draw (90, 90, [=] (Graphics& g, auto r) {
            for (int i = 0; i < 4; ++i)
            {
                const float y = 52.0f + 7.0f * (float) i;
                g.setColour (Colour (0xFF181818)); g.fillEllipse (8.0f, y - 9.0f, 74.0f, 18.0f);
                g.setColour (Colour (0xFF707070)); g.drawEllipse (8.0f, y - 9.0f, 74.0f, 18.0f, 1.2f);
            }
            if (arrow == 0)
                return;
            juce::Path p;
            const float tip = arrow > 0 ? 6.0f : 44.0f, base = arrow > 0 ? 26.0f : 24.0f;
            p.addTriangle (r.getCentreX(), tip, r.getCentreX() - 14.0f, base, r.getCentreX() + 14.0f, base);
            p.addRectangle (r.getCentreX() - 5.0f, arrow > 0 ? base : 6.0f, 10.0f, 18.0f);
            g.setColour (white); g.fillPath (p); });
    };
    save ("deck_browse_idle", stack (0));
    save ("deck_browse_up", stack (1));
    save ("deck_browse_down", stack (-1));
}

void drawAll()
{
    // Button families.
    family ("large", 47, 31, 3.0f);
    family ("square", 15, 15);
    family ("bend", 22, 14);
    family ("edge", 25, 14);
    family ("loop", 53, 14);
    family ("seek", 19, 31);
    family ("locator", 47, 14);

    for (const auto& t : tints)
    {
        const auto c = t.colour;
        const juce::String n (t.name);
        save ("led_" + n + "_off", draw (12, 12, [&] (Graphics& g, auto r) {
            g.setColour (Colour (0xFF2A2B2D)); g.fillEllipse (r.reduced (2.0f));
            g.setColour (Colour (0xFF0C0C0C)); g.drawEllipse (r.reduced (2.0f), 1.0f); }));
        save ("led_" + n + "_on", draw (12, 12, [&] (Graphics& g, auto r) {
            g.setColour (c.withAlpha (0.35f)); g.fillEllipse (r.reduced (1.0f));
            g.setColour (c); g.fillEllipse (r.reduced (2.5f));
            g.setColour (c.brighter (0.6f)); g.fillEllipse (r.reduced (4.5f)); }));
        save ("led_" + n + "_ring", draw (12, 12, [&] (Graphics& g, auto r) {
            g.setColour (Colour (0xFF2A2B2D)); g.fillEllipse (r.reduced (2.0f));
            g.setColour (c); g.drawEllipse (r.reduced (1.5f), 1.0f); }));
        save ("led_" + n + "_glow", draw (12, 12, [&] (Graphics& g, auto r) {
            g.setColour (c.withAlpha (0.6f)); g.fillEllipse (r);
            g.setColour (c); g.fillEllipse (r.reduced (2.0f));
            g.setColour (white.withAlpha (0.7f)); g.fillEllipse (r.reduced (4.5f)); }));
    }

    // The effect on/off bar (not deck-coloured).
    auto bar = [] (const juce::String& name, bool lit, float alpha) {
        save ("fxbar_" + name, draw (7, 26, [&] (Graphics& g, auto r) {
            if (lit) { g.setColour (white.withAlpha (alpha)); g.fillRoundedRectangle (r.reduced (1.0f), 2.0f); }
            else { g.setColour (Colour (0xFF24262A)); g.fillRoundedRectangle (r.reduced (1.0f), 2.0f);
                   g.setColour (lightGrey.withAlpha (alpha)); g.drawRoundedRectangle (r.reduced (1.0f), 2.0f, 1.0f); }
        }));
    };
    bar ("outline", false, 0.6f); bar ("outline_over", false, 1.0f); bar ("outline_down", false, 0.8f);
    bar ("white", true, 0.85f); bar ("white_over", true, 1.0f); bar ("white_down", true, 0.7f);

    // Icons of the large buttons (54 x 31).
    icon ("play", 54, 31, [] (Graphics& g, auto r) {
        const auto c = r.getCentre();
        g.fillPath (triangle (c.x - 6.0f, c.y - 7.0f, c.x - 6.0f, c.y + 7.0f, c.x + 7.0f, c.y));
        g.fillRect (c.x + 9.0f, c.y - 7.0f, 2.5f, 14.0f); g.fillRect (c.x + 13.5f, c.y - 7.0f, 2.5f, 14.0f); });
    wordIcon ("cue", 54, 31, "CUE", 14.0f);
    wordIcon ("sync", 54, 31, "SYNC", 13.0f);
    wordIcon ("auto", 54, 31, "AUTO", 13.0f);
    icon ("flexible", 54, 31, [] (Graphics& g, auto r) {
        const auto c = r.getCentre();
        g.drawEllipse (juce::Rectangle<float> (22.0f, 22.0f).withCentre (c), 1.5f);
        juce::Path p; p.startNewSubPath (c.x - 5.0f, c.y + 5.0f); p.lineTo (c.x - 5.0f, c.y - 1.0f); p.lineTo (c.x + 3.0f, c.y - 1.0f);
        g.strokePath (p, juce::PathStrokeType (1.5f)); juce::Path h; arrowHead (h, { c.x + 6.0f, c.y - 1.0f }, 0.0f, 4.0f); g.fillPath (h); });
    auto circling = [] (Graphics& g, juce::Rectangle<float> r) {
        const auto c = r.getCentre();
        for (float start : { 0.3f, 3.44f })
        {
            juce::Path p; p.addCentredArc (c.x, c.y, 8.0f, 8.0f, 0.0f, start, start + 2.4f, true);
            g.strokePath (p, juce::PathStrokeType (1.5f));
            const float end = start + 2.4f;
            juce::Path h; arrowHead (h, { c.x + 8.0f * std::sin (end), c.y - 8.0f * std::cos (end) }, end, 4.0f); g.fillPath (h);
        }
    };
    icon ("relative", 54, 31, circling);
    save ("icon_relative_warning", draw (54, 31, [&] (Graphics& g, auto r) {
        g.setColour (nearBlack); circling (g, r);
        g.setColour (Colour (0xFFFF2A00)); g.fillPath (triangle (40.0f, 12.0f, 35.0f, 21.0f, 45.0f, 21.0f));
        g.setColour (white); g.fillRect (39.5f, 14.5f, 1.0f, 4.0f); g.fillRect (39.5f, 19.0f, 1.0f, 1.0f); }));
    icon ("absolute", 54, 31, [] (Graphics& g, auto r) {
        const auto c = r.getCentre(); juce::Path p;
        for (int i = 0; i <= 60; ++i)
        {
            const float a = (float) i * 0.22f, rad = 1.0f + (float) i * 0.15f;
            const juce::Point<float> q (c.x + rad * std::cos (a), c.y + rad * std::sin (a));
            if (i == 0) p.startNewSubPath (q); else p.lineTo (q);
        }
        g.strokePath (p, juce::PathStrokeType (1.3f)); });
    wordIcon ("seeklabel", 54, 31, "SEEK", 11.0f);

    // Small square icons (15 x 15).
    wordIcon ("cd", 15, 15, "CD", 8.0f);
    wordIcon ("v", 15, 15, "V", 10.0f);
    auto plus = [] (Graphics& g, juce::Rectangle<float> r) { const auto c = r.getCentre();
        g.fillRect (c.x - 4.0f, c.y - 0.75f, 8.0f, 1.5f); g.fillRect (c.x - 0.75f, c.y - 4.0f, 1.5f, 8.0f); };
    auto minus = [] (Graphics& g, juce::Rectangle<float> r) { const auto c = r.getCentre(); g.fillRect (c.x - 4.0f, c.y - 0.75f, 8.0f, 1.5f); };
    icon ("plus", 15, 15, plus);
    icon ("minus", 15, 15, minus);
    icon ("zoomreset", 15, 15, [] (Graphics& g, auto r) { g.drawRect (r.reduced (4.0f), 1.0f); g.fillRect (r.reduced (6.5f)); });
    icon ("scrollmode", 15, 15, [] (Graphics& g, auto) {
        juce::Path p; arrowHead (p, { 2.0f, 7.5f }, juce::MathConstants<float>::pi, 4.0f); arrowHead (p, { 13.0f, 7.5f }, 0.0f, 4.0f);
        g.fillPath (p); g.fillRect (7.0f, 3.0f, 1.0f, 9.0f); g.fillRect (3.0f, 7.0f, 9.0f, 1.0f); });
    icon ("downbeat", 15, 15, [] (Graphics& g, auto) { g.fillRect (7.0f, 3.0f, 1.5f, 9.0f); g.fillPath (triangle (4.0f, 3.0f, 11.5f, 3.0f, 7.75f, 6.0f)); });
    icon ("shrink", 15, 15, [] (Graphics& g, auto) { g.fillRect (2.0f, 3.0f, 1.0f, 9.0f); g.fillRect (12.0f, 3.0f, 1.0f, 9.0f);
        juce::Path p; arrowHead (p, { 6.5f, 7.5f }, 0.0f, 3.0f); arrowHead (p, { 8.5f, 7.5f }, juce::MathConstants<float>::pi, 3.0f); g.fillPath (p); });
    icon ("expand", 15, 15, [] (Graphics& g, auto) { g.fillRect (7.0f, 3.0f, 1.0f, 9.0f);
        juce::Path p; arrowHead (p, { 2.5f, 7.5f }, juce::MathConstants<float>::pi, 3.0f); arrowHead (p, { 12.5f, 7.5f }, 0.0f, 3.0f); g.fillPath (p); });
    icon ("creategrid", 15, 15, [=] (Graphics& g, auto r) { plus (g, r.withTrimmedBottom (4.0f));
        for (float x = 2.0f; x < 13.0f; x += 3.0f) g.fillRect (x, 12.0f, 1.5f, 1.0f); });
    icon ("removegrid", 15, 15, [=] (Graphics& g, auto r) { minus (g, r.withTrimmedBottom (4.0f));
        for (float x = 2.0f; x < 13.0f; x += 3.0f) g.fillRect (x, 12.0f, 1.5f, 1.0f); });
    icon ("gridleft", 15, 15, [] (Graphics& g, auto) { for (float x : { 8.0f, 11.0f }) g.fillRect (x, 3.0f, 1.0f, 9.0f);
        juce::Path p; arrowHead (p, { 2.0f, 7.5f }, juce::MathConstants<float>::pi, 4.0f); g.fillPath (p); g.fillRect (3.0f, 7.0f, 4.0f, 1.0f); });
    icon ("gridright", 15, 15, [] (Graphics& g, auto) { for (float x : { 3.0f, 6.0f }) g.fillRect (x, 3.0f, 1.0f, 9.0f);
        juce::Path p; arrowHead (p, { 13.0f, 7.5f }, 0.0f, 4.0f); g.fillPath (p); g.fillRect (8.0f, 7.0f, 4.0f, 1.0f); });
    wordIcon ("double", 15, 15, "x2", 8.0f);
    wordIcon ("halve", 15, 15, "/2", 8.0f);
    icon ("dustbin", 15, 15, [] (Graphics& g, auto) { g.fillRect (4.0f, 3.0f, 7.0f, 1.0f); g.fillRect (6.0f, 2.0f, 3.0f, 1.0f);
        g.drawRect (5.0f, 5.0f, 5.0f, 7.0f, 1.0f); });
    icon ("waveform", 15, 15, [] (Graphics& g, auto) { const float h[] = { 2, 5, 8, 4, 9, 6, 3, 7, 4, 2 };
        for (int i = 0; i < 10; ++i) g.fillRect (2.5f + (float) i, 7.5f - h[i] / 2.0f, 0.8f, h[i]); });
    icon ("pencil", 15, 15, [] (Graphics& g, auto) { juce::Path p; p.startNewSubPath (3.0f, 12.0f); p.lineTo (11.0f, 4.0f);
        g.strokePath (p, juce::PathStrokeType (2.5f)); g.fillPath (triangle (2.0f, 13.0f, 2.5f, 10.5f, 4.5f, 12.5f)); });
    icon ("cross", 15, 15, [] (Graphics& g, auto) { g.drawLine (4.0f, 4.0f, 11.0f, 11.0f, 1.5f); g.drawLine (11.0f, 4.0f, 4.0f, 11.0f, 1.5f); });

    // Pitch mode words (47 x 14), bend arrows (22 x 14), loop icons.
    wordIcon ("speed", 47, 14, "SPEED", 9.0f);
    wordIcon ("mt", 47, 14, "MT", 9.0f);
    wordIcon ("hybrid", 47, 14, "HYBRID", 9.0f);
    icon ("up", 22, 14, [] (Graphics& g, auto) { g.fillPath (triangle (11.0f, 4.0f, 6.0f, 10.0f, 16.0f, 10.0f)); });
    icon ("down", 22, 14, [] (Graphics& g, auto) { g.fillPath (triangle (11.0f, 10.0f, 6.0f, 4.0f, 16.0f, 4.0f)); });
    icon ("loop", 53, 14, [] (Graphics& g, auto) {
        juce::Path p; p.addRoundedRectangle (18.0f, 3.5f, 17.0f, 7.0f, 3.5f); g.strokePath (p, juce::PathStrokeType (1.3f));
        juce::Path h; arrowHead (h, { 29.0f, 3.5f }, 0.0f, 3.0f); g.fillPath (h); });
    wordIcon ("in", 25, 14, "IN", 9.0f);
    wordIcon ("out", 25, 14, "OUT", 9.0f);

    // Seek family icons (19 x 31).
    auto doubleArrow = [] (Graphics& g, bool left) {
        const float d = left ? -1.0f : 1.0f;
        for (float off : { -3.0f, 3.0f })
            g.fillPath (triangle (9.5f + off + d * 3.0f, 15.5f, 9.5f + off - d * 3.0f, 11.0f, 9.5f + off - d * 3.0f, 20.0f));
    };
    icon ("seekback", 19, 31, [=] (Graphics& g, auto) { doubleArrow (g, true); });
    icon ("seekforward", 19, 31, [=] (Graphics& g, auto) { doubleArrow (g, false); });
    icon ("loopminus", 19, 31, minus);
    icon ("loopplus", 19, 31, plus);

    // Effect button words.
    wordIcon ("fx1", 28, 26, "FX1", 11.0f);
    wordIcon ("fx2", 30, 26, "FX2", 11.0f);

    // Sliders: pitch and fader tracks, thumbs, crossfader.
    track ("pitch_track", 31, 94, true);
    track ("fader_track", 21, 100, true);
    track ("crossfader_track", 107, 32, false);
    thumb ("thumb_plain", 43, 26, juce::Colours::transparentBlack, true);
    thumb ("thumb_yellow", 43, 26, yellow, true);
    thumb ("thumb_red", 43, 26, red, true);
    thumb ("crossfader_thumb", 26, 43, juce::Colours::transparentBlack, false);
    thumb ("crossfader_thumb_orange", 26, 43, orange, false);

    // Knob strips and caps.
    knobStrips ("knob_yellow", yellow, true);
    knobStrips ("knob_red", red, true);
    knobStrips ("knob_master", white, false);
    knobStrips ("knob_fx", lightGrey, false);
    for (const auto& [name, c] : { std::pair<const char*, Colour> { "yellow", yellow }, { "red", red }, { "orange", orange } })
        save (juce::String ("knob_cap_") + name, draw (30, 30, [&] (Graphics& g, auto r) {
            const auto disc = r.withSizeKeepingCentre (17.0f, 17.0f);
            g.setGradientFill (juce::ColourGradient (Colour (0xFF5A5D62), disc.getX(), disc.getY(), Colour (0xFF202225), disc.getRight(), disc.getBottom(), false));
            g.fillEllipse (disc); g.setColour (c.withAlpha (0.7f)); g.drawEllipse (disc, 1.0f); }));

    // Seek-length plates.
    save ("seek_plate", draw (54, 31, [] (Graphics& g, auto r) { gradient (g, r, Colour (0xFF3C3F44), Colour (0xFF24262A)); g.fillRoundedRectangle (r.reduced (0.5f), 3.0f); }));
    save ("seek_plate_red", draw (54, 31, [] (Graphics& g, auto r) { gradient (g, r, Colour (0xFF3C3F44), Colour (0xFF24262A)); g.fillRoundedRectangle (r.reduced (0.5f), 3.0f);
        g.setColour (red); g.drawRoundedRectangle (r.reduced (0.5f), 3.0f, 1.0f); }));

    // Time label, focus letters, drop-down arrow.
    save ("label_time", draw (17, 5, [] (Graphics& g, auto) {
        g.setColour (lightGrey);
        const char* rows[] = { "111.1.1...1.111", ".1..1.11.11.1..", ".1..1.1.1.1.11.", ".1..1.1...1.1..", ".1..1.1...1.111" };
        for (int y = 0; y < 5; ++y) for (int x = 0; rows[y][x] != 0; ++x) if (rows[y][x] == '1') g.fillRect (x + 1, y, 1, 1); }));
    for (const auto& [letter, c] : { std::pair<const char*, Colour> { "A", yellow }, { "B", red } })
        for (bool bright : { false, true })
            save (juce::String ("focus_") + letter + (bright ? "_bright" : "_dim"), draw (16, 17, [&] (Graphics& g, auto r) {
                g.setColour (bright ? c : c.withAlpha (0.3f)); text (g, r, letter, 15.0f); }));
    save ("dropdown_arrow", draw (8, 4, [] (Graphics& g, auto) { g.setColour (lightGrey); g.fillPath (triangle (0.0f, 0.0f, 8.0f, 0.0f, 4.0f, 4.0f)); }));

    // Meters.
    save ("meter_channel", draw (23, 100, [] (Graphics& g, auto r) { g.setColour (Colour (0xFF101112)); g.fillRoundedRectangle (r, 2.0f);
        g.setColour (Colour (0xFF050505)); g.fillRect (2, 2, 3, 96); g.fillRect (18, 2, 3, 96); }));
    save ("meter_master", draw (114, 16, [] (Graphics& g, auto r) { g.setColour (Colour (0xFF101112)); g.fillRoundedRectangle (r, 2.0f);
        g.setColour (Colour (0xFF050505)); g.fillRect (2, 2, 110, 2); g.fillRect (2, 11, 110, 2); }));

    // Mixer input mode (35 x 20), tabs, assign letters, cue headphones.
    save ("input_plate", draw (35, 20, [] (Graphics& g, auto r) { gradient (g, r, Colour (0xFF3C3F44), Colour (0xFF24262A)); g.fillRoundedRectangle (r.reduced (0.5f), 2.0f); }));
    for (const auto& t : tints)
        for (bool down : { false, true })
            save (juce::String ("input_") + t.name + (down ? "_outline_down" : "_outline"), draw (35, 20, [&] (Graphics& g, auto r) {
                gradient (g, r, down ? Colour (0xFF24262A) : Colour (0xFF3C3F44), down ? Colour (0xFF3C3F44) : Colour (0xFF24262A));
                g.fillRoundedRectangle (r.reduced (0.5f), 2.0f); g.setColour (t.colour); g.drawRoundedRectangle (r.reduced (0.5f), 2.0f, 1.0f); }));
    for (int ch = 0; ch < 4; ++ch)
    {
        const juce::String l = juce::String::charToString ((juce::juce_wchar) ('A' + ch));
        const Colour c = (ch % 2 == 0) ? yellow : red;
        for (const auto& [word, key] : { std::pair<const char*, const char*> { "PLAYER", "player" }, { "LINE IN", "linein" } })
            for (bool coloured : { false, true })
                save ("input_" + l + "_" + key + (coloured ? "_coloured" : "_light"), draw (35, 20, [&] (Graphics& g, auto r) {
                    g.setColour (coloured ? c : lightGrey);
                    text (g, r.withHeight (10.0f), l, 9.0f); text (g, r.withTrimmedTop (9.0f), word, 7.5f); }));
        for (bool dark : { false, true })
            save ("assign_" + l + (dark ? "_dark" : "_light"), draw (19, 14, [&] (Graphics& g, auto r) {
                g.setColour (dark ? nearBlack : lightGrey); text (g, r, l, 10.0f); }));
    }
    auto tab = [] (const juce::String& name, int w, bool cutRight, const juce::String& word) {
        auto shape = [=] (juce::Rectangle<float> r) { juce::Path p; const float cut = 7.0f;
            if (cutRight) { p.startNewSubPath (r.getX(), r.getY()); p.lineTo (r.getRight() - cut, r.getY()); p.lineTo (r.getRight(), r.getBottom()); p.lineTo (r.getX(), r.getBottom()); }
            else { p.startNewSubPath (r.getX() + cut, r.getY()); p.lineTo (r.getRight(), r.getY()); p.lineTo (r.getRight(), r.getBottom()); p.lineTo (r.getX(), r.getBottom()); }
            p.closeSubPath(); return p; };
        struct Look { const char* key; Colour top, bottom, border; bool hasBorder; };
        const Look looks[] = { { "dark", Colour (0xFF3C3F44), Colour (0xFF24262A), {}, false },
                               { "dark_border", Colour (0xFF3C3F44), Colour (0xFF24262A), lightGrey, true },
                               { "dark_down", Colour (0xFF24262A), Colour (0xFF3C3F44), {}, false },
                               { "light", lightGrey.brighter (0.1f), lightGrey.darker (0.15f), {}, false },
                               { "light_edge", lightGrey.brighter (0.1f), lightGrey.darker (0.15f), white, true },
                               { "light_border", lightGrey.darker (0.15f), lightGrey.brighter (0.1f), Colour (0xFF202020), true } };
        for (const auto& look : looks)
            save ("tab_" + name + "_" + look.key, draw (w, 15, [&] (Graphics& g, auto r) {
                const auto p = shape (r.reduced (0.5f)); gradient (g, r, look.top, look.bottom); g.fillPath (p);
                if (look.hasBorder) { g.setColour (look.border); g.strokePath (p, juce::PathStrokeType (1.0f)); } }));
        for (bool dark : { false, true })
            save ("tab_" + name + (dark ? "_word_dark" : "_word_light"), draw (w, 15, [&] (Graphics& g, auto r) {
                g.setColour (dark ? nearBlack : lightGrey); text (g, r, word, 9.0f); }));
    };
    tab ("snap", 76, true, "SNAP");
    tab ("quantize", 77, false, "QUANTIZE");
    auto headphones = [] (Graphics& g, juce::Rectangle<float> r, Colour c) {
        g.setColour (c); const auto ctr = r.getCentre();
        juce::Path band; band.addCentredArc (ctr.x, ctr.y + 2.0f, 5.0f, 5.0f, 0.0f, -1.9f, 1.9f, true);
        g.strokePath (band, juce::PathStrokeType (1.3f));
        g.fillRoundedRectangle (ctr.x - 6.5f, ctr.y + 1.0f, 3.0f, 5.0f, 1.0f); g.fillRoundedRectangle (ctr.x + 3.5f, ctr.y + 1.0f, 3.0f, 5.0f, 1.0f); };
    for (const auto& t : tints)
    {
        const auto c = t.colour; const juce::String n (t.name);
        auto plateWith = [&] (bool coloured, bool down, bool ring, Colour border, Colour phones) {
            return draw (26, 14, [=] (Graphics& g, auto r) {
                const Colour top = coloured ? c.brighter (0.2f) : Colour (0xFF3C3F44), bottom = coloured ? c.darker (0.25f) : Colour (0xFF24262A);
                gradient (g, r, down ? bottom : top, down ? top : bottom); g.fillRoundedRectangle (r.reduced (0.5f), 2.0f);
                if (ring) { g.setColour (border); g.drawRoundedRectangle (r.reduced (0.5f), 2.0f, 1.0f); }
                headphones (g, r, phones); });
        };
        save ("cue_" + n + "_off", plateWith (false, false, false, {}, lightGrey));
        save ("cue_" + n + "_on", plateWith (true, false, false, {}, nearBlack));
        save ("cue_" + n + "_off_over", plateWith (false, false, true, c, c));
        save ("cue_" + n + "_on_over", plateWith (true, false, true, nearBlack, nearBlack));
        save ("cue_" + n + "_off_down", plateWith (false, true, false, {}, lightGrey));
        save ("cue_" + n + "_on_down", plateWith (true, true, false, {}, nearBlack));
    }

    // The control decks' player buttons (25 x 14): off and disabled shared,
    // on in the player's colour, each with its letter.
    auto deckButton = [] (const juce::String& letter, bool on, bool over, bool disabled, Colour c) {
        return draw (25, 14, [=] (Graphics& g, auto r) {
            const Colour top = on ? c.brighter (0.2f) : Colour (0xFF3C3F44), bottom = on ? c.darker (0.25f) : Colour (0xFF24262A);
            gradient (g, r, top, bottom); g.fillRoundedRectangle (r.reduced (0.5f), 2.0f);
            if (over) { g.setColour (on ? nearBlack : c); g.drawRoundedRectangle (r.reduced (0.5f), 2.0f, 1.0f); }
            g.setColour (disabled ? darkGrey : on ? nearBlack : lightGrey);
            text (g, r, letter, 10.0f); });
    };
    save ("deckctl_off", deckButton ("", false, false, false, lightGrey));
    save ("deckctl_off_over", deckButton ("", false, true, false, lightGrey));
    save ("deckctl_disabled", deckButton ("", false, false, true, lightGrey));
    save ("deckctl_a_on", deckButton ("A", true, false, false, yellow));
    save ("deckctl_a_on_over", deckButton ("A", true, true, false, yellow));
    save ("deckctl_b_on", deckButton ("B", true, false, false, red));
    save ("deckctl_b_on_over", deckButton ("B", true, true, false, red));

    // The sound card's input badges (39 x 15): the word on the mode's colour.
    auto badge = [] (const juce::String& word, Colour c) {
        return draw (39, 15, [=] (Graphics& g, auto r) {
            gradient (g, r, c.brighter (0.15f), c.darker (0.2f)); g.fillRoundedRectangle (r.reduced (1.0f), 2.0f);
            g.setColour (white); text (g, r, word, 9.0f); });
    };
    save ("u46_phono", badge ("PHONO", Colour (0xFF2EA043)));
    save ("u46_line", badge ("LINE", Colour (0xFF2F6FD0)));
    save ("u46_mic", badge ("MIC", Colour (0xFFD03030)));
    save ("u46_mic_alt", badge ("MIC", orange));
    save ("u46_hiz", badge ("Hi-Z", orange));

    // The turntable speed (40 x 20): "33" and "45", the chosen one lit.
    auto speeds = [] (bool fortyFive) {
        return draw (40, 20, [=] (Graphics& g, auto r) {
            gradient (g, r, Colour (0xFF3C3F44), Colour (0xFF24262A)); g.fillRoundedRectangle (r.reduced (0.5f), 2.0f);
            auto left = r.withWidth (r.getWidth() / 2), right = left.withX (r.getCentreX());
            g.setColour (fortyFive ? darkGrey : orange); text (g, left, "33", 10.0f);
            g.setColour (fortyFive ? orange : darkGrey); text (g, right, "45", 10.0f); });
    };
    save ("rpm_33", speeds (false));
    save ("rpm_45", speeds (true));

    deckCoverPictures();
}
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    target = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "src/druvo/resources/media");
    target.createDirectory();
    drawAll();
    std::cout << written << " pictures in " << target.getFullPathName() << "\n";
    return 0;
}
