// The deck's drop zone in a real main window over a real deck, with the
// browser's command providers and a real collection: desktop files and
// browser rows dropped on it come into the collection and the first one is
// loaded; autoplay refuses; clicks go through when nothing is dragged.

#include "CollectionHome.h"

#include <gorvi/gorvi_CollectionComponent.h>
#include <gorvi/gorvi_NodeCommandProvider.h>

#include <ScopedEngine.h>
#include <TracksDbTestSupport.h>

#include <druvo/deck_panel/druvo_DeckSliders.h>
#include <druvo/deck/druvo_GorviPlayer.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_panel/druvo_PlayerDropZone.h>
#include <druvo/deck_panel/druvo_PlayerPanelWidgets.h>
#include <druvo/session/druvo_PlayerSessionDeck.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/deck_panel/druvo_TempoEditor.h>
#include <druvo/deck_panel/druvo_TimeDisplay.h>
#include <druvo/waveform/druvo_WaveformView.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <services/services_Services.h>
#include <skarn/skarn_Window.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <task/task_Task.h>
#include <task/task_TaskManager.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include "CaseTable.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <AudioFiles.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace
{
namespace p = tracks::property;

juce::File writeSine (const juce::File& file)
{
    juce::AudioBuffer<float> buffer (2, 22050);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 44100.0));
    return tandro::test::writeWav (file, buffer, 44100.0) ? file : juce::File();
}

struct BusyAutoplay final : gorvi::AutoPlayController
{
    bool isBusy() const override { return true; }
};

/** Something beneath the zone that counts the presses it gets. */
struct Beneath final : juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

/** The program's main window holding deck A's waveform view with the drop
    zone over it, above a component that counts presses. */
struct DropZoneFixture : ::testing::Test
{
    DropZoneFixture()
    {
        collection = home.open();
        provider = gorvi::createNodeCommandProvider();
        stuff::NodeCommandProvider::setInstance (provider.get());

        graph.prepareToPlay (44100.0, 256);
        deck = new druvo::Player (1);
        deck->setAudioProcessor (&dynamic_cast<druvo::PlayerSessionDeck*> (graph.getDeck (0))->getPlayer());
        behaviour->handOverWait = [this] (int) { render(); };
        // A deck's error window is noted, not run: its modal loop would wait for a click.
        behaviour->runErrorWindow = [this] (juce::AlertWindow&, const juce::String& m) { shownErrors.add (m); };

        widgets.createWaveform (*deck, juce::Colour (240, 200, 48));
        zone = widgets.dropZone.get();
        content.setSize (400, 160);
        content.addAndMakeVisible (beneath);
        beneath.setBounds (content.getLocalBounds());
        content.addAndMakeVisible (*widgets.waveform);
        widgets.waveform->setBounds (0, 20, 400, 120);
        content.addAndMakeVisible (*zone);
        zone->setBounds (content.getLocalBounds());

        window = std::make_unique<skarn::Window> ("Drop", juce::Colours::black, 0, true);
        window->setUsingNativeTitleBar (false);
        window->setTitleBarHeight (0);
        window->setContentNonOwned (&content, true);
        window->setTopLeftPosition (30, 30);
        window->setVisible (true);
    }

    ~DropZoneFixture() override
    {
        skarn::Window::externalDragDropped();
        window->clearContentComponent();
        window = nullptr;
        deck->unloadTrack ({ .silent = true, .announce = false });
        ownedWidgets = nullptr; // its waveform deck lets go of the deck
        deck->setAudioProcessor (nullptr);
        gorvi::AutoPlayController::setInstance (nullptr);
        program::setTaskManager (nullptr);
        deck = nullptr;
        tandro::test::runPendingMessages();
        stuff::NodeCommandProvider::setInstance (nullptr);
        provider = nullptr;
        graph.releaseResources();
    }

    void render()
    {
        juce::AudioBuffer<float> block (12, 256);
        juce::MidiBuffer midi;
        block.clear();
        graph.processBlock (block, midi);
    }

    tracks_db::CollectionTracks* rows() const
    {
        return dynamic_cast<tracks_db::CollectionTracks*> (collection->getMusicRows().get());
    }

