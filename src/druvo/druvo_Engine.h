#pragma once

// The one owner of the engine's process-wide objects. The program makes one
// Engine at start-up and destroys it at shut-down; a test that needs the
// objects makes one of its own for its life. One Engine runs at a time.
//
// The objects are members, made in this order and destroyed in the reverse:
//
//  1. the sync modes          a table; uses nothing.
//  2. the plug-in manager     the mixer's plug-in hooks; uses nothing. The
//                             audio thread asks it, so it outlives the
//                             audio interface (8).
//  3. the refresh manager     the display's frame timer; uses nothing.
//  4. the loading thread      decodes every CachedAudioReader into memory;
//                             idle for 5 s, its thread stops until the next
//                             file (the object stays).
// 4b. the writing thread      saves sample memories chunk by chunk in the
//                             same way; a memory leaves it when it goes.
//  5. the reader threads      serve every AsynchronousAudioFormatReader, whose
//                             reads may go through a cached reader (4); one
//                             reader at a time each, one more started past a
//                             reader whose disk stalls, idle for 5 s one ends.
//  6. the buffering thread    fills the windows of the streamed sources over
//                             those readers; the audio thread wakes it, so it
//                             outlives the audio interface (8).
//  7. the media format manager makes and caches the readers, which register
//                             with 4 and 5 when made and leave them when the
//                             last source gives them back.
//  8. the recorder            the recording settings and the back end that
//                             writes the files on its own threads; made only
//                             with an audio factory. The audio interface (9)
//                             drives it and hands it blocks, so it outlives it.
//  9. the audio interface     the device; the session graph that its callback
//                             runs reads 2, wakes 6 and plays what 7 opened, so
//                             it is made after them and closes its device
//                             before they go. Only with an audio factory.
// 10. the known audio devices opens a card through the audio interface (9).
// 11. the analysis task owner its tasks read files through 7. The module's
//                             shut-down (druvo::shutdownModules) ends its tasks
//                             before the analysis queue goes; the owner itself
//                             goes first of all.
//
// The engine is made with the behaviour of its dialogs, alerts and waits
// (UiBehaviour) and puts it in use for its life; one made without leaves the
// behaviour in use as it was (a test's own, or the default).
//
// Each class's getInstance() (and getInstanceIfExists(),
// getInstanceWithoutCreating(), which now answer the same) forwards to the
// running Engine's member through its EngineSlot: it answers null while no
// Engine runs, and makes nothing. Callers already treat null as "gone at
// shut-down". A second Engine made while one runs is an error (asserted): its
// objects would be its own, reached by no getInstance().
//
// Message thread: the constructor and the destructor. Any thread: current()
// and the getters (the objects' own rules apply to their use). Everything
// that uses the objects (sessions, decks, readers, widgets) goes before the
// Engine does.

#include <druvo/base/druvo_UiBehaviour.h>
#include <druvo/device/druvo_AudioIO.h>

#include <memory>
#include <optional>

namespace settings { class SettingsManager; }

namespace druvo
{
class AnalysisTaskOwner;
class KnownAudioDevices;
class MediaFormatManager;
class PluginManager;
class Recorder;
class RefreshManager;
class SharedAsynchronousAudioFormatReaderThread;
class SharedBidirectionalBufferingAudioSourceThread;
class SharedCachableLoadingThread;
class SharedSampleMemoryWritingThread;
class SyncModes;

class Engine
{
public:
    struct Options
    {
        /** Makes the audio interface (the program's: a ConcreteAudioIOFactory
            with its warning box). Without one the engine has none, and
            AudioIO::getInstance() answers null. */
        std::unique_ptr<AudioIOFactory> audio;
        /** The settings that the media format manager and the analysis task
            owner follow (not owned; it outlives the Engine). Null: none. */
        settings::SettingsManager* settings = nullptr;
        /** The dialogs, alerts and waits (the program's: a default
            UiBehaviour), in use while the Engine runs. Null: the behaviour in
            use stays. */
        std::unique_ptr<UiBehaviour> behaviour;
    };

    /** An engine without an audio interface, following no settings. */
    Engine();
    explicit Engine (Options options);
    ~Engine();

    /** The running Engine, or null. Any thread (an atomic load). */
    static Engine* current() noexcept;

    SyncModes& getSyncModes() const noexcept { return *syncModes.object; }
    PluginManager& getPluginManager() const noexcept { return *plugins.object; }
    RefreshManager& getRefreshManager() const noexcept { return *refresh.object; }
    SharedCachableLoadingThread& getLoadingThread() const noexcept { return *loading.object; }
    SharedSampleMemoryWritingThread& getWritingThread() const noexcept { return *writing.object; }
    SharedAsynchronousAudioFormatReaderThread& getReaderThread() const noexcept { return *reading.object; }
    SharedBidirectionalBufferingAudioSourceThread& getBufferingThread() const noexcept { return *buffering.object; }
    MediaFormatManager& getMediaFormatManager() const noexcept { return *media.object; }
    /** Null when the Engine was made without an audio factory. */
    Recorder* getRecorder() const noexcept { return recorder.object.get(); }
    /** Null when the Engine was made without an audio factory. */
    AudioIO* getAudioIO() const noexcept { return audio.object.get(); }
    KnownAudioDevices& getKnownAudioDevices() const noexcept { return *knownDevices.object; }
    AnalysisTaskOwner& getAnalysisTaskOwner() const noexcept { return *analysis.object; }

private:
    /** The behaviour the Engine was made with, in use while it runs. */
    struct Behaviour
    {
        explicit Behaviour (std::unique_ptr<UiBehaviour> made);
        std::unique_ptr<UiBehaviour> object;
        std::optional<UiBehaviour::Scope> inUse;
    };

    /** One object: in its slot from its making until just before it goes. */
    template <class Object>
    struct Member
    {
        explicit Member (std::unique_ptr<Object> made);
        ~Member();
        std::unique_ptr<Object> object;
        JUCE_DECLARE_NON_COPYABLE (Member)
    };

    // In dependency order (see above): declared first, made first, destroyed last.
    Behaviour behaviour;
    Member<SyncModes> syncModes;
    Member<PluginManager> plugins;
    Member<RefreshManager> refresh;
    Member<SharedCachableLoadingThread> loading;
    Member<SharedSampleMemoryWritingThread> writing;
    Member<SharedAsynchronousAudioFormatReaderThread> reading;
    Member<SharedBidirectionalBufferingAudioSourceThread> buffering;
    Member<MediaFormatManager> media;
    Member<Recorder> recorder;
    Member<AudioIO> audio;
    Member<KnownAudioDevices> knownDevices;
    Member<AnalysisTaskOwner> analysis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Engine)
};
} // namespace druvo
