#include <druvo/druvo_Engine.h>

#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/base/druvo_EngineSlot.h>
#include <druvo/base/druvo_SyncModes.h>
#include <druvo/device/druvo_KnownAudioDevices.h>
#include <druvo/media/druvo_AsynchronousAudioFormatReader.h>
#include <druvo/media/druvo_BidirectionalBufferingAudioSource.h>
#include <druvo/media/druvo_CachedAudioReader.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_SampleMemory.h>
#include <druvo/deck_engine/druvo_TimeStretcher.h>
#include <druvo/mixer/druvo_PluginManager.h>
#include <druvo/session_view/druvo_VideoPluginManager.h>
#include <druvo/recorder/druvo_Recorder.h>
#include <druvo/widgets/druvo_RefreshManager.h>

#include <core/core_MessageThread.h>

namespace druvo
{
template <class Object>
Engine::Member<Object>::Member (std::unique_ptr<Object> made) : object (std::move (made))
{
    if (object != nullptr)
        EngineSlot<Object>::fill (*object);
}

template <class Object>
Engine::Member<Object>::~Member()
{
    if (object != nullptr)
        EngineSlot<Object>::empty (*object);
}

namespace
{
// Captures are transposed by the decks' time-stretcher.
class StretcherShifter : public PitchShifter
{
public:
    StretcherShifter (int semitones, double rate, int blockSize) : stretcher (2)
    {
        stretcher.setPitchSemitones (semitones);
        stretcher.configure (rate, blockSize);
    }

    int getFramesNeeded (int outputFrames) override { return stretcher.getFramesNeeded (outputFrames); }
    int getMaxFramesNeeded() const override { return stretcher.getMaxFramesNeeded(); }
    void reset() override { stretcher.reset(); }

    void process (const juce::AudioSourceChannelInfo& input, const juce::AudioSourceChannelInfo& output) override
    {
        stretcher.tryLock();
        stretcher.process (input, output);
        stretcher.unlock();
    }

private:
    TimeStretcher stretcher;
};

std::unique_ptr<PitchShifter> makeStretcherShifter (int semitones, double rate, int blockSize)
{
    auto shifter = std::make_unique<StretcherShifter> (semitones, rate, blockSize);
    return shifter->getMaxFramesNeeded() > 0 ? std::move (shifter) : nullptr;
}

std::unique_ptr<AudioIO> makeAudio (AudioIOFactory* factory, Recorder* recorder)
{
    if (factory == nullptr)
        return nullptr;
    factory->setRecorder (recorder);
    return factory->createAudioIO();
}
} // namespace

Engine::Behaviour::Behaviour (std::unique_ptr<UiBehaviour> made) : object (std::move (made))
{
    if (object != nullptr)
        inUse.emplace (*object);
}

Engine::Engine() : Engine (Options()) {}

Engine::Engine (Options options)
    : behaviour (std::move (options.behaviour)),
      syncModes (std::unique_ptr<SyncModes> (new SyncModes())),
      plugins (std::unique_ptr<PluginManager> (new VideoPluginManager())),
      refresh (std::unique_ptr<RefreshManager> (new RefreshManager())),
      loading (std::unique_ptr<SharedCachableLoadingThread> (new SharedCachableLoadingThread())),
      writing (std::unique_ptr<SharedSampleMemoryWritingThread> (new SharedSampleMemoryWritingThread())),
      reading (std::unique_ptr<SharedAsynchronousAudioFormatReaderThread> (new SharedAsynchronousAudioFormatReaderThread())),
      buffering (std::unique_ptr<SharedBidirectionalBufferingAudioSourceThread> (new SharedBidirectionalBufferingAudioSourceThread())),
      media (std::make_unique<MediaFormatManager> (options.settings)),
      recorder (options.audio != nullptr ? std::make_unique<Recorder> (options.settings) : nullptr),
      audio (makeAudio (options.audio.get(), recorder.object.get())),
      knownDevices (std::make_unique<KnownAudioDevices>()),
      analysis (std::make_unique<AnalysisTaskOwner> (options.settings))
{
    CORE_ASSERT_MESSAGE_THREAD;
    // Another Engine runs: the slots hold its objects, and this one's are its own.
    jassert (current() == nullptr);
    EngineSlot<Engine>::fill (*this);
    media.object->setPitchShifterFactory (makeStretcherShifter);
}

Engine::~Engine()
{
    CORE_ASSERT_MESSAGE_THREAD;
    EngineSlot<Engine>::empty (*this);
}

Engine* Engine::current() noexcept
{
    return EngineSlot<Engine>::get();
}
} // namespace druvo
