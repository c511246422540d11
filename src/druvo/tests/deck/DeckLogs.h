#pragma once

// The deck tests' listeners (what a deck and its browser side tell, in
// order) and the short names the deck tests use.

#include <druvo/deck/druvo_GorviPlayer.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <tracks/tracks_TrackProperties.h>

#include <juce_core/juce_core.h>

#include <vector>

namespace druvo::test
{
/** Records every notification it hears, in order. */
struct DeckLog : PlayerListener
{
    explicit DeckLog (std::vector<juce::String>* shared = nullptr, juce::String tag = {}) : sharedLog (shared), name (std::move (tag)) {}

    void note (const juce::String& what)
    {
        log.add (what);
        if (sharedLog != nullptr)
            sharedLog->push_back (name + ":" + what);
    }

    void trackChanging (Player*) override { note ("trackChanging"); }
    void trackChanged (Player*) override { note ("trackChanged"); }
    void positionChanged (Player*, double ms) override { lastPosition = ms; note ("positionChanged"); }
    void directionChanged (Player*, bool forward) override { note ("directionChanged " + juce::String ((int) forward)); }
    void playbackStateChanged (Player*, int state, bool) override { note ("playbackStateChanged " + juce::String (state)); }
    void pitchChanged (Player*, double, double ratio, bool unity) override { lastRatio = ratio; lastUnity = unity; note ("pitchChanged"); }
    void pitchModeChanged (Player*, int mode) override { note ("pitchModeChanged " + juce::String (mode)); }
    void vinylModeChanged (Player*, int) override { note ("vinylModeChanged"); }
    void loopEngaged (Player*) override { note ("loopEngaged"); }
    void loopDisengaged (Player*) override { note ("loopDisengaged"); }
    void activeLoopChanged (Player*, LoopRange) override { note ("activeLoopChanged"); }
    void tempoChanged (Player*, double) override { note ("tempoChanged"); }
    void bendStateChanged (Player*, bool up, bool down) override { note ("bend " + juce::String ((int) up) + juce::String ((int) down)); }
    void pitchStepStateChanged (Player*, bool a, bool b, bool c) override
    {
        note ("pitchStep " + juce::String ((int) a) + juce::String ((int) b) + juce::String ((int) c));
    }
    void endOfTrackAlarmChanged (Player*, bool on) override { note ("alarm " + juce::String ((int) on)); }
    void loadingStateChanged (Player*, bool loading, bool loaded) override
    {
        note ("loadingStateChanged " + juce::String ((int) loading) + juce::String ((int) loaded));
    }
    void duplicateRequested (Player*) override { note ("duplicateRequested"); }
    void gainChanged (Player*, float g) override { lastGain = g; note ("gainChanged"); }

    int count (const juce::String& prefix) const
    {
        int n = 0;
        for (auto& s : log)
            n += s.startsWith (prefix) ? 1 : 0;
        return n;
    }

    std::vector<juce::String>* sharedLog;
    juce::String name;
    juce::StringArray log;
    double lastPosition = -1.0;
    double lastRatio = 0.0;
    bool lastUnity = false;
    float lastGain = 0.0f;
};

/** Hears the browser side of a deck. */
struct BrowserLog : gorvi::PlayerController
{
    explicit BrowserLog (const juce::String& n) : gorvi::PlayerController (n) {}
    void trackLoaded (gorvi::Player*, const gorvi::PlayerListener*, core::Ref<tracks::Track>) override { log.add ("trackLoaded"); }
    void trackUnloaded (gorvi::Player*, const gorvi::PlayerListener*, core::Ref<tracks::Track>) override { log.add ("trackUnloaded"); }
    void trackChanged (gorvi::Player*, const gorvi::PlayerListener*, core::Ref<tracks::Track>) override { log.add ("trackChanged"); }
    juce::StringArray log;
};
} // namespace druvo::test

namespace druvo
{
namespace
{
namespace p = tracks::property;
using P = PlayerAudioProcessor;
using test::BrowserLog;
using test::DeckLog;
} // namespace
} // namespace druvo
