#pragma once

// The status items of tracks that come from an iTunes library.

#include <tracks/tracks_TrackStatusItem.h>

namespace itracks
{
/** Kind 5: the track plays. A filled triangle pointing right, 0.7 of the
    cell's height wide and 0.65 high, centred, in the text editor's text
    colour (its highlighted-text colour on a selected row). */
class PlayingTrackStatusItem : public tracks::TrackStatusItem
{
public:
    static constexpr int32_t kind = 5;

    PlayingTrackStatusItem() noexcept : tracks::TrackStatusItem (kind) {}
    PlayingTrackStatusItem* clone() const override { return new PlayingTrackStatusItem (*this); }

    void paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const override;
};

/** Kind 4: the track is missing. It has no icon, so it draws nothing. */
class MissingTrackStatusItem : public tracks::IconTrackStatusItem
{
public:
    static constexpr int32_t kind = 4;

    MissingTrackStatusItem() noexcept : tracks::IconTrackStatusItem (kind) {}
    MissingTrackStatusItem* clone() const override { return new MissingTrackStatusItem (*this); }

    const juce::Drawable* getIcon() const override { return nullptr; }
};
}
