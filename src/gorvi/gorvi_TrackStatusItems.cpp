#include <gorvi/gorvi_TrackStatusItems.h>

#include <itracks/itracks_TrackStatusItems.h>
#include <tracks_db/tracks_db_TrackStatusIcons.h>
#include <tracks_db/tracks_db_TrackStatusItems.h>

#include <tracks/tracks_Track.h>
#include <tracks/tracks_TrackStatusFactory.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>

namespace gorvi
{
int statusParameterAsInt (float parameter) noexcept
{
    if (! std::isfinite (parameter) || parameter <= (float) std::numeric_limits<int>::min()
        || parameter >= (float) std::numeric_limits<int>::max())
        return 0;
    return (int) parameter;
}

juce::Path makeStatusTriangle (const juce::Rectangle<int>& area)
{
    const float w = (float) area.getWidth(), h = (float) area.getHeight();
    const float cx = (float) area.getX() + 0.5f * w, cy = (float) area.getY() + 0.5f * h;
    const float a = 0.7f * 0.5f * h, b = 0.65f * 0.5f * h;
    juce::Path triangle;
    triangle.addTriangle (cx - a, cy - b, cx + a, cy, cx - a, cy + b);
    return triangle;
}

void AutoMixingTrackStatusItem::paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style&) const
{
    const auto triangle = makeStatusTriangle (area);
    g.setColour (juce::Colour (0xFF555555));
    g.strokePath (triangle, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colour (0xFFFFA500));
    g.fillPath (triangle);
}

juce::Colour AutoPlayingTrackStatusItem::getDeckColour (int deckNumber) noexcept
{
    switch (deckNumber)
    {
        case 1: return juce::Colour ((juce::uint8) 240, (juce::uint8) 200, (juce::uint8) 48);
        case 2: return juce::Colour ((juce::uint8) 240, (juce::uint8) 70, (juce::uint8) 48);
        default: return juce::Colours::transparentBlack;
    }
}

void AutoPlayingTrackStatusItem::paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style&) const
{
    const int deck = (juce::uint8) statusParameterAsInt (getParameter());
    const auto triangle = makeStatusTriangle (area);
    g.setColour (juce::Colour (0xFF555555));
    g.strokePath (triangle, juce::PathStrokeType (1.0f));
    const auto fill = getDeckColour (deck);
    if (! fill.isTransparent())
    {
        g.setColour (fill);
        g.fillPath (triangle);
    }
}

const juce::Drawable* PlayingTrackStatusItem::getIcon() const
{
    auto* icons = druvo::TrackStatusIcons::getInstance();
    if (icons == nullptr)
        return nullptr;
    const int mask = statusParameterAsInt (getParameter());
    const int slot = mask == 3 ? druvo::TrackStatusIcons::playingThree
                               : ((mask & 0xFF) == 1 ? druvo::TrackStatusIcons::playingOne : druvo::TrackStatusIcons::playingOther);
    // The set keeps the icon for the rest of the run.
    auto icon = icons->getIcon (slot);
    return icon != nullptr ? icon->getDrawable() : nullptr;
}

bool PlayingTrackStatusItem::updateDeckMask (bool add, int deckNumber)
{
    const int current = statusParameterAsInt (getParameter());
    const int mask = add ? (current | deckNumber) : (current & ~deckNumber);
    setParameter ((float) mask);
    return mask != 0;
}

void PlayingDeckMarks::trackLoaded (tracks::Track& track, int deckNumber)
{
    const auto item = track.getStatus().getItem (PlayingTrackStatusItem::kind);
    if (auto* playing = dynamic_cast<PlayingTrackStatusItem*> (item.get()))
    {
        playing->updateDeckMask (true, deckNumber);
        track.setStatusItemParameter (PlayingTrackStatusItem::kind, playing->getParameter());
        return;
    }
    // None yet, or one these marks do not know: a new item with the deck's bit.
    track.addStatusItem (PlayingTrackStatusItem::kind, (float) deckNumber);
}

void PlayingDeckMarks::trackUnloaded (tracks::Track& track, int deckNumber)
{
    const auto item = track.getStatus().getItem (PlayingTrackStatusItem::kind);
    auto* playing = dynamic_cast<PlayingTrackStatusItem*> (item.get());
    if (playing != nullptr && playing->updateDeckMask (false, deckNumber))
        track.setStatusItemParameter (PlayingTrackStatusItem::kind, playing->getParameter());
    else if (item != nullptr)
        track.removeStatusItem (PlayingTrackStatusItem::kind);
}

const juce::Drawable* PlayedTrackStatusItem::getIcon() const
{
    auto* icons = druvo::TrackStatusIcons::getInstance();
    if (icons == nullptr)
        return nullptr;
    auto icon = icons->getPlayedIcon();
    return icon != nullptr ? icon->getDrawable() : nullptr;
}

bool registerTrackStatusItems (tracks::TrackStatusFactory& factory)
{
    tracks::TrackStatusItem* items[] = {
        new tracks_db::MissingTrackStatusItem(),
        new tracks_db::SandboxFailureStatusItem(),
        new tracks_db::TaskRunningTrackStatusItem(),
        new AutoMixingTrackStatusItem(),
        new AutoPlayingTrackStatusItem(),
        new PlayingTrackStatusItem(),
        new PlayedTrackStatusItem(),
        new itracks::PlayingTrackStatusItem(),
        new itracks::MissingTrackStatusItem(),
    };
    bool all = true;
    for (auto* item : items)
        all = factory.addItem (item) && all;     // the factory keeps or frees it
    return all;
}
}
