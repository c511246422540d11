#pragma once

// What the preview tests share: a previewer rendered offline by the test, a
// settings manager holding "PreviewPosition", and a collection into which
// tracks of the test signal are put.

#include <druvo/sampler/druvo_PreviewPlayer.h>
#include <druvo/session/druvo_TrackPreviewerAudioProcessor.h>

#include "MediaTestSupport.h"
#include "ScopedEngine.h"
#include <TracksTestItems.h>
#include <TracksDbTestSupport.h>

#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

namespace druvo::test
{
struct PreviewRig
{
    static constexpr int block = 512;

    explicit PreviewRig (double startPosition)
    {
        tracks_db::initialise();
        tracks::test::registerTestStatusItems();
        settings::Setting record (PreviewPlayer::positionSettingId);
        record.define ("PreviewPosition", settings::PropertyValue (startPosition));
        manager.watchSetting (record);
        previewer.prepareToPlay (44100.0, block);
        collection = tracks_db::Collection::create (folder.getChildFile ("main.tandrodb"));
        rows = dynamic_cast<tracks_db::CollectionTracks*> (collection->getMusicRows().get());
    }

    ~PreviewRig()
    {
        previewer.releaseResources();
        tandro::test::runPendingMessages();
        collection->close();
    }

    core::Ref<tracks::Track> add (const juce::File& file)
    {
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        source->values[tracks::property::fullpath] = lube::Value::of<lube::StringType> (file.getFullPathName());
        source->values[tracks::property::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (file.getFileNameWithoutExtension());
        const auto result = rows->insertRow (source.get(), true);
        EXPECT_TRUE (result.accepted);
        return core::Ref<tracks::Track> (dynamic_cast<tracks::Track*> (rows->getRowById (result.rowId).get()));
    }

    /** A 4-second track of the test signal. */
    core::Ref<tracks::Track> track (const char* name)
    {
        juce::WavAudioFormat wav;
        const auto file = fileIn (folder, name);
        writeTestFile (wav, file, 2, 4 * 44100);
        return add (file);
    }

    /** Renders blocks, each once the read-ahead thread has what it wants. */
    void render (int blocks = 1)
    {
        for (int i = 0; i < blocks; ++i)
        {
            EXPECT_TRUE (tandro::test::waitUntil ([this] { return previewer.isReadAheadSettled(); }));
            out.clear();
            previewer.processBlock (out, midi);
            previewer.collectRetired();
        }
    }

    ScopedEngine engine;
    tandro::test::TempFolder folder;
    settings::SettingsManager manager;
    MediaFormatManager formats { nullptr };
    TrackPreviewerAudioProcessor previewer { {}, &formats };
    core::Ref<tracks_db::Collection> collection;
    tracks_db::CollectionTracks* rows = nullptr;
    juce::AudioBuffer<float> out { 2, block };
    juce::MidiBuffer midi;
};
} // namespace druvo::test
