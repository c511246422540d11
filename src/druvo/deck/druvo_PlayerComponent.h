#pragma once

// What a deck shows to external control devices: its positions, loop, locators,
// track texts and peaks. The decks answer it; the deck of each call is given by
// its index byte (254 the active deck, else 1 for deck A, 2 for deck B ...).

#include <juce_core/juce_core.h>

namespace druvo
{
class PlayerComponent
{
public:
    virtual ~PlayerComponent() = default;

    /** The elapsed position in seconds. */
    virtual double outputTimeSeconds (juce::uint8 deck) = 0;
    /** The cue position in seconds; negative without a cue point. */
    virtual double outputTimeSeconds2 (juce::uint8 deck) = 0;
    /** The slip position in seconds. */
    virtual double outputTimeSeconds3 (juce::uint8 deck) = 0;
    /** The track length in seconds. */
    virtual double outputLengthSeconds (juce::uint8 deck) = 0;
    /** The position of locator n (0 to 7) in seconds. */
    virtual double outputLocator (juce::uint8 deck, int n) = 0;
    /** The loop start and end in seconds; zeros without a loop. */
    virtual void outputLoopValue (juce::uint8 deck, double& start, double& end) = 0;
    /** The loaded track's name, artist and album; empty without a track. */
    virtual juce::String outputTrackText (juce::uint8 deck) = 0;
    virtual juce::String outputTrackText2 (juce::uint8 deck) = 0;
    virtual juce::String outputTrackText3 (juce::uint8 deck) = 0;
    virtual juce::String outputTrackGenre (juce::uint8 deck) = 0;
    virtual double outputTrackTempo (juce::uint8 deck) = 0;
    /** Fills n bytes with the track's waveform overview (its largest byte
        255); n stays as asked, or becomes 0 (the bytes untouched) without a
        track or without stored peaks. */
    virtual void outputPeaks (juce::uint8 deck, juce::uint8* bytes, int& n) = 0;

    /** The decks' readers that external control devices use (none: they
        read nothing); the session sets its decks' answers. Message thread. */
    static PlayerComponent* getOutputs() noexcept;
    static void setOutputs (PlayerComponent* outputs) noexcept;
};
} // namespace druvo
