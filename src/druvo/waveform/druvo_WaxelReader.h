#pragma once

// Keeps a window of waxels, three visible lengths long, around the visible part
// of a track. It asks the track's media source for the samples it lacks, at
// most 65536 at a time and nearest the middle of the window first (backwards
// when reversed), adds each delivered fragment to its waxel buffer and tells
// its listeners which time range changed. Main thread only; one request is
// outstanding at a time.

#include <druvo/media/druvo_AsynchronousAudioFormatReader.h>
#include <druvo/base/druvo_Reversible.h>
#include <druvo/waveform/druvo_Waxel.h>

#include <core/core_Notifier.h>
#include <core/core_TimeRange.h>

namespace druvo
{
class MediaSource;
class WaxelReader;

class WaxelReaderListener
{
public:
    virtual ~WaxelReaderListener() = default;
    /** Milliseconds of new waxels; an empty range means the whole window may have changed. */
    virtual void waxelsChanged (WaxelReader* reader, const core::TimeRange& range) = 0;
};

class WaxelReader : public AsyncReadCallback, public core::Notifier<WaxelReader, WaxelReaderListener>, public Reversible
{
public:
    static constexpr int maxRequestSamples = 65536;

    WaxelReader();
    ~WaxelReader() override;

    /** Starts reading a new source (null stops) with a window of the given length in ms. */
    void setMediaSource (MediaSource* source, double windowLengthMs);
    /** The window starts one visible length before the time (ms). */
    void setStart (double timeMs);
    /** The window becomes three times the visible length (ms). */
    void setVisibleLength (double lengthMs);
    /** Milliseconds per pixel; a new waxel size rereads the window. */
    void setResolution (double msPerPixel);

    double getLengthMs() const noexcept;
    const WaxelBuffer& getWaxelBuffer() const noexcept { return buffer; }
    const SampleRangeSet& getMissingRanges() const noexcept { return missing; }
    MediaSource* getMediaSource() const noexcept { return source; }
    bool isReading() const noexcept { return reading; }
    juce::int64 getStartSample() const noexcept { return start; }
    int getWindowSamples() const noexcept { return windowSamples; }
    double getWindowLength() const noexcept { return windowLength; }
    double getResolution() const noexcept { return resolution; }

    /** The largest power of ten of samples not above one resolution step, within 1 … 65535. */
    int computeSamplesPerWaxel() const noexcept;

    // Deliveries of the media source (message thread).
    void samplesRead (const juce::AudioBuffer<float>& delivered, int bufferOffset, int offsetInRequest, int count,
                      juce::int64 requestStart, int requestLength) override;
    void readFinished (juce::int64 requestStart, int requestLength) override;

    void reversedChanged (bool) override {}

protected:
    /** Sends one request to the source. */
    virtual void sendRequest (juce::int64 startSample, int numSamples);
    void requestNextRead();

private:
    void tellChanged (const core::TimeRange& range);
    juce::int64 trackLength() const noexcept;
    int windowSamplesFor (double lengthMs) const noexcept;
    void updateMissingRanges();
    void resetMissingRanges();

    bool reading = false;
    juce::int64 start = 0;
    int windowSamples = 0;
    double startTime = 0.0;
    double windowLength = 0.0;
    double resolution = 0.0;
    MediaSource* source = nullptr;
    WaxelBuffer buffer;
    SampleRangeSet missing;
    juce::AudioBuffer<float> mono;

    JUCE_DECLARE_NON_COPYABLE (WaxelReader)
};
} // namespace druvo
