#pragma once

// The status items that tell where a track stands with the decks and with
// autoplay, and the registration of every status item of the program.

#include <druvo/deck/druvo_LoadedDeckMarks.h>
#include <tracks/tracks_TrackStatusItem.h>

#include <juce_graphics/juce_graphics.h>

namespace tracks { class TrackStatusFactory; }

namespace gorvi
{
/** A status parameter as an integer: a value that is not finite or does not
    fit an int counts as 0, any other is truncated. */
int statusParameterAsInt (float parameter) noexcept;

/** The right-pointing triangle of the autoplay items in a cell: half width
    0.35 h, half height 0.325 h, centred. */
juce::Path makeStatusTriangle (const juce::Rectangle<int>& area);

/** Kind 6: the track takes part in an autoplay crossfade (an orange triangle). */
class AutoMixingTrackStatusItem : public tracks::TrackStatusItem
{
public:
    static constexpr int32_t kind = 6;
    AutoMixingTrackStatusItem() noexcept : tracks::TrackStatusItem (kind) {}
    AutoMixingTrackStatusItem* clone() const override { return new AutoMixingTrackStatusItem (*this); }
    void paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const override;
    bool isCopiedWithStatus() const override { return false; }
};

/** Kind 7: autoplay plays the track, or will next, on the deck given by the
    parameter (1 or 2); the triangle takes the deck's colour. */
class AutoPlayingTrackStatusItem : public tracks::TrackStatusItem
{
public:
    static constexpr int32_t kind = 7;
    AutoPlayingTrackStatusItem() noexcept : tracks::TrackStatusItem (kind) {}
    AutoPlayingTrackStatusItem* clone() const override { return new AutoPlayingTrackStatusItem (*this); }
    void paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const override;
    bool isCopiedWithStatus() const override { return false; }

    /** The fill of a deck number: deck 1 and 2 have their colours, any other is transparent. */
    static juce::Colour getDeckColour (int deckNumber) noexcept;
};

/** Kind 8: the track is loaded in deck A (bit 1), deck B (bit 2) or both. */
class PlayingTrackStatusItem : public tracks::IconTrackStatusItem
{
public:
    static constexpr int32_t kind = 8;
    PlayingTrackStatusItem() noexcept : tracks::IconTrackStatusItem (kind) {}
    PlayingTrackStatusItem* clone() const override { return new PlayingTrackStatusItem (*this); }
    const juce::Drawable* getIcon() const override;

    /** Adds or removes a deck's bit and stores the mask as the parameter
        (which announces it). Removing clears the bit, so unloading a deck
        that is not in the mask leaves it as it was. True while a deck remains. */
    bool updateDeckMask (bool add, int deckNumber);
};

/** The decks' marks of the browser: a deck loading a track adds its bit to
    the track's playing item, unloading takes it back, and the item goes when
    no deck holds the track any more. Installed by the browser module. */
class PlayingDeckMarks : public druvo::LoadedDeckMarks
{
public:
    void trackLoaded (tracks::Track& track, int deckNumber) override;
    void trackUnloaded (tracks::Track& track, int deckNumber) override;
};

/** Kind 9: the track has been played. */
class PlayedTrackStatusItem : public tracks::IconTrackStatusItem
{
public:
    static constexpr int32_t kind = druvo::LoadedDeckMarks::playedStatusKind;
    PlayedTrackStatusItem() noexcept : tracks::IconTrackStatusItem (kind) {}
    PlayedTrackStatusItem* clone() const override { return new PlayedTrackStatusItem (*this); }
    const juce::Drawable* getIcon() const override;
};

/** Registers the program's nine status items in their order of importance:
    kinds 1, 2, 3, 6, 7, 8, 9, 5, 4. False when one was refused (a kind
    already registered). */
bool registerTrackStatusItems (tracks::TrackStatusFactory& factory);
}
