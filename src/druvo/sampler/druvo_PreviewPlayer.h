#pragma once

// Pre-listening of the browser's selected track on the monitor output: the
// link between the preview panel (and the tool dock's preview controls) and
// the session's previewer processor. It holds the selected track, loads its
// file when previewing starts, keeps the start position (a fraction of the
// track, stored in "PreviewPosition" so that it survives a restart), applies
// the track's stored gain and follows its edits, and tells its listeners the
// position, the on/playing state and the gain.
//
// A file whose disk does not answer at once is opened on a thread of its own
// (the previewer's); the panel is told that it loads, and previewing starts
// when it is open. A file its disk refuses is said in a notice.
//
// Threads: the message thread, except the processor's position reports,
// which come from the audio thread and only store a value and post an update.

#include <druvo/widgets/druvo_Refreshable.h>

#include <core/core_RefCounted.h>
#include <settings/settings_SettingsManager.h>
#include <stuff/stuff_Row.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace tracks { class Track; }

namespace druvo
{
class TrackPreviewerAudioProcessor;
template <typename Result> class BackgroundOpener;

class PreviewPlayerListener
{
public:
    virtual ~PreviewPlayerListener() = default;
    /** The position, a fraction of the track from 0 to 1. */
    virtual void previewPositionChanged (double position) = 0;
    virtual void previewStateChanged (bool previewOn, bool playing) = 0;
    /** The previewer's normalised user gain, 0 to 1. */
    virtual void previewGainChanged (double gain) = 0;
    /** The file to preview is being opened (its disk did not answer at
        once); waitingForDisk after waitingForDiskMs. */
    virtual void previewLoadingChanged (bool /*loading*/, bool /*waitingForDisk*/) {}
    /** The chosen track's file is not there after all: its disk answered
        after setTrack had taken it. The player let it go, as setTrack
        refuses a file found missing at once. */
    virtual void previewTrackRefused() {}
};

class PreviewPlayer : public juce::ChangeListener,
                      public Refreshable,
                      public settings::SettingsListener,
                      public stuff::RowListener,
                      public juce::AudioProcessorListener,
                      public juce::AsyncUpdater
{
public:
    static constexpr int32_t positionSettingId = (int32_t) 0xFF020064; // "PreviewPosition"
    static constexpr int refreshMilliseconds = 50;
    /** An open that waits longer shows that it waits for the disk. */
    static constexpr double waitingForDiskMs = 5000.0;
    /** A disk that says within this whether a chosen file is there answers
        before setTrack returns. */
    static constexpr int quickLookMs = 50;

    /** Plays through the given previewer; follows "PreviewPosition" in the
        given settings (none: the start position stays 0 and is not stored). */
    PreviewPlayer (TrackPreviewerAudioProcessor& previewer, settings::SettingsManager* settings);
    ~PreviewPlayer() override;

    /** The track to preview next (null: none). A track whose file is missing
        is refused (false) and the earlier one kept; the file already loaded
        changes nothing. With preview on, a new track starts at once. The
        file is looked for on a thread of its own: a disk that does not
        answer within quickLookMs leaves the track taken until it does, and
        a file missing then is told to previewTrackRefused. */
    bool setTrack (tracks::Track* track);
    tracks::Track* getTrack() const noexcept { return previewTrack.get(); }

    void start();
    void stop();
    bool isPreviewOn() const noexcept { return previewOn; }
    bool isPlaying() const noexcept;
    /** Whether the file to preview is still being opened. */
    bool isLoading() const noexcept { return loadingSince > 0.0; }

    /** Seeks to the fraction's fractional part; with store it also becomes
        the start position and is written to the settings. */
    void setPosition (double fraction, bool store);
    double getLastPosition() const noexcept { return lastPosition.load (std::memory_order_relaxed); }
    double getStartPosition() const noexcept { return startPosition; }

    void setGain (float normalised);
    float getGain() const noexcept;
    /** The track's gain in decibels; not a number gives 0. */
    void setTrackGain (float decibels);
    void mute();
    void unmute();

    /** At closing: stops following the track, stops the previewer and lets
        it release its file. The track, paths and on flag are kept. */
    void stopPreview();

    void addListener (PreviewPlayerListener* listener);
    void removeListener (PreviewPlayerListener* listener);

    TrackPreviewerAudioProcessor& getPreviewer() const noexcept { return previewer; }
    const juce::String& getLoadedPath() const noexcept { return loadedPath; }
    const juce::String& getPendingPath() const noexcept { return pendingPath; }

    // Refreshable: the position while playing.
    void refresh (double elapsedMilliseconds) override;

    // The previewer's broadcasts.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void rowChanged (stuff::Row* row, lube::Id column, const lube::Value& value) override;

private:
    void handleAsyncUpdate() override;
    void follow (tracks::Track* track, bool on);
    template <typename Call> void tellListeners (Call&& call);
    void tellPosition();
    /** The previewer's background open ended. */
    void opened (bool loaded);
    void tellLoading (bool loading, bool waiting);
    void tellDiskTrouble (tracks::Track& track, const juce::String& trouble);
    /** Whether the track's file is there, asked on a thread of its own: the
        answer of a disk that gives it within quickLookMs, else none (it is
        told to looked later). A collection track's missing mark follows. */
    std::optional<bool> lookFor (tracks::Track& track);
    void looked (const core::Ref<tracks::Track>& track, bool there);

    TrackPreviewerAudioProcessor& previewer;
    settings::SettingsManager* settings;

    core::Ref<tracks::Track> previewTrack;
    std::vector<PreviewPlayerListener*> listeners; // sorted by address
    std::atomic<double> lastPosition { 0.0 };
    double startPosition = 0.0;
    bool previewOn = false;
    juce::String loadedPath;
    juce::String pendingPath;
    bool following = false;
    double loadingSince = 0.0;
    bool toldWaiting = false;
    // Last: dropped first, so that no answer comes to a player half gone.
    std::unique_ptr<BackgroundOpener<bool>> looker;

    JUCE_DECLARE_NON_COPYABLE (PreviewPlayer)
};
} // namespace druvo
