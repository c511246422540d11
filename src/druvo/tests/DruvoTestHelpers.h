#pragma once

// Pictures and a log capture shared by the look-and-feel tests.

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo::test
{
inline juce::Image solidImage (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

/** A filled circle on a transparent square. */
inline juce::Image discImage (int size, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    g.setColour (colour);
    g.fillEllipse (0.0f, 0.0f, (float) size, (float) size);
    return image;
}

/** A strip of frames side by side, frame i filled with grey level i. */
inline juce::Image stripImage (int frames, int frameW, int frameH, bool vertical)
{
    juce::Image image (juce::Image::ARGB, vertical ? frameW : frameW * frames, vertical ? frameH * frames : frameH, true);
    for (int i = 0; i < frames; ++i)
        image.clear (vertical ? juce::Rectangle<int> (0, i * frameH, frameW, frameH) : juce::Rectangle<int> (i * frameW, 0, frameW, frameH),
                     juce::Colour ((juce::uint8) i, (juce::uint8) i, (juce::uint8) i));
    return image;
}

/** Collects the lines written to the framework's log while alive. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;

private:
    juce::Logger* previous;
};

inline bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}
}
