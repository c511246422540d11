#include <druvo/druvo_Engine.h>

#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/base/druvo_EngineSlot.h>
#include <druvo/base/druvo_SyncModes.h>
#include <druvo/deck_engine/druvo_TimeStretcher.h>
#include <druvo/device/druvo_KnownAudioDevices.h>
#include <druvo/media/druvo_AsynchronousAudioFormatReader.h>
#include <druvo/media/druvo_BidirectionalBufferingAudioSource.h>
#include <druvo/media/druvo_CachedAudioReader.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_SampleMemory.h>
#include <druvo/mixer/druvo_PluginManager.h>
#include <druvo/recorder/druvo_Recorder.h>
#include <druvo/video/druvo_VideoPluginManager.h>
#include <druvo/widgets/druvo_RefreshManager.h>

#include <audio/audio_SincResampler.h>
#include <core/core_MessageThread.h>

#include <cmath>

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
// Captures are transposed by a time stretch by the pitch factor (a phase
// vocoder made for that one ratio) and a band-limited resampler of the same
// fixed ratio. Going up the resampler comes first and going down last, so
// that the stretcher always makes the shorter of the two streams. Beyond two
// octaves the decks' stretcher shifts the pitch itself.
class StretcherShifter : public PitchShifter
{
public:
    StretcherShifter (int semitones, double rate, int blockSize) : stretcher (2, makeEngine)
    {
        // The resampler's step is what the stretcher's float tempo makes of
        // the factor, so that the two never drift apart.
        const auto tempo = (float) std::pow (2.0, -semitones / 12.0);
        const double factor = 1.0 / (double) tempo;
        if (factor < audio::FixedRatioResampler::minStep || factor > audio::FixedRatioResampler::maxStep)
        {
            stretcher.setPitchSemitones (semitones);
            stretcher.configure (rate, blockSize);
            return;
        }
        stretcher.setTempo (tempo);
        stretcher.setMode (TimeStretcher::fixedRatio);
        resampleFirst = factor > 1.0;
        if (resampleFirst)
        {
            stretcher.configure (rate, blockSize);
            usable = resampler.prepare (factor, 2, juce::jmax (1, stretcher.getMaxFramesNeeded()));
            middle.setSize (2, juce::jmax (1, stretcher.getMaxFramesNeeded()));
        }
        else
        {
            usable = resampler.prepare (factor, 2, blockSize);
            if (usable)
                stretcher.configure (rate, resampler.getMaxInputNeeded());
            middle.setSize (2, juce::jmax (1, resampler.getMaxInputNeeded()));
        }
        middle.clear();
        fixedRatio = true;
    }

    int getFramesNeeded (int outputFrames) override
    {
        if (! fixedRatio)
            return stretcher.getFramesNeeded (outputFrames);
        if (resampleFirst)
        {
            middleFrames = juce::jlimit (0, middle.getNumSamples(), stretcher.getFramesNeeded (outputFrames));
            return resampler.getInputNeeded (middleFrames);
        }
        middleFrames = juce::jlimit (0, middle.getNumSamples(), resampler.getInputNeeded (outputFrames));
        return stretcher.getFramesNeeded (middleFrames);
    }

    // 0 when it cannot transpose: the factory then gives none.
    int getMaxFramesNeeded() const override
    {
        if (! fixedRatio)
            return stretcher.getMaxFramesNeeded();
        if (! usable || stretcher.getMaxFramesNeeded() <= 0)
            return 0;
        return resampleFirst ? resampler.getMaxInputNeeded() : stretcher.getMaxFramesNeeded();
    }

    void reset() override
    {
        stretcher.reset();
        resampler.reset();
    }

    void process (const juce::AudioSourceChannelInfo& input, const juce::AudioSourceChannelInfo& output) override
    {
        stretcher.tryLock();
        if (! fixedRatio)
            stretcher.process (input, output);
        else if (resampleFirst)
        {
            const float* in[2] { readPointer (input, 0), readPointer (input, 1) };
            resampler.process (in, input.numSamples, middle.getArrayOfWritePointers(), middleFrames);
            stretcher.process (juce::AudioSourceChannelInfo (&middle, 0, middleFrames), output);
        }
        else
        {
            stretcher.process (input, juce::AudioSourceChannelInfo (&middle, 0, middleFrames));
            const float* in[2] { middle.getReadPointer (0), middle.getReadPointer (1) };
            float* out[2] { output.buffer->getWritePointer (0, output.startSample),
                            output.buffer->getWritePointer (juce::jmin (1, output.buffer->getNumChannels() - 1), output.startSample) };
            resampler.process (in, middleFrames, out, output.numSamples);
        }
        stretcher.unlock();
    }

private:
    // The fixed ratio's own phase vocoder; the stretcher's general engine when it shifts the pitch.
    static int makeEngine (int blockSize, int channels, float sampleRate, int mode, std::unique_ptr<StretchEngine>& engine)
    {
        return mode == TimeStretcher::fixedRatio ? createPhaseVocoderEngine (blockSize, channels, sampleRate, mode, engine)
                                                 : createRubberBandEngine (blockSize, channels, sampleRate, mode, engine);
    }

    static const float* readPointer (const juce::AudioSourceChannelInfo& info, int channel)
    {
        return info.buffer->getReadPointer (juce::jmin (channel, info.buffer->getNumChannels() - 1), info.startSample);
    }

    TimeStretcher stretcher;
    audio::FixedRatioResampler resampler;
    juce::AudioBuffer<float> middle;
    int middleFrames = 0;
    bool fixedRatio = false, resampleFirst = false, usable = true;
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
    // Captures are at most 44.1 kHz: their first transposed read then finds
    // the transforms planned.
    preparePhaseVocoderEngines (44100.0f);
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
