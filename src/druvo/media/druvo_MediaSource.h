#pragma once

// A loaded audio file as a source a deck or a sample player plays: over the
// shared reader, the chain
//   reader source with edge fades → (read-ahead window, streamed files only)
//   → reversible adapter → looping → stuttering → resampling to the device rate.
// Besides playing, it converts between milliseconds and samples, keeps the
// track's tempo, tells how much of the file is ready without disk reads, and
// records which source ranges each block covered (the played segments, in
// frames of the device rate).

#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/base/druvo_PlayedSegments.h>
#include <druvo/media/druvo_ReversibleAudioSource.h>

#include <core/core_TimeRange.h>

#include <vector>

namespace druvo
{
class SmoothingAudioFormatReaderSource;
class BidirectionalBufferingAudioSource;
class ReversibleAudioSourceAdapter;
class LoopingAudioSource;
class StutteringAudioSource;
class PositionableResamplingAudioSource;

/** A range of played frames: from start on, forwards (count > 0) or backwards (count < 0). */
using PlayedSegment = PlayedSegments::Segment;

class MediaSource : public ReversibleAudioSource
{
public:
    static constexpr int streamedChannels = 2;
    static constexpr int streamedWindowFrames = 65536;

    /** Over a reader that already holds one reference for this source; the
        reference goes back to the manager with the source. */
    MediaSource (ExtendedAudioFormatReader* reader, MediaFormatManager* manager);
    ~MediaSource() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override { return nextReadPosition; }
    juce::int64 getTotalLength() const override;
    bool isLooping() const override;
    /** Looping is switched with enableLooping and disableLooping. */
    void setLooping (bool) override {}
    bool isReversed() const override;
    void setReversed (bool shouldPlayBackwards) override;

    juce::int64 getTotalLengthInSamples() const noexcept;
    double getSampleRate() const noexcept;
    double getLengthMs() const noexcept;
    double fractionToMs (double fraction) const noexcept { return fraction * getLengthMs(); }
    double msToSamples (double ms) const noexcept;
    double msToSamplesClamped (double ms) const noexcept;
    juce::int64 msToSampleIndex (double ms) const noexcept;

    float getBpm() const noexcept { return bpm; }
    /** Takes a tempo within [0, 999.99]; always true. */
    bool setBpm (float newBpm) noexcept;

    /** The loop in milliseconds; false when it equals the one given last. */
    bool setLoopRange (const core::TimeRange& range);
    const core::TimeRange& getLoopRange() const noexcept { return loopRange; }
    void enableLooping();
    void disableLooping();
    /** Looping off, and a loop being played is left where it plays (audio thread). */
    void leaveLoop();

    void setStutterActive (bool shouldStutter);
    bool isStutterActive() const noexcept { return stutterActive; }
    double getStutterLengthMs() const noexcept { return stutterLengthMs; }

    /** Start and length, as fractions of the file, of what plays without disk reads. */
    LoadedRange getLoadedRange();

    void requestAsyncRead (AsyncReadCallback* callback, juce::int64 startSample, int numSamples);
    void cancelAsyncReads (AsyncReadCallback* callback);

    /** The end of the last played segment (0 when there is none); the list then
        holds one empty segment there. */
    juce::int64 takePlayedEnd();
    const std::vector<PlayedSegment>& getPlayedSegments() const noexcept { return playedSegments.get(); }
    /** The list itself, for a cursor over what this source played. */
    PlayedSegments& getPlayedSegmentList() noexcept { return playedSegments; }

    /** The position after the last block, in milliseconds, within [0, length]. */
    double getCurrentPositionMs() const noexcept { return currentPositionMs; }

    ExtendedAudioFormatReader* getReader() const noexcept { return reader; }
    bool isStreamed() const noexcept { return buffering != nullptr; }
    BidirectionalBufferingAudioSource* getBufferingSource() const noexcept { return buffering; }
    LoopingAudioSource& getLoopingSource() const noexcept { return *looping; }
    StutteringAudioSource& getStutteringSource() const noexcept { return *stuttering; }
    PositionableResamplingAudioSource& getResamplingSource() const noexcept { return *resampling; }

private:
    core::TimeRange loopRange;
    int32_t loopStart = 0;
    int32_t loopLength = 0;
    PlayedSegments playedSegments;
    ExtendedAudioFormatReader* reader;
    MediaFormatManager* manager;
    SmoothingAudioFormatReaderSource* smoothing = nullptr;
    BidirectionalBufferingAudioSource* buffering = nullptr;
    ReversibleAudioSourceAdapter* adapter = nullptr;
    LoopingAudioSource* looping = nullptr;
    StutteringAudioSource* stuttering = nullptr;
    PositionableResamplingAudioSource* resampling = nullptr;
    double currentPositionMs = 0.0;
    double outputSampleRate = 0.0;
    float bpm = 0.0f;
    juce::int64 nextReadPosition = 0;
    double stutterLengthMs = 0.0;
    bool stutterActive = false;

    JUCE_DECLARE_NON_COPYABLE (MediaSource)
};
} // namespace druvo
