#pragma once

// The eight default colours every coloured widget and look-and-feel starts
// from, and the nine marker colours of flag buttons and cue markers.

#include <juce_graphics/juce_graphics.h>

namespace druvo
{
struct Palette
{
    static constexpr int size = 8;

    /** Fills the eight entries with the defaults, in index order. */
    static void build (Palette& palette);

    Palette() { build (*this); }

    juce::Colour& operator[] (int index) noexcept { return colours[index]; }
    const juce::Colour& operator[] (int index) const noexcept { return colours[index]; }

    /** Entries 0, 1, 2, 3, 4, 5 and 7 of the shared default palette. */
    static const juce::Colour& nearBlack();
    static const juce::Colour& darkGrey();
    static const juce::Colour& lightGrey();
    static const juce::Colour& orange();
    static const juce::Colour& yellow();
    static const juce::Colour& redOrange();
    static const juce::Colour& red();

    /** The shared default palette, built on first use. */
    static const Palette& getDefault();

    juce::Colour colours[size];
};

/** Marker colour 0 to 8; opaque black for any other index. */
juce::Colour getPaletteColour (int index) noexcept;
}