    /** Puts rows of the files into the collection directly, as the browser would have. */
    std::unique_ptr<lube::Status> insertTracks (const juce::StringArray& files, lube::IdSelection& added)
    {
        for (const auto& path : files)
        {
            core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
            source->values[p::fullpath] = lube::Value::of<lube::StringType> (path);
            source->values[p::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (juce::File (path).getFileNameWithoutExtension());
            const auto result = rows()->insertRow (source.get(), true);
            if (! result.accepted)
                return lube::Status::failure (9, "Not imported: " + path);
            added.add (result.rowId);
        }
        return lube::Status::ok();
    }

    core::Ref<tracks::Track> addTrack (const juce::String& name)
    {
        lube::IdSelection added;
        EXPECT_TRUE (lube::succeeded (insertTracks ({ writeSine (home.getChildFile (name)).getFullPathName() }, added).get()));
        return core::Ref<tracks::Track> (dynamic_cast<tracks::Track*> (rows()->getRowById (added.getId (0)).get()));
    }

    juce::String loadedName() const
    {
        auto& track = deck->getLoadedTrack();
        return track != nullptr ? juce::File (track->getFilePath()).getFileName() : juce::String();
    }

    /** A desktop file drag through the window's peer: over the zone, then dropped. */
    void dropFiles (const juce::StringArray& files)
    {
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        juce::ComponentPeer::DragInfo info { files, {}, peer->getComponent().getLocalPoint (zone, zone->getLocalBounds().getCentre()) };
        peer->handleDragMove (info); // the window takes it and raises the flag
        peer->handleDragMove (info); // now the zone is hit
        peer->handleDragDrop (info);
        tandro::test::runPendingMessages();
    }

    /** A payload key of the data pool holding a Uri of the collection's music rows. */
    juce::String rowsPayload (const std::vector<core::Ref<tracks::Track>>& tracks) const
    {
        lube::IdSelection ids;
        for (auto& t : tracks)
            ids.add (t->getId());
        return stuff::DragAndDropDataPool::instance().add (stuff::valueOfUri (stuff::makeIdSelectionUri (collection->getMusicUri(), ids)));
    }

    // The engine's format lists, reader threads and refresh, before the decks that use them.
    druvo::test::ScopedBehaviour behaviour;
    druvo::test::ScopedEngine engine;
    gorvi_test::CollectionHome home;
    tracks_db::Collection* collection = nullptr;
    core::Ref<gorvi::NodeCommandProvider> provider;
    druvo::SessionAudioProcessor graph { druvo::PlayerSessionDeck::createFactory(), nullptr };
    core::Ref<druvo::Player> deck;
    std::unique_ptr<druvo::PlayerPanelWidgets> ownedWidgets = std::make_unique<druvo::PlayerPanelWidgets>();
    druvo::PlayerPanelWidgets& widgets = *ownedWidgets;
    druvo::PlayerDropZone* zone = nullptr;
    juce::Component content;
    Beneath beneath;
    std::unique_ptr<skarn::Window> window;
    juce::StringArray shownErrors;
};
}

TEST_F (DropZoneFixture, ThreeDesktopFilesDroppedOnDeckAAddThreeRowsAndLoadTheFirst)
{
    ASSERT_NE (collection, nullptr);
    EXPECT_EQ (widgets.findById ("playerDropZoneA"), zone);
    EXPECT_EQ (zone->getName(), "dropZone");
    const auto before = rows()->getSize().get();
    juce::StringArray files;
    for (auto* name : { "one.wav", "two.wav", "three.wav" })
        files.add (writeSine (home.getChildFile (name)).getFullPathName());

    dropFiles (files);
    EXPECT_EQ (rows()->getSize().get(), before + 3);
    EXPECT_EQ (loadedName(), "one.wav");
    EXPECT_FALSE (skarn::Window::isExternalDragOver());
}

TEST_F (DropZoneFixture, RowsDroppedFromTheBrowserLoadTheFirstEvenBesideAJobThatNeverPauses)
{
    ASSERT_NE (collection, nullptr);
    auto first = addTrack ("first.wav");
    auto second = addTrack ("second.wav");

    task::TaskManager manager (1);
    manager.setSuspendWaitMs (50);
    program::setTaskManager (&manager);
    std::atomic<bool> entered { false }, release { false };
    struct Stubborn final : task::Task
    {
        Stubborn (std::atomic<bool>& e, std::atomic<bool>& r) : task::Task ("stubborn analysis"), entered (e), release (r) {}
        bool run() override
        {
            entered = true;
            while (! release) // never looks at a request to pause
                juce::Thread::sleep (1);
            return true;
        }
        std::atomic<bool>& entered;
        std::atomic<bool>& release;
    };
    core::Ref<Stubborn> job (new Stubborn (entered, release));
    task::ThreadPoolTaskJob poolJob (job.get(), job.get(), 0.5f, 0);
    manager.addJob (&poolJob);
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return entered.load(); }));

    const auto key = rowsPayload ({ first, second });
    EXPECT_TRUE (zone->isInterestedInDrag (key, nullptr));
    tandro::test::ScopedLogCapture log;
    const auto started = juce::Time::getMillisecondCounter();
    zone->itemDroppedOnZone (key, nullptr, 10, 10);
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 3000u);
    EXPECT_EQ (loadedName(), "first.wav");
    EXPECT_TRUE (log.contains ("\"stubborn analysis\" did not pause"));
    EXPECT_FALSE (manager.getPool().isSuspended());

    release = true;
    EXPECT_TRUE (tandro::test::waitUntil ([&] { return poolJob.getPool() == nullptr; }));
    program::setTaskManager (nullptr);
}

