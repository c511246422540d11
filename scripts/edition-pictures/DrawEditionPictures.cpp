// Draws the edition's pictures into a folder (once, by a person; the
// results are committed under resources/edition and compiled into the
// program): the splash picture, 400 by 200, the About background, 400 by
// 400, whose middle band stays plain for the credits text, and in "about"
// the About box's link pictures: web site and forum, 116 by 116 each, and
// the update link, 49 by 100.
//     scripts/draw-edition-pictures [build folder]

#include <juce_gui_basics/juce_gui_basics.h>

#include "../common/SavePng.h"

#include <iostream>

namespace
{
using juce::Colour;
using juce::Graphics;

const Colour top (0xFF22262C), bottom (0xFF0C0E11), accent (0xFFF08730), lightGrey (0xFFD3D3D3);

// The background both pictures share: a dark gradient, a thin frame and a
// row of rising bars in the accent colour along the bottom edge.
void paintBackground (Graphics& g, juce::Rectangle<float> r)
{
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, r.getBottom(), false));
    g.fillRect (r);
    const int bars = 40;
    const float width = r.getWidth() / (float) bars;
    for (int i = 0; i < bars; ++i)
    {
        const float level = 0.25f + 0.75f * std::abs (std::sin ((float) i * 0.37f)) * (float) (i + 4) / (float) (bars + 4);
        const float height = level * 28.0f;
        g.setColour (accent.withAlpha (0.35f + 0.5f * level));
        g.fillRect (r.getX() + (float) i * width + 1.0f, r.getBottom() - 6.0f - height, width - 2.0f, height);
    }
    g.setColour (lightGrey.withAlpha (0.6f));
    g.drawRect (r, 1.0f);
}

void paintTitle (Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("DejaVu Sans", 34.0f, juce::Font::bold));
    g.drawText ("Tandro DJ Kv", area.removeFromTop (44.0f), juce::Justification::centred);
    g.setColour (accent);
    g.setFont (juce::Font ("DejaVu Sans", 14.0f, juce::Font::plain));
    g.drawText ("Quorvel", area.removeFromTop (20.0f), juce::Justification::centred);
}

// One picture 400 pixels wide: the background, the title below titleTop
// and, when asked, the darker band from y 130 to 310 that the About window's
// credits scroll over.
juce::Image drawPicture (int height, float titleTop, bool creditsBand)
{
    juce::Image image (juce::Image::ARGB, 400, height, true);
    Graphics g (image);
    const auto r = image.getBounds().toFloat();
    paintBackground (g, r);
    paintTitle (g, r.withTrimmedTop (titleTop));
    if (creditsBand)
    {
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRect (10.0f, 130.0f, 380.0f, 180.0f);
    }
    return image;
}
}

// A round badge for a picture link: a ring in the accent colour around a
// symbol the caller draws into the inner square.
template <class Symbol>
juce::Image drawBadge (Symbol symbol)
{
    juce::Image image (juce::Image::ARGB, 116, 116, true);
    Graphics g (image);
    const auto r = image.getBounds().toFloat().reduced (6.0f);
    g.setColour (bottom.withAlpha (0.85f));
    g.fillEllipse (r);
    g.setColour (accent);
    g.drawEllipse (r, 5.0f);
    symbol (g, r.reduced (26.0f));
    return image;
}

void drawGlobe (Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (lightGrey);
    g.drawEllipse (r, 4.0f);
    g.drawEllipse (r.reduced (r.getWidth() * 0.3f, 0.0f), 3.0f);
    g.drawLine (r.getX(), r.getCentreY(), r.getRight(), r.getCentreY(), 3.0f);
    g.drawLine (r.getCentreX(), r.getY(), r.getCentreX(), r.getBottom(), 3.0f);
}

void drawSpeechBubbles (Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (lightGrey);
    g.fillRoundedRectangle (r.getX(), r.getY(), r.getWidth() * 0.7f, r.getHeight() * 0.5f, 8.0f);
    g.setColour (accent);
    g.fillRoundedRectangle (r.getX() + r.getWidth() * 0.3f, r.getY() + r.getHeight() * 0.45f, r.getWidth() * 0.7f,
                            r.getHeight() * 0.45f, 8.0f);
}

// The update link: an arrow pointing down over a bar, on a dark tile.
juce::Image drawUpdateLink()
{
    juce::Image image (juce::Image::ARGB, 49, 100, true);
    Graphics g (image);
    g.setColour (bottom.withAlpha (0.9f));
    g.fillRoundedRectangle (image.getBounds().toFloat().reduced (1.0f), 6.0f);
    g.setColour (accent);
    g.drawRoundedRectangle (image.getBounds().toFloat().reduced (1.5f), 6.0f, 2.0f);
    juce::Path arrow;
    arrow.addArrow ({ 24.5f, 18.0f, 24.5f, 72.0f }, 9.0f, 26.0f, 20.0f);
    g.fillPath (arrow);
    g.setColour (lightGrey);
    g.fillRect (10.0f, 80.0f, 29.0f, 5.0f);
    return image;
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "resources/edition");
    target.createDirectory();
    savePng (target.getChildFile ("Splash.png"), drawPicture (200, 50.0f, false));
    savePng (target.getChildFile ("About.png"), drawPicture (400, 52.0f, true));
    const auto about = target.getChildFile ("about");
    about.createDirectory();
    savePng (about.getChildFile ("Website.png"), drawBadge (drawGlobe));
    savePng (about.getChildFile ("Forum.png"), drawBadge (drawSpeechBubbles));
    savePng (about.getChildFile ("Update.png"), drawUpdateLink());
    std::cout << "5 pictures in " << target.getFullPathName() << "\n";
    return 0;
}
