// The owner of the engine's process-wide objects: the order it makes and
// destroys them in, and the accessors that answer for the running one.

#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/base/druvo_SyncModes.h>
#include <druvo/device/druvo_KnownAudioDevices.h>
#include <druvo/druvo_Engine.h>
#include <druvo/media/druvo_AsynchronousAudioFormatReader.h>
#include <druvo/media/druvo_BidirectionalBufferingAudioSource.h>
#include <druvo/media/druvo_CachedAudioReader.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/mixer/druvo_PluginManager.h>
#include <druvo/widgets/druvo_RefreshManager.h>

#include "EngineTestSupport.h"
#include "SourceChainTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** Which of the engine's objects the accessors reach, in the engine's order
    (the audio interface, which the probe below is, left out). */
juce::String engineObjectsReached()
{
    const struct { const char* name; bool reached; } objects[] = {
        { "syncModes", druvo::SyncModes::getInstance() != nullptr },
        { "plugins", druvo::PluginManager::getInstance() != nullptr },
        { "refresh", druvo::RefreshManager::getInstance() != nullptr },
        { "loading", druvo::SharedCachableLoadingThread::getInstance() != nullptr },
        { "reading", druvo::SharedAsynchronousAudioFormatReaderThread::getInstance() != nullptr },
        { "buffering", druvo::SharedBidirectionalBufferingAudioSourceThread::getInstance() != nullptr },
        { "media", druvo::MediaFormatManager::getInstance() != nullptr },
        { "knownDevices", druvo::KnownAudioDevices::getInstance() != nullptr },
        { "analysis", druvo::AnalysisTaskOwner::getInstance() != nullptr },
        { "engine", druvo::Engine::current() != nullptr },
    };
    juce::StringArray names;
    for (const auto& o : objects)
        if (o.reached)
            names.add (o.name);
    return names.joinIntoString (" ");
}

/** An audio interface over the offline device that notes what the
    accessors reach when it is made and when it goes. */
struct OrderProbeAudioIO final : druvo::ConcreteAudioIO
{
    OrderProbeAudioIO (Options made, juce::StringArray& log) : ConcreteAudioIO (std::move (made)), seen (log)
    {
        seen.add ("made: " + engineObjectsReached());
    }
    ~OrderProbeAudioIO() override { seen.add ("gone: " + engineObjectsReached()); }

    juce::StringArray& seen;
};

struct OrderProbeFactory final : druvo::AudioIOFactory
{
    OrderProbeFactory (druvo::ConcreteAudioIO::Options o, juce::StringArray& log) : options (std::move (o)), seen (log) {}
    std::unique_ptr<druvo::AudioIO> createAudioIO() override { return std::make_unique<OrderProbeAudioIO> (options, seen); }

    druvo::ConcreteAudioIO::Options options;
    juce::StringArray& seen;
};
} // namespace

TEST (Engine, MakesItsObjectsInDependencyOrderAndDestroysThemInTheReverse)
{
    juce::StringArray log;
    druvo::test::OfflineAudio offline;
    {
        druvo::Engine::Options options;
        options.audio = std::make_unique<OrderProbeFactory> (offline.options, log);
        druvo::Engine engine (std::move (options));
        log.add ("running: " + engineObjectsReached());
    }
    log.add ("after: " + engineObjectsReached());

    // What the audio thread and the session graph use is there before the
    // device opens and after it closed; what opens cards and files through
    // it comes after it; the engine counts as running only when complete.
    EXPECT_EQ (log.joinIntoString ("\n"), juce::StringArray ({
        "made: syncModes plugins refresh loading reading buffering media",
        "running: syncModes plugins refresh loading reading buffering media knownDevices analysis engine",
        "gone: syncModes plugins refresh loading reading buffering media",
        "after: ",
    }).joinIntoString ("\n"));
}

