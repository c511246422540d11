#pragma once

// A deck for the browser's tests: it holds what it is given, tells its
// listeners of the load and may be told to refuse being emptied.

#include <druvo/deck/druvo_GorviPlayer.h>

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
} // namespace gorvi_test
