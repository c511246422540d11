#pragma once

// A deck for the browser's tests: it holds what it is given, tells its
// listeners of the load and may be told to refuse being emptied; and the
// session's decks as the browser asks them, which note every load.

#include <druvo/deck/druvo_DeckAccess.h>
#include <druvo/deck/druvo_GorviPlayer.h>
#include <stuff/stuff_Uri.h>

#include <juce_core/juce_core.h>

namespace gorvi_test
{
class TestDeck final : public gorvi::Player
{
public:
    explicit TestDeck (int number) : gorvi::Player (number) {}
    bool loadTrack (const gorvi::PlayerController* requester, core::Ref<tracks::Track> t, bool) override
    {
        track = t;
        notifyTrackLoaded (requester, t);
        return true;
    }
    bool unloadTrack (const gorvi::PlayerController*) override
    {
        track = nullptr;
        return true;
    }
    void play() override {}
    bool isPlaying() const override { return false; }
    core::Ref<tracks::Track> getTrack() const override { return track; }
    void setPosition (const gorvi::PlayerController*, double) override {}
    double getPosition() const override { return 0.0; }
    void setValue (const gorvi::PlayerController*, double) override {}
    double getLengthMs() const override { return 0.0; }
    bool canLoad() const override { return true; }
    bool canUnload() const override { return emptiable; }

    core::Ref<tracks::Track> track;
    bool emptiable = true;
};

/** Notes each load as "<deck> <uri>", "forced" after the deck when forced,
    "audio only" or "video only" at the end when only one goes; every deck
    holding a track of any rows is busy while busy is set. */
class TestDecks final : public druvo::DeckAccess
{
public:
    bool loadSelection (const stuff::Uri& selection, int deckIndex, const druvo::DeckLoadOptions& options) override
    {
        loads.add (juce::String (deckIndex) + (options.force ? " forced " : " ") + selection.toString()
                   + (options.audio == options.video ? "" : options.audio ? " audio only" : " video only"));
        return true;
    }
    bool isLoadedInBusyDeck (stuff::Rows&) override { return busy; }

    juce::StringArray loads;
    bool busy = false;
};
} // namespace gorvi_test
