#pragma once

// The browser's pre-listening player: one streamed file, looped, with a user
// gain, the track's analysed gain, a mute and a level meter, added into the
// first two channels of the block it is given.
//
// A file is opened, its header read and its first stretch decoded on a
// thread of its own (a slow or failing disk holds neither the window nor any
// other sound); a disk that answers at once loads it before loadTrack
// returns, a slower one later, a newer load superseding it.
//
// The file is read through a read-ahead window that a background thread
// fills, so the audio thread never waits on the disk. The message thread
// never touches what the audio thread plays: loading makes a new stream and
// publishes it, starting, stopping and seeking are requests; the audio thread
// takes them at the start of its block and hands a replaced stream back,
// which the message thread deletes.
//
// It broadcasts a change when its transport starts or stops, when one of its
// two gains changes and when a seek lands while it is stopped; while playing
// its position is read (getPosition), not broadcast.

#include <druvo/base/druvo_DruvoAudioProcessor.h>
#include <druvo/mixer/druvo_GainStageAudioProcessor.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_TrackFileOpener.h>
#include <druvo/mixer/druvo_VuMeterAudioProcessor.h>

#include <atomic>
#include <functional>
#include <memory>

namespace druvo
{
class TrackPreviewerAudioProcessor : public DruvoAudioProcessor, private juce::ChangeListener, private juce::Timer
{
public:
    static constexpr int readAheadFrames = 16384;
    static constexpr double epsilon = 2.220446049250313e-16;

    /** Opens files through the given manager (the program's when none). */
    explicit TrackPreviewerAudioProcessor (const juce::String& path = {}, MediaFormatManager* manager = nullptr);
    ~TrackPreviewerAudioProcessor() override;

    // Message thread
    /** True when a playable file is loaded (the same path again: true,
        nothing reopened). False as well while the file is still being opened
        on its thread (isOpening): the callback set by setWhenOpened tells
        the outcome then. */
    bool loadTrack (const juce::String& path);
    /** The media layer's code of the last load (0 when it succeeded). */
    int32_t getLastLoadError() const noexcept { return lastError; }
    /** The last failed load's cause in the DJ's words when its disk refused
        the file ("the disk cannot be read"), else empty. */
    const juce::String& getLastDiskTrouble() const noexcept { return lastTrouble; }
    /** Whether a load waits for its file to be opened. */
    bool isOpening() const noexcept { return opener.isOpening(); }
    /** Told on the message thread when a load that went on in the background
        ends (true: loaded). */
    void setWhenOpened (std::function<void (bool loaded)> callback) { whenOpened = std::move (callback); }
    /** A disk that answers within this opens the file before loadTrack returns. */
    static constexpr int quickOpenMs = 200;
    void start();
    void stop();
    void stopAndRelease();
    bool isPlaying() const noexcept { return playing.load (std::memory_order_acquire); }
    void setPosition (double fraction);
    double getPosition() const noexcept { return announcedPosition.load (std::memory_order_relaxed); }
    void setGain (float normalized) { userGain.setNormalizedGain (normalized); }
    float getGain() const noexcept { return userGain.getNormalizedGain(); }
    void setTrackGainDb (double dB);
    float getTrackGain() const noexcept { return trackGain.getNormalizedGain(); }
    void mute() { muting.setMuted (true); }
    void unmute() { muting.setMuted (false); }
    bool isMuted() const noexcept { return muting.getMuteState(); }
    void setMeterListener (VuMeterListener* display) { meter.setListener (display); }
    juce::int64 getTrackLength() const noexcept { return trackLength.load (std::memory_order_relaxed); }
    const juce::String& getLoadedPath() const noexcept { return loadedPath; }
    bool hasStream() const noexcept;
    /** Whether the playing stream's read-ahead has all it wants for now (message thread, between blocks). */
    bool isReadAheadSettled() const;
    /** Deletes a stream the audio thread has let go of. */
    void collectRetired();

    VuMeterAudioProcessor& getMeter() noexcept { return meter; }

    // Framework
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    class Stream;
    /** What opening a file gave: its stream, prepared, or the error. */
    struct Opened
    {
        std::unique_ptr<Stream> stream;
        int32_t error = noError;
        juce::String trouble;
        Opened();
        Opened (Opened&&) noexcept;
        Opened& operator= (Opened&&) noexcept;
        ~Opened();
    };
    static Opened openStream (const std::function<std::unique_ptr<ExtendedStreamedAudioFormatReader>()>& opening,
                              const juce::File& file, int blockSize, double rate);
    /** Publishes what the open gave; true when it holds a stream. */
    bool take (Opened opened);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override { collectRetired(); }
    void publish (Stream* stream);
    void requestSeekTo (double fraction) noexcept;

    juce::AudioBuffer<float> work { 2, 0 };
    VuMeterAudioProcessor meter { 2, 0.4f, 0.8f, 2.0f };
    GainStageAudioProcessor userGain { 2, 2.0f, 0.0f };
    GainStageAudioProcessor trackGain { 2, 2.0f, 0.0f };
    MutingAudioProcessor muting { 2 };

    MediaFormatManager* manager;
    juce::String loadedPath;
    int32_t lastError = noError;
    juce::String lastTrouble;
    std::function<void (bool)> whenOpened;
    BackgroundOpener<Opened> opener;

    // Hand-over: the message thread publishes, the audio thread adopts and
    // retires; nothing is published while a retired stream waits.
    std::atomic<Stream*> pending { nullptr };
    std::atomic<bool> pendingSet { false };
    std::atomic<Stream*> retired { nullptr };
    Stream* current = nullptr; // audio thread (the message thread only when nothing plays)
    std::unique_ptr<Stream> released; // kept by stopAndRelease until deleted

    std::atomic<bool> playRequested { false };
    std::atomic<bool> playing { false };
    std::atomic<juce::int64> seekRequest { -1 };
    std::atomic<double> announcedPosition { 0.0 };
    std::atomic<double> currentPosition { 0.0 }; // set by setPosition, followed by the audio thread while playing
    std::atomic<juce::int64> trackLength { 0 };
    std::atomic<double> preparedRate { 0.0 };
    std::atomic<int> preparedBlock { 0 };
};
} // namespace druvo
