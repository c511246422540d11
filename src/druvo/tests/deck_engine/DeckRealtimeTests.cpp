// Two decks on a 48 kHz device playing files of other rates with key lock on,
// the pitch swept over its range and bent: every block under the real-time
// guard (no allocation, no waiting lock, no file access).

#include "PlayerTestSupport.h"

#include <druvo/base/druvo_MacFriendlyAsyncUpdater.h>

using P = druvo::PlayerAudioProcessor;
using druvo::test::RampReader;

namespace
{
constexpr double deviceRate = 48000.0;
constexpr int deviceBlock = 512;

/** A ramp file of the given rate, decoded into memory. */
druvo::MediaSource* rampTrack (double fileRate, double seconds)
{
    auto* reader = new druvo::ExtendedCachedAudioFormatReader (new RampReader ((juce::int64) (fileRate * seconds), fileRate));
    auto* source = new druvo::MediaSource (reader, nullptr);
    source->setBpm (120.0f);
    tandro::test::waitUntil ([source] { return source->getLoadedRange().length >= 1.0; }, 20000);
    return source;
}
} // namespace

TEST (DeckRealtime, TwoDecksAtOtherFileRatesWithKeyLockSweptAndBent)
{
    druvo::test::ScopedEngine engine;
    lunet::Library::initialise();
    const double fileRates[] = { 44100.0, 96000.0 };
    P decks[2];
    juce::AudioBuffer<float> block (2, deviceBlock);
    juce::MidiBuffer midi;
    const auto renderUnchecked = [&] {
        for (auto& d : decks)
            d.processBlock (block, midi);
    };

    for (int d = 0; d < 2; ++d)
    {
        auto& deck = decks[d];
        deck.prepareToPlay (deviceRate, deviceBlock);
        auto* track = rampTrack (fileRates[d], 600.0);
        ASSERT_TRUE (druvo::test::handOverSource (deck, track, renderUnchecked));
        deck.setPendingBeatGrid (P::sharedEmptyGrid());
        deck.endHold();
        deck.resetForLoad (true, true, false);
        deck.setParameter (P::pitchModeParam, 0.5f);       // key lock
        deck.setParameter (P::pitchRangeParam, 2.0f / 6.0f); // +-8 %
        deck.setParameter (P::playbackStateParam, druvo::playbackValue (P::playing));
    }
    renderUnchecked();

    // 10^5 blocks per deck (18 minutes of playing; 10^4 under the sanitizers,
    // which run it ten times slower): the fader sweeps from one end to the
    // other and back, every few hundred blocks the deck is bent, and every
    // 10^4 blocks it is sent back to the start of its ten-minute track.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int blocks = 10000;
#else
    constexpr int blocks = 100000;
#endif
    long violations = 0;
    double lowest = 10.0, highest = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        const double phase = (double) (b % 2000) / 1000.0;
        const double fader = phase <= 1.0 ? phase : 2.0 - phase;
        for (int d = 0; d < 2; ++d)
        {
            auto& deck = decks[d];
            if (b > 0 && b % 10000 == 0)
                deck.requestSeek (0.0, false, false, false);
            deck.setTempo (d == 0 ? fader : 1.0 - fader);
            const int inBend = b % 300;
            deck.bend (inBend < 40 ? (d == 0 ? 0.5 : -0.5) : 0.0);
            block.clear();
            {
                tandro::test::ScopedRealtimeCheck guard;
                deck.processBlock (block, midi);
                if (! guard.allocationFree() || guard.ioCalls() != 0 || guard.lockWaits() != 0)
                {
                    if (violations++ == 0)
                        ADD_FAILURE() << "deck " << d << " block " << b << ": " << guard.summary();
                }
            }
            lowest = std::min (lowest, deck.getRate());
            highest = std::max (highest, deck.getRate());
        }
    }
    EXPECT_EQ (violations, 0);
    EXPECT_FLOAT_EQ (decks[0].getValue (P::keylockParam), 1.0f);
    EXPECT_LT (lowest, 0.93);
    EXPECT_GT (highest, 1.07);
    EXPECT_GT (block.getMagnitude (0, deviceBlock), 0.0f);

    for (auto& deck : decks)
    {
        auto* old = deck.getMediaSource();
        ASSERT_TRUE (druvo::test::handOverSource (deck, nullptr, renderUnchecked));
        old->releaseResources();
        delete old;
    }
    druvo::MacFriendlyAsyncUpdater::dispatchPendingUpdates();
}