TEST_F (DropZoneFixture, WhileAutoplayIsBusyTheZoneRefusesShowsAutoAndLoadsNothing)
{
    ASSERT_NE (collection, nullptr);
    auto track = addTrack ("row.wav");
    const auto key = rowsPayload ({ track });
    EXPECT_TRUE (zone->isInterestedInDrag (key, nullptr));
    EXPECT_TRUE (zone->getDragCursor (0, 0) == zone->getAcceptCursor());

    gorvi::AutoPlayController::setInstance (new BusyAutoplay());
    EXPECT_TRUE (druvo::isAutoplayBusy());
    EXPECT_FALSE (zone->isInterestedInDrag (key, nullptr));
    EXPECT_FALSE (zone->isInterestedInFileDrag ({ "/tmp/x.wav" }));
    EXPECT_TRUE (zone->getDragCursor (0, 0) == zone->getRefuseCursor());

    dropFiles ({ writeSine (home.getChildFile ("refused.wav")).getFullPathName() });
    EXPECT_EQ (loadedName(), "");

    // "AUTO" over the waveform area, in deck A's amber.
    const auto image = tandro::test::paintToImage (content);
    const auto area = zone->getWaveformArea();
    EXPECT_EQ (area, juce::Rectangle<int> (0, 20, 400, 120));
    int amber = 0;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getGreen() > 160
                && image.getPixelAt (x, y).getBlue() < 90)
                ++amber;
    EXPECT_GT (amber, 50);
    EXPECT_EQ (image.getPixelAt (200, 5), tandro::test::paintToImage (content).getPixelAt (200, 5));
}

// Nothing else redraws an empty deck: when autoplay stops, the zone itself
// notices and clears "AUTO".
TEST_F (DropZoneFixture, AutoLeavesAnEmptyDeckWhenAutoplayStops)
{
    ASSERT_NE (collection, nullptr);
    EXPECT_EQ (loadedName(), "");
    gorvi::AutoPlayController::setInstance (new BusyAutoplay());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return zone->isShowingAutoplay(); }));
    gorvi::AutoPlayController::setInstance (nullptr);
    EXPECT_FALSE (druvo::isAutoplayBusy());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! zone->isShowingAutoplay(); }))
        << "the zone still shows AUTO after autoplay stopped";
}

TEST_F (DropZoneFixture, PayloadsThatAreNoUriWithASchemeAreRefused)
{
    auto& pool = stuff::DragAndDropDataPool::instance();
    const struct { const char* what; juce::String key; } cases[] = {
        { "a key not in the pool", "no such key" },
        { "a value that is no Uri", pool.add (lube::Value::of<lube::StringType> (juce::String ("/home/u/a.wav"))) },
        { "a Uri without a scheme", pool.add (stuff::valueOfUri (stuff::Uri ("/Music/a.wav"))) },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_FALSE (zone->isInterestedInDrag (c.key, nullptr));
        zone->itemDroppedOnZone (c.key, nullptr, 5, 5);
        EXPECT_EQ (loadedName(), "");
    }
}

TEST_F (DropZoneFixture, WithoutADragClicksPassThroughTheZone)
{
    // Above the waveform, the zone covers only the component beneath it.
    tandro::test::PeerInput input (content);
    EXPECT_FALSE (zone->hitTest (100, 10));
    EXPECT_EQ (content.getComponentAt (100, 10), &beneath);
    input.click ({ 100, 10 });
    EXPECT_EQ (beneath.presses, 1);
    EXPECT_NE (content.getComponentAt (100, 60), zone);

    // A desktop drag over the window: the zone takes the mouse.
    skarn::Window::externalDragEntered();
    EXPECT_TRUE (zone->hitTest (100, 10));
    EXPECT_EQ (content.getComponentAt (100, 10), zone);
    EXPECT_EQ (content.getComponentAt (100, 60), zone);
    skarn::Window::externalDragDropped();
    EXPECT_EQ (content.getComponentAt (100, 10), &beneath);
}

