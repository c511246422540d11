#pragma once

// A deck processor loaded and set playing for the engine benchmarks.

#include <druvo/media/druvo_MediaSource.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>

#include <chrono>
#include <thread>

namespace tandro::bench
{
/** Plays the loaded deck from 1 s inside a 40 s loop at the end of its pitch
    range (the range's index among 4, 6, 8, 10, 16, 32 and 100 %: ±10 %
    unless told), key-locked (time-stretching) or resampling. */
inline void playInLoop (druvo::PlayerAudioProcessor& deck, bool keyLock, int pitchRangeIndex = 3)
{
    using P = druvo::PlayerAudioProcessor;
    deck.setParameter (P::pitchModeParam, keyLock ? 0.5f : 0.0f);
    deck.setParameter (P::pitchRangeParam, (float) pitchRangeIndex / 6.0f);
    deck.setTempo (0.0); // the slider's end: the range's top
    druvo::LoopRecord loop;
    loop.startMs = 1000.0;
    loop.lengthMs = 40000.0;
    loop.enabled = true;
    deck.setLoop (loop);
    deck.requestSeek (1000.0, true, false, false);
    deck.setParameter (P::playbackStateParam, 0.0f);
}

/** Waits until the source's first second is in memory, at most `boundMs`:
    false when it never comes (no engine's reader threads, or a broken
    reader), so that a benchmark reports the error instead of waiting for
    ever or timing a deck with nothing loaded. */
inline bool waitForFirstSecond (druvo::MediaSource& source, int boundMs = 20000)
{
    for (int i = 0; i < boundMs && source.getLoadedRange().length < 1.0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return source.getLoadedRange().length >= 1.0;
}

/** Hands the deck a source by the load hand-shake, around one block that
    `render` renders; null unloads the deck. */
template <typename Render>
void handOver (druvo::PlayerAudioProcessor& deck, druvo::MediaSource* source, Render&& render)
{
    deck.loadConfirmed.store (0);
    deck.sourceAdopted.store (0);
    deck.setPendingMediaSource (source);
    render();
    deck.loadConfirmed.store (1);
}
} // namespace tandro::bench