TEST (Engine, EveryAccessorAnswersTheRunningEnginesObjectsAndNullWithoutOne)
{
    EXPECT_EQ (engineObjectsReached(), "");
    EXPECT_EQ (druvo::AudioIO::getInstance(), nullptr);
    {
        druvo::test::OfflineEngine offline;
        const auto& engine = offline.engine;
        EXPECT_EQ (druvo::Engine::current(), &engine);
        EXPECT_EQ (druvo::SyncModes::getInstance(), &engine.getSyncModes());
        EXPECT_EQ (druvo::PluginManager::getInstance(), &engine.getPluginManager());
        EXPECT_EQ (druvo::RefreshManager::getInstance(), &engine.getRefreshManager());
        EXPECT_EQ (druvo::SharedCachableLoadingThread::getInstance(), &engine.getLoadingThread());
        EXPECT_EQ (druvo::SharedAsynchronousAudioFormatReaderThread::getInstance(), &engine.getReaderThread());
        EXPECT_EQ (druvo::SharedBidirectionalBufferingAudioSourceThread::getInstance(), &engine.getBufferingThread());
        EXPECT_EQ (druvo::MediaFormatManager::getInstance(), &engine.getMediaFormatManager());
        EXPECT_EQ (druvo::AudioIO::getInstance(), engine.getAudioIO());
        EXPECT_NE (engine.getAudioIO(), nullptr);
        EXPECT_EQ (druvo::KnownAudioDevices::getInstance(), &engine.getKnownAudioDevices());
        EXPECT_EQ (druvo::AnalysisTaskOwner::getInstance(), &engine.getAnalysisTaskOwner());
        // The names of the accessors that did not make the object answer the same.
        EXPECT_EQ (druvo::PluginManager::getInstanceIfExists(), &engine.getPluginManager());
        EXPECT_EQ (druvo::RefreshManager::getInstanceIfExists(), &engine.getRefreshManager());
        EXPECT_EQ (druvo::SharedCachableLoadingThread::getInstanceWithoutCreating(), &engine.getLoadingThread());
        EXPECT_EQ (druvo::AnalysisTaskOwner::getInstanceWithoutCreating(), &engine.getAnalysisTaskOwner());
    }
    // Gone with the engine, and not made again by asking.
    EXPECT_EQ (engineObjectsReached(), "");
    EXPECT_EQ (druvo::AudioIO::getInstance(), nullptr);
    EXPECT_EQ (engineObjectsReached(), "");
}

TEST (Engine, WithoutAnAudioFactoryItRunsWithoutAnAudioInterface)
{
    druvo::Engine engine;
    EXPECT_EQ (engine.getAudioIO(), nullptr);
    EXPECT_EQ (druvo::AudioIO::getInstance(), nullptr);
    // The known cards are kept, and none is opened.
    engine.getKnownAudioDevices().setDevices ({ druvo::KnownAudioDevice() });
    EXPECT_FALSE (engine.getKnownAudioDevices().autoSelect (false));
    EXPECT_EQ (engine.getKnownAudioDevices().getDevices().size(), 1u);
}

TEST (Engine, WithoutAnEngineNothingIsLoadedAndNothingIsMade)
{
    // A reader made while no engine runs is served by no thread: it loads nothing.
    druvo::CachedAudioReader reader (new druvo::test::RampReader (44100));
    EXPECT_EQ (druvo::SharedCachableLoadingThread::getInstance(), nullptr);
    juce::Thread::sleep (50);
    EXPECT_EQ (reader.getSamplesLoaded(), 0);
    EXPECT_EQ (engineObjectsReached(), "");
}

TEST (Engine, AnEngineMadeAgainServesTheNextReaders)
{
    for (int run = 0; run < 3; ++run)
    {
        SCOPED_TRACE (run);
        druvo::Engine engine;
        druvo::CachedAudioReader reader (new druvo::test::RampReader (70000));
        EXPECT_TRUE (engine.getLoadingThread().isRunning());
        EXPECT_TRUE (tandro::test::waitUntil ([&] { return reader.getSamplesLoaded() >= reader.lengthInSamples; }, 20000));
    }
    EXPECT_EQ (engineObjectsReached(), "");
}