namespace
{
/** A provider whose drop command reports a failure after naming a target row. */
struct FailingProvider final : stuff::NodeCommandProvider
{
    struct Failing final : stuff::MoveCommand
    {
        explicit Failing (lube::Id id) { transferredIds.add (id); }
        juce::String getName() const override { return "failing"; }
        std::unique_ptr<lube::CommandResult> execute() override { return lube::Status::failure (4, "broken"); }
    };
    std::unique_ptr<lube::Command> getDropCommand (stuff::Node*, const juce::String&, int, int) override
    {
        return std::make_unique<Failing> (target);
    }
    std::unique_ptr<lube::Command> getFilesDropCommand (const stuff::Uri&, const juce::StringArray&) override
    {
        return std::make_unique<Failing> (target);
    }
    lube::Id target;
};
}

TEST_F (DropZoneFixture, AFailedCommandLoadsNothingAndTheDeckKeepsItsTrack)
{
    ASSERT_NE (collection, nullptr);
    auto kept = addTrack ("kept.wav");
    auto other = addTrack ("other.wav");
    ASSERT_TRUE (deck->loadTrackWithDefaults (kept));
    ASSERT_EQ (loadedName(), "kept.wav");

    core::Ref<FailingProvider> failing (new FailingProvider());
    failing->target = other->getId();
    stuff::NodeCommandProvider::setInstance (failing.get());
    zone->itemDroppedOnZone (rowsPayload ({ other }), nullptr, 5, 5);
    EXPECT_EQ (loadedName(), "kept.wav");
    zone->filesDroppedOnZone ({ juce::File (other->getFilePath()).getFullPathName() }, 5, 5);
    EXPECT_EQ (loadedName(), "kept.wav");

    // Files the provider has no command for: nothing either.
    stuff::NodeCommandProvider::setInstance (provider.get());
    zone->filesDroppedOnZone ({ home.getChildFile ("notes.txt").getFullPathName() }, 5, 5);
    EXPECT_EQ (loadedName(), "kept.wav");
}

TEST_F (DropZoneFixture, ABrokenAudioFileDroppedOnTheDeckAddsNothingAndTheDeckKeepsItsTrack)
{
    ASSERT_NE (collection, nullptr);
    auto kept = addTrack ("kept.wav");
    ASSERT_TRUE (deck->loadTrackWithDefaults (kept));
    const auto before = rows()->getSize().get();
    const auto broken = home.getChildFile ("broken.wav");
    broken.replaceWithText ("RIFF and no sound");

    dropFiles ({ broken.getFullPathName() });
    EXPECT_EQ (rows()->getSize().get(), before);
    EXPECT_EQ (loadedName(), "kept.wav");
    EXPECT_TRUE (broken.existsAsFile());
    // The deck says why, naming the file.
    ASSERT_EQ (shownErrors.size(), 1);
    EXPECT_TRUE (shownErrors[0].contains (broken.getFullPathName())) << shownErrors[0];
}

TEST_F (DropZoneFixture, SnapshotOfOneDecksWidgetsInARowWithTheZoneShowingAuto)
{
    gorvi::AutoPlayController::setInstance (new BusyAutoplay());
    struct Backdrop final : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
    } row;
    row.setSize (760, 160);
    druvo::TimeDisplay time ({}, true);
    time.setLength (200000.0);
    time.setPosition (83460.0);
    druvo::TempoEditor tempo (true);
    tempo.setColour (druvo::TempoEditor::restColour, juce::Colour (240, 200, 48));
    tempo.setTempo (127.996f);
    druvo::PitchDisplay pitch;
    pitch.setValue (1.08);
    druvo::AutoLoopDisplay loop;
    loop.setText ("1/4");
    druvo::PitchSlider slider;
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0.0, 1.0, 0.0);
    slider.setValue (0.6, juce::dontSendNotification);
    druvo::SeekLengthSlider seek;
    seek.setValue (4.0, juce::dontSendNotification);

    // The deck's area: its waveform with the drop zone over it, then the displays.
    content.removeChildComponent (&beneath);
    window->clearContentComponent();
    row.addAndMakeVisible (content);
    content.setBounds (0, 0, 400, 160);
    juce::Component* parts[] = { &time, &tempo, &pitch, &loop, &seek, &slider };
    const int widths[] = { 120, 100, 70, 70, 70, 30 };
    int y = 10;
    for (int i = 0; i < 5; ++i)
    {
        row.addAndMakeVisible (parts[i]);
        parts[i]->setBounds (410 + (i % 2) * 130, y, widths[i], 28);
        y += i % 2 == 1 ? 36 : 0;
    }
    row.addAndMakeVisible (slider);
    slider.setBounds (720, 5, 30, 150);
    window->setContentNonOwned (&row, true);
    EXPECT_TRUE (tandro::test::saveSnapshot (row).existsAsFile());
    window->clearContentComponent();
    row.removeChildComponent (&content);
    EXPECT_EQ (time.getText(), " 01:23:4");
}
