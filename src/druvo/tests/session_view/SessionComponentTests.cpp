#include "EngineTestSupport.h"
#include "GuiTestSupport.h"
#include "OfflineAudioDevice.h"
#include "ScopedEngine.h"
#include "SessionLayoutSupport.h"
#include "TestSupport.h"
#include "AnalysisTestSupport.h"
#include "CaseTable.h"
#include <TracksTestItems.h>
#include <TracksDbTestSupport.h>

#include <druvo/analysis/druvo_AnalysisTask.h>
#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/analysis/druvo_BeatTracker.h>
#include <druvo/analysis/druvo_BpmAnalyser.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/deck/druvo_CommandFactories.h>
#include <druvo/deck/druvo_GorviPlayer.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/deck_panel/druvo_PeakView.h>
#include <druvo/deck_panel/druvo_PlayerPanelUnit.h>
#include <druvo/deck_panel/druvo_PlayerPanelWidgets.h>
#include <druvo/device/druvo_AudioIO.h>
#include <druvo/device/druvo_VirtualAudioIO.h>
#include <druvo/sampler/druvo_PreviewPlayer.h>
#include <druvo/sampler/druvo_SamplePlayer.h>
#include <druvo/sampler_panel/druvo_SamplerComponent.h>
#include <druvo/sampler_panel/druvo_SamplerControlComponent.h>
#include <druvo/session/druvo_SamplerAudioProcessor.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/session/druvo_TrackPreviewerAudioProcessor.h>
#include <druvo/session_parts/druvo_QuantizeWrapper.h>
#include <druvo/session_parts/druvo_SystemMonitor.h>
#include <druvo/session_view/druvo_BeatMatcherComponent.h>
#include <druvo/session_view/druvo_SessionComponent.h>
#include <druvo/waveform/druvo_BeatGridController.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_LevelMeter.h>

#include <control/control_ControlCenter.h>
#include <control/control_ModifierMask.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <services/services_Services.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <task/task_TaskManager.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_Collection.h>

#include <druvo/deck_engine/druvo_ControlMediaManager.h>
#include <druvo/deck_panel/druvo_ExternalControlHud.h>
#include <druvo/deck_panel/druvo_ExternalControlWidgets.h>
#include <tracks_db/tracks_db_AutoPlaylistControllerListener.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using druvo::SessionComponent;
using druvo::SessionUnit;

namespace
{
/** A control centre installed as the program's for one test. */
struct InstalledControlCenter
{
    InstalledControlCenter() { program::setControlCenter (&centre); }
    ~InstalledControlCenter() { program::setControlCenter (nullptr); }
    control::ControlCenter centre;
};

/** The session over a test layout; the session is deleted before the layout, the layout before the engine. */
struct SessionComponentFixture
{
    explicit SessionComponentFixture (const juce::String& layout = druvo::test::sessionLayout(),
                                      tracks_db::AutoPlaylistControllerListeners* autoplay = nullptr)
        : skin (layout)
    {
        gorvi::PlayerRegistry::resetForTesting(); // made once per run, and each test is a run of its own
        druvo::SessionComponent::Options options;
        options.autoplayListeners = autoplay;
        options.recorder = &recorder;
        options.switchRecording = [this] (bool on) { switches.push_back (on); };
        auto& made = SessionComponent::create (&editorTarget, std::move (options));
        centre.centre.setRootTarget (&made);
        made.bindLayout();
    }

    ~SessionComponentFixture()
    {
        centre.centre.setRootTarget (nullptr);
        SessionComponent::deleteInstance();
    }

    SessionComponent& session() const { return *SessionComponent::getInstance(); }
    int indicator (SessionUnit::Kind kind, int index) const
    {
        return dynamic_cast<druvo::LayoutSessionUnit&> (session().getUnit (kind, index)).getIndicatorState();
    }
    void expectMapperIndices (int n) const
    {
        auto& mapper = session().getDeviceMapper();
        EXPECT_EQ (mapper.getActivePlayerIndex(), n);
        EXPECT_EQ (mapper.getActiveSamplerIndex(), n);
        EXPECT_EQ (mapper.getActiveFxIndex(), n);
    }

    // The engine of a test that made one with the offline device, else one without a device.
    druvo::test::ScopedEngine engine;
    InstalledControlCenter centre;
    druvo::test::SessionLayoutFixture skin;
    druvo::InertRecorder recorder;
    control::Controlled editorTarget;
    std::vector<bool> switches;
};

/** A collection of pattern tracks whose analysis the analysis task owner
    writes, and the program's audio interface over the offline device. */
struct SessionCollection
{
    SessionCollection()
    {
        tracks_db::initialise();
        tracks::test::registerTestStatusItems();
        tracks_db::analysisTaskProperties::allocate();
        druvo::initialiseMagnitudeTable();
        druvo::BpmSettingsListener::record (75, 150);
        collection = tracks_db::Collection::create (folder.getChildFile ("session.tandrodb"));
        rows = dynamic_cast<tracks_db::CollectionTracks*> (collection->getMusicRows().get());
        if (rows == nullptr)
            return;
        rows->setPeakFilesDirectory (folder.getChildFile ("Peak"));
        auto* owner = &audio.engine.getAnalysisTaskOwner();
        owner->setDatabase (&rows->getDatabase());
        owner->setTaskManager (&manager);
    }

    ~SessionCollection()
    {
        auto* owner = &audio.engine.getAnalysisTaskOwner();
        owner->cancelAll();
        owner->setTaskManager (nullptr);
        owner->setDatabase (nullptr);
        druvo::BpmSettingsListener::forget();
        tandro::test::runPendingMessages();
        collection->close();
    }

    /** A collection track over a pattern file of that many seconds and beats per minute. */
    core::Ref<tracks_db::CollectionTrack> add (const juce::String& name, double seconds = 4.0, double bpm = 120.0)
    {
        druvo::test::PatternSpec spec;
        spec.seconds = seconds;
        spec.bpm = bpm;
        const auto file = folder.getChildFile (name);
        if (rows == nullptr || ! druvo::test::writePattern (file, spec))
            return {};
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        source->values[tracks::property::fullpath] = lube::Value::of<lube::StringType> (file.getFullPathName());
        source->values[tracks::property::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (name);
        const auto inserted = rows->insertRow (source.get(), true);
        if (! inserted.accepted)
            return {};
        return core::Ref<tracks_db::CollectionTrack> (dynamic_cast<tracks_db::CollectionTrack*> (rows->getRowById (inserted.rowId).get()));
    }

    /** The tracks as a selection of the music node. */
    stuff::Uri selectionOf (std::initializer_list<tracks_db::CollectionTrack*> tracks) const
    {
        lube::IdSelection chosen;
        for (auto* track : tracks)
            chosen.add (track->getId());
        return stuff::makeIdSelectionUri (stuff::RepositoryRegistry::getNode (collection->getMusicUri())->getUri(), chosen);
    }

    druvo::test::OfflineEngine audio;
    tandro::test::TempFolder folder;
    core::Ref<tracks_db::Collection> collection;
    tracks_db::CollectionTracks* rows = nullptr;
    task::TaskManager manager { 2 };
};

/** The fixture's session started on the collection's offline device: a deck
    that waits for its processor to take a track renders a block. */
struct StartedSession
{
    StartedSession (SessionComponentFixture& f, SessionCollection& music)
    {
        f.session().startSession();
        behaviour->handOverWait = [&music] (int) { music.audio.device().renderBlocks (1); };
    }

    druvo::test::ScopedBehaviour behaviour;
};

/** The session started over a collection of two tracks. */
class SessionDecks : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (first != nullptr && second != nullptr); }

    SessionCollection music;
    core::Ref<tracks_db::CollectionTrack> first = music.add ("first.wav"), second = music.add ("second.wav");
    SessionComponentFixture f;
    StartedSession started { f, music };
};
}

TEST (SessionComponent, AfterStartUpDeckAHoldsTheFocus)
{
    SessionComponentFixture f;
    ASSERT_EQ (f.skin.loaded, 0);
    f.session().finishStartup();

    EXPECT_TRUE (f.skin.waitForFocus ("playerA"));
    EXPECT_EQ (f.session().getFocusedUnit(), &f.session().getUnit (SessionUnit::deckPanel, 0));
    EXPECT_EQ (f.session().getActivePlayerIndex(), 0);
    EXPECT_EQ (f.session().getActiveSamplerIndex(), 0);
    f.expectMapperIndices (1);
    EXPECT_EQ (f.indicator (SessionUnit::deckPanel, 0), 2);
    EXPECT_EQ (f.indicator (SessionUnit::samplerPanel, 0), 1);
    EXPECT_EQ (f.indicator (SessionUnit::fxSection, 0), 1);
    EXPECT_EQ (f.indicator (SessionUnit::deckPanel, 1), 0);
    juce::uint8 family = 0, index = 0;
    f.centre.centre.getFocusedDevice (family, index);
    EXPECT_EQ (family, control::FxFamily); // the last of the three
    EXPECT_EQ (index, 1);
}

TEST (SessionComponent, ASamplersLinkWhileItsDeckStandsPutsTheMatchersMeterOnTheSamplersClock)
{
    SessionComponentFixture f;
    auto* matcher = SessionComponent::getBeatMatcher();
    ASSERT_NE (matcher, nullptr);
    for (int side = 0; side < 2; ++side)
    {
        SCOPED_TRACE (side);
        auto* sampler = SessionComponent::getSamplerComponent (side);
        ASSERT_NE (sampler, nullptr);
        EXPECT_FALSE (matcher->isMeterSourceSampler (side));
        sampler->getControlBar().getEditor().setLinked (true);
        EXPECT_TRUE (matcher->isMeterSourceSampler (side));
        EXPECT_FALSE (matcher->isMeterSourceSampler (1 - side)) << "the other side keeps its deck";
        sampler->getControlBar().getEditor().setLinked (false);
        EXPECT_FALSE (matcher->isMeterSourceSampler (side));
    }
}

TEST (SessionComponent, EitherCommandTwiceReturnsToDeckA)
{
    for (auto command : { (juce::CommandID) druvo::SessionCommandIds::activateNextPlayer,
                          (juce::CommandID) druvo::SessionCommandIds::activatePreviousPlayer })
    {
        SCOPED_TRACE (command);
        SessionComponentFixture f;
        f.session().finishStartup();
        ASSERT_TRUE (f.skin.waitForFocus ("playerA"));

        ASSERT_TRUE (f.skin.holdSystemFocus());
        EXPECT_TRUE (f.session().invokeDirectly (command, false));
        EXPECT_TRUE (f.skin.waitForFocus ("playerB"));
        EXPECT_EQ (f.session().getActivePlayerIndex(), 1);
        f.expectMapperIndices (2);
        EXPECT_EQ (f.indicator (SessionUnit::deckPanel, 1), 2);
        EXPECT_EQ (f.indicator (SessionUnit::deckPanel, 0), 0);

        ASSERT_TRUE (f.skin.holdSystemFocus());
        EXPECT_TRUE (f.session().invokeDirectly (command, false));
        EXPECT_TRUE (f.skin.waitForFocus ("playerA"));
        EXPECT_EQ (f.session().getActivePlayerIndex(), 0);
        f.expectMapperIndices (1);
    }
}

TEST (SessionComponent, TheCommandsAreDescribedInTheSessionCategory)
{
    SessionComponentFixture f;
    struct Case { juce::CommandID id; const char* name; const char* description; };
    for (const Case c : { Case { 0x20001, "ActivateNextPlayer", "Activate next Player" },
                          Case { 0x20002, "ActivatePreviousPlayer", "Activate previous Player" } })
    {
        SCOPED_TRACE (c.name);
        juce::ApplicationCommandInfo info (c.id);
        f.session().getCommandInfo (c.id, info);
        EXPECT_EQ (info.shortName, c.name);
        EXPECT_EQ (info.description, c.description);
        EXPECT_EQ (info.categoryName, "Session");
        control::ControlInfo control;
        EXPECT_TRUE (f.session().findControlInfo (control::ControlAddress::application ((int) c.id), control));
    }
    juce::ApplicationCommandInfo other (0x20003);
    EXPECT_FALSE (druvo::describeSessionCommand (0x20003, other));
    EXPECT_TRUE (other.shortName.isEmpty());
    EXPECT_FALSE (f.session().invokeDirectly (0x20003, false));
}

TEST (SessionComponent, FocusingTheSecondSamplerMovesTheSideButNotTheDeck)
{
    SessionComponentFixture f;
    f.session().finishStartup();
    ASSERT_TRUE (f.skin.waitForFocus ("playerA"));

    ASSERT_TRUE (f.skin.focusOn ("sampler2"));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return f.session().getActiveSamplerIndex() == 1; }));
    f.expectMapperIndices (2);
    EXPECT_EQ (f.session().getActivePlayerIndex(), 0);
    EXPECT_EQ (f.session().getFocusedUnit(), &f.session().getUnit (SessionUnit::samplerPanel, 1));
    EXPECT_EQ (f.indicator (SessionUnit::samplerPanel, 1), 2);
    EXPECT_EQ (f.indicator (SessionUnit::deckPanel, 1), 1);
    EXPECT_EQ (f.indicator (SessionUnit::deckPanel, 0), 0);

    // Pad 0 of the active sampler for negative indices.
    auto* graph = SessionComponent::getSessionAudioProcessor();
    ASSERT_NE (graph, nullptr);
    SessionComponent::getInstance()->startSession();
    EXPECT_EQ (SessionComponent::getSamplePlayer (-1, -1)->getAudioProcessor(), graph->getSampler (1)->getSamplePlayerProcessor (0));
    EXPECT_EQ (SessionComponent::getSamplePlayer (0, 3)->getAudioProcessor(), graph->getSampler (0)->getSamplePlayerProcessor (3));
    EXPECT_EQ (SessionComponent::getSamplePlayer (0, 8), nullptr);
}

TEST (SessionComponent, ThePreviewPlayerDrivesTheGraphsPreviewer)
{
    SessionComponentFixture f;
    auto* preview = SessionComponent::getPreviewPlayer();
    ASSERT_NE (preview, nullptr);
    preview->setGain (0.3f);
    EXPECT_FLOAT_EQ (SessionComponent::getSessionAudioProcessor()->getPreviewer().getGain(), 0.3f);
    EXPECT_FALSE (preview->isPreviewOn());
}

TEST (SessionComponent, PadCountsAndTheAccessorsWithoutASession)
{
    struct Case { int sampler; int pads; };
    for (const Case c : { Case { 0, 8 }, Case { 1, 8 }, Case { 5, 8 }, Case { -1, 8 } })
    {
        SCOPED_TRACE (c.sampler);
        EXPECT_EQ (SessionComponent::getNumPads (c.sampler), c.pads);
    }
    EXPECT_EQ (SessionComponent::getInstance(), nullptr);
    EXPECT_EQ (SessionComponent::getSamplePlayer (-1, -1), nullptr);
    EXPECT_EQ (SessionComponent::getActivePlayer(), nullptr);
    EXPECT_EQ (SessionComponent::getSessionAudioProcessor(), nullptr);
    EXPECT_EQ (SessionComponent::getPreviewPlayer(), nullptr);
    SessionComponent::deleteInstance(); // nothing to delete
    EXPECT_EQ (SessionComponent::getNumPlayers(), 2);
    EXPECT_EQ (SessionComponent::getNumSamplers(), 2);
}

TEST (SessionComponent, WithoutASessionBlockTheIndicatorsNeverChange)
{
    SessionComponentFixture f (druvo::test::sessionLayout ({}, false));
    ASSERT_EQ (f.skin.loaded, 0);
    f.session().finishStartup();
    f.session().invokeDirectly (druvo::SessionCommandIds::activateNextPlayer, false);
    f.skin.find ("sampler2")->grabKeyboardFocus();
    EXPECT_TRUE (tandro::test::runPendingMessages());
    for (auto kind : { SessionUnit::deckPanel, SessionUnit::samplerPanel, SessionUnit::fxSection })
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ (f.indicator (kind, i), 0);
    f.expectMapperIndices (1);
    EXPECT_EQ (f.session().getActivePlayerIndex(), 0);
    EXPECT_EQ (f.session().getActiveSamplerIndex(), 0);
}

TEST (SessionComponent, MissingBlocksAreSkipped)
{
    SessionComponentFixture f (druvo::test::sessionLayout ({ "playerB", "sampler1", "fx2Label" }));
    ASSERT_EQ (f.skin.loaded, 0);
    f.session().finishStartup();
    f.session().invokeDirectly (druvo::SessionCommandIds::activateNextPlayer, false);
    // Deck B has no block: it becomes the focused unit, the focus stays where it was.
    EXPECT_EQ (f.session().getActivePlayerIndex(), 1);
    EXPECT_EQ (f.session().getActiveSamplerIndex(), 1);
    f.skin.find ("fx1Label")->setWantsKeyboardFocus (true); // as the effect panel's widgets do
    ASSERT_TRUE (f.skin.focusOn ("fx1Label"));
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (f.session().getActiveSamplerIndex(), 0);
}

TEST (SessionComponent, TheDeckPanelsRegisterTheirWidgetsUnderTheDecksSkinIds)
{
    SessionComponentFixture f;
    auto& factory = maquillage::LayoutManager::getInstance()->getFactory();
    for (int k = 0; k < 2; ++k)
    {
        auto* unit = dynamic_cast<druvo::PlayerPanelUnit*> (&f.session().getUnit (SessionUnit::deckPanel, k));
        ASSERT_NE (unit, nullptr);
        ASSERT_NE (unit->getPanel().getWidgets(), nullptr);
        const auto ids = druvo::PlayerPanelWidgets::getSkinIds (k == 0);
        EXPECT_EQ (ids.size(), 62);
        for (const auto& id : ids)
        {
            SCOPED_TRACE (id.toStdString());
            auto* widget = unit->getPanel().getWidgets()->findById (id);
            ASSERT_NE (widget, nullptr);
            EXPECT_EQ (factory.findNativeComponent (id), widget);
        }
    }
}

TEST (SessionComponent, TheDecksLiveInTheRegistryWhichIsMadeOnlyOnce)
{
    auto f = std::make_unique<SessionComponentFixture>();
    auto* registry = SessionComponent::getPlayerRegistry();
    ASSERT_NE (registry, nullptr);
    ASSERT_EQ (registry->size(), 2);
    ASSERT_NE (SessionComponent::getPlayer (0), nullptr);
    EXPECT_EQ (registry->getPlayer (0).get(), static_cast<gorvi::Player*> (SessionComponent::getPlayer (0)));
    EXPECT_EQ (registry->getPlayer (1).get(), static_cast<gorvi::Player*> (SessionComponent::getPlayer (1)));
    EXPECT_EQ (SessionComponent::getActivePlayer(), SessionComponent::getPlayer (0));
    EXPECT_EQ (SessionComponent::getPlayer (2), nullptr);

    f.reset();
    EXPECT_EQ (SessionComponent::getPlayerRegistry(), nullptr);
    EXPECT_EQ (SessionComponent::getPlayerRegistry(), nullptr); // and it is not made again
}

TEST (SessionComponent, TwoLayoutRestoresSubscribeTheRecorderOnce)
{
    SessionComponentFixture f;
    f.session().restoreLayout();
    f.session().restoreLayout();
    EXPECT_EQ (f.recorder.getNumListeners(), 1);
    SessionComponent::deleteInstance();
    EXPECT_EQ (f.recorder.getNumListeners(), 0);
}

TEST (SessionComponent, TheInputMetersQuantizeAndClockWaitUnderTheirSkinIds)
{
    SessionComponentFixture f;
    auto& factory = maquillage::LayoutManager::getInstance()->getFactory();
    auto& session = f.session();
    for (int side : { 0, 1 })
    {
        auto* meter = session.getInputMeter (side);
        ASSERT_NE (meter, nullptr);
        EXPECT_EQ (factory.findNativeComponent (side == 0 ? "leftInputMeter" : "rightInputMeter"), meter);
        // One decibel above full scale at the top, two bars two pixels apart.
        EXPECT_NEAR (meter->getFullScale(), std::pow (10.0, 1.0 / 20.0), 1.0e-9);
        EXPECT_EQ (meter->getGap(), 2);
        EXPECT_FALSE (meter->showsPeaks());
        auto* look = dynamic_cast<druvo::DruvoLookAndFeel*> (&meter->getLookAndFeel());
        ASSERT_NE (look, nullptr);
        EXPECT_EQ (look->getColour (druvo::DruvoLookAndFeel::meterUnlitColourId), juce::Colour (0x00ffffff));
    }
    EXPECT_EQ (session.getInputMeter (2), nullptr);
    ASSERT_NE (session.getQuantizeWrapper(), nullptr);
    EXPECT_EQ (factory.findNativeComponent ("toggleQuantize"), session.getQuantizeWrapper()->getButton());
    EXPECT_EQ (factory.findNativeComponent ("systemMonitor"), session.getSystemMonitor());

    SessionComponent::deleteInstance();
    for (const auto* id : { "leftInputMeter", "rightInputMeter", "toggleQuantize", "systemMonitor" })
        EXPECT_EQ (factory.findNativeComponent (id), nullptr) << id << " outlives the session";
}

TEST (SessionComponent, TheControlDecksOverlaysWaitUnderTheirSkinIdsOverTheSessionsEngine)
{
    ASSERT_FALSE (druvo::ExternalControlFactory::hasManager());
    tracks_db::AutoPlaylistControllerListeners autoplay;
    {
        SessionComponentFixture f (druvo::test::sessionLayout(), &autoplay);
        auto& factory = maquillage::LayoutManager::getInstance()->getFactory();
        auto& session = f.session();
        for (int side : { 0, 1 })
        {
            auto* hud = session.getExternalControlHud (side);
            ASSERT_NE (hud, nullptr);
            const juce::String n (side + 1);
            EXPECT_EQ (factory.findNativeComponent ("aDeck" + n), (juce::Component*) &hud->getDeckAButton());
            EXPECT_EQ (factory.findNativeComponent ("bDeck" + n), (juce::Component*) &hud->getDeckBButton());
            EXPECT_EQ (factory.findNativeComponent ("qualityMeter" + n), (juce::Component*) &hud->getLevelMeter());
            EXPECT_EQ (factory.findNativeComponent (side == 0 ? "extControlLeft" : "extControlRight"),
                       (juce::Component*) &hud->getDeckView());
        }
        EXPECT_EQ (session.getExternalControlHud (2), nullptr);
        // The session made the engine on this thread; the graph runs over it.
        EXPECT_TRUE (druvo::ExternalControlFactory::hasManager());
        EXPECT_EQ (session.getControlMediaManager(), &druvo::ExternalControlFactory::getManager (nullptr));

        // Autoplay reaches both overlays: their buttons take no clicks while it runs.
        autoplay.sendStateChanged (true);
        EXPECT_FALSE (session.getExternalControlHud (0)->getDeckAButton().isControlled());
        EXPECT_FALSE (session.getExternalControlHud (1)->getDeckBButton().isControlled());
        autoplay.sendStateChanged (false);
        EXPECT_TRUE (session.getExternalControlHud (1)->getDeckBButton().isControlled());

        SessionComponent::deleteInstance();
        for (const auto* id : { "aDeck1", "bDeck1", "qualityMeter1", "extControlLeft", "aDeck2", "extControlRight" })
            EXPECT_EQ (factory.findNativeComponent (id), nullptr) << id << " outlives the session";
        // The engine went with the session that made it.
        EXPECT_FALSE (druvo::ExternalControlFactory::hasManager());
        EXPECT_EQ (autoplay.getNumListeners(), 0);
    }
}

TEST (SessionComponent, AVideoPluginsTargetJoinsTheDevicesAsVideoOne)
{
    SessionComponentFixture f;
    auto& mapper = f.session().getDeviceMapper();
    const int before = mapper.getNumControls();
    f.session().attachPlugin (nullptr);
    f.session().detachPlugin (nullptr);
    EXPECT_EQ (mapper.getNumControls(), before) << "no plug-in, no change";

    struct Grids : druvo::BeatGridControllerListener
    {
        void editorShownChanged (druvo::BeatGridController*, bool shown) override { heard.add ("editor " + juce::String ((int) shown)); }
        void beatRangeChanged (druvo::BeatGridController*) override {}
        void gridChanged (druvo::BeatGridController*) override {}
        juce::StringArray heard;
    };
    struct Plugin : druvo::VideoPluginHost
    {
        Plugin() { target.addControlWithoutAccessor (1, "Fade", "Fade", false); }
        control::Controllable* getVideoTarget() override { return &target; }
        druvo::BeatGridControllerListener* getBeatGridListener() override { return &grids; }
        control::Controlled target;
        Grids grids;
    } plugin;
    f.session().attachPlugin (&plugin);
    EXPECT_EQ (mapper.getNumControls(), before + 1);
    // Attached again, it is still one device, which one detach forgets.
    f.session().attachPlugin (&plugin);
    EXPECT_EQ (mapper.getNumControls(), before + 1) << "the plug-in's target was added twice";

    // Attached, it hears each deck panel's grid editor.
    auto& gridA = dynamic_cast<druvo::PlayerPanelUnit&> (f.session().getUnit (SessionUnit::deckPanel, 0)).getPanel().getBeatGridController();
    auto& gridB = dynamic_cast<druvo::PlayerPanelUnit&> (f.session().getUnit (SessionUnit::deckPanel, 1)).getPanel().getBeatGridController();
    gridA.performGridCommand (druvo::BeatGridController::hideShowGridEdit, true);
    gridB.performGridCommand (druvo::BeatGridController::hideShowGridEdit, false);
    EXPECT_EQ (plugin.grids.heard, juce::StringArray ("editor 1", "editor 0"));

    f.session().detachPlugin (&plugin);
    EXPECT_EQ (mapper.getNumControls(), before);
    gridA.performGridCommand (druvo::BeatGridController::hideShowGridEdit, false);
    EXPECT_EQ (plugin.grids.heard.size(), 2) << "heard after it was detached";
}

TEST (SessionComponent, DeclaresTheModifierChannelsOfTheMappings)
{
    SessionComponentFixture f;
    auto& centre = f.centre.centre;
    juce::StringArray names;
    for (int i = 0; i < centre.getNumControls(); ++i)
    {
        control::ControlInfo info;
        if (centre.getControlInfo (i, info) && info.address.getSpace() == control::ControlAddress::ModifierSpace)
            names.add (juce::String (info.address.getByte (0)) + " " + info.name + " / " + info.label);
    }
    juce::StringArray expected;
    for (int c = 1; c <= 9; ++c)
        expected.add (juce::String (c) + " ShiftLogic" + juce::String (c) + " / Shift Logic " + juce::String (c));
    expected.add ("10 ShiftSelector / Shift Selector");
    EXPECT_EQ (names, expected);

    for (int c = 1; c <= 10; ++c)
    {
        SCOPED_TRACE (c);
        EXPECT_EQ (control::getModifierChannelKind (c), c < 10 ? 1 : 2);
    }
    // The ten channels fill the 12-bit word exactly.
    EXPECT_EQ (control::ModifierMask::getChannelOffset (10) + control::ModifierMask::getChannelWidth (10), 12);
}

TEST (SessionComponent, TheRecorderTargetStartsRecordingAndShowsTheState)
{
    SessionComponentFixture f;
    auto& centre = f.centre.centre;
    const control::ControlAddress record (control::RecorderFamily, 1, 0, 1), state (control::RecorderFamily, 1, 0, 2);

    EXPECT_TRUE (centre.perform (control::ControlCommand (record, control::ControlAction (control::ControlAction::SetLogic,
                                                                                          control::ControlValue::logic (true))),
                                 centre.getModifiers()));
    ASSERT_EQ (f.switches.size(), 1u);
    EXPECT_TRUE (f.switches[0]);

    struct Case { const char* name; bool armed, recording; int state; };
    for (const Case c : { Case { "idle", false, false, 0 }, Case { "recording", false, true, 1 },
                          Case { "armed", true, false, 2 }, Case { "armed while recording", true, true, 2 } })
    {
        SCOPED_TRACE (c.name);
        f.recorder.setState (c.armed, c.recording);
        control::ControlValue value;
        ASSERT_TRUE (f.session().getDeviceMapper().getControlValue (state, value));
        EXPECT_EQ (value.getInteger(), c.state);
        ASSERT_TRUE (f.session().getDeviceMapper().getControlValue (record, value));
        EXPECT_EQ (value.getLogic(), c.recording);
    }

    EXPECT_TRUE (centre.perform (control::ControlCommand (record, control::ControlAction (control::ControlAction::SetLogic,
                                                                                          control::ControlValue::logic (false))),
                                 centre.getModifiers()));
    ASSERT_EQ (f.switches.size(), 2u);
    EXPECT_FALSE (f.switches[1]);
}

TEST (SessionComponent, TheRecorderTargetBroadcastsBothStates)
{
    struct Listener : control::StateChangeListener
    {
        // The mixer panel's states (its skin binding) are not the recorder's.
        void stateChanged (const control::ControlState& s) override
        {
            if (s.address.getFamily() == control::RecorderFamily)
                states.push_back (s);
        }
        std::vector<control::ControlState> states;
    } listener;
    SessionComponentFixture f;
    f.centre.centre.addStateChangeListener (&listener);
    f.session().restoreLayout();
    f.recorder.setState (true, false);
    f.centre.centre.removeStateChangeListener (&listener);
    ASSERT_EQ (listener.states.size(), 2u);
    EXPECT_EQ (listener.states[0].address, control::ControlAddress (control::RecorderFamily, 1, 0, 1));
    EXPECT_FALSE (listener.states[0].value.getLogic());
    EXPECT_EQ (listener.states[1].address, control::ControlAddress (control::RecorderFamily, 1, 0, 2));
    EXPECT_EQ (listener.states[1].value.getInteger(), 2);
}

TEST (SessionComponent, StartedOnTheOfflineDeviceTheGraphRendersInRealTime)
{
    druvo::test::OfflineEngine audio;
    SessionComponentFixture f;
    f.session().startSession();
    for (int i = 0; i < 2; ++i)
        EXPECT_NE (SessionComponent::getPlayer (i)->getAudioProcessor(), nullptr);
    auto& device = audio.device();
    ASSERT_TRUE (device.renderBlocks (4)); // warm-up

    // The same graph, every block under the real-time guard.
    auto& io = audio.io();
    tandro::test::RealtimeCallbackCheck check (io);
    device.start (&check);
    EXPECT_TRUE (device.renderBlocks (16));
    device.start (&io);
    EXPECT_EQ (check.blocks(), 16);
    EXPECT_TRUE (check.allBlocksRealtimeSafe());
}

TEST (SessionComponent, DeletingWhileBlocksRunFreesNothingTheCallbackUses)
{
    druvo::test::OfflineEngine audio;
    auto f = std::make_unique<SessionComponentFixture>();
    f->session().startSession();
    auto& device = audio.device();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audioThread ([&] {
        while (! stop.load())
            if (device.render (256))
                ++blocks;
    });
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return blocks.load() > 20; }, 20000));
    f.reset(); // deletes the session while blocks run
    const int atDeletion = blocks.load();
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return blocks.load() > atDeletion + 20; }, 20000));
    stop = true;
    audioThread.join();
    EXPECT_EQ (SessionComponent::getInstance(), nullptr);
}

TEST (SessionComponent, SnapshotOfTheMainWindowWithDeckBFocused)
{
    SessionComponentFixture f;
    f.session().finishStartup();
    ASSERT_TRUE (f.skin.waitForFocus ("playerA"));
    ASSERT_TRUE (f.skin.holdSystemFocus());
    f.session().invokeDirectly (druvo::SessionCommandIds::activateNextPlayer, false);
    ASSERT_TRUE (f.skin.waitForFocus ("playerB"));
    EXPECT_EQ (f.indicator (SessionUnit::deckPanel, 1), 2);
    const auto file = tandro::test::saveSnapshot (f.skin.content);
    EXPECT_TRUE (file.existsAsFile());
}

TEST (SessionComponent, ADeckAnalysesATrackLoadedWithoutItsAnalysis)
{
    SessionCollection music;
    auto track = music.add ("beats.wav", 12.0);
    ASSERT_NE (track, nullptr);
    ASSERT_NE (track->getAnalysisStatusKind(), tracks_db::AnalysisStatus::existing);

    {
        SessionComponentFixture f;
        const StartedSession started (f, music);
        auto* deck = SessionComponent::getPlayer (0);
        ASSERT_TRUE (deck->loadTrackWithDefaults (core::Ref<tracks::Track> (track.get())));
        // Analysed on the spot, before the load returned.
        EXPECT_EQ (track->getAnalysisStatusKind(), tracks_db::AnalysisStatus::existing);
        ASSERT_NE (track->getAnalysisResult(), nullptr);
        EXPECT_TRUE (track->getAnalysisResult()->hasPeaks());
        deck->unloadTrack ({ .silent = true, .announce = false });
    }
}

//==============================================================================
TEST_F (SessionDecks, TheLoadCommandLoadsTheSelectionsTrackIntoTheNamedDeckWhenItRuns)
{
    f.session().finishStartup();
    ASSERT_TRUE (f.skin.waitForFocus ("playerA"));
    auto& factory = druvo::LoadInPlayerCommandFactory::getInstance();
    factory.setCreator (druvo::LoadPlayerCommand::creatorFor (f.session()));

    // The active deck is the one active when the command runs.
    const struct { const char* file; int deck; bool deckBActiveFirst; int loaded; } cases[] = {
        { "a.wav", 0, false, 0 },
        { "b.wav", 1, false, 1 },
        { "c.wav", druvo::DeckAccess::activeDeck, false, 0 },
        { "d.wav", druvo::DeckAccess::activeDeck, true, 1 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        auto track = music.add (c.file);
        ASSERT_NE (track, nullptr);
        auto command = factory.create (music.selectionOf ({ track.get() }), c.deck, false, true, true);
        ASSERT_NE (command, nullptr);
        EXPECT_EQ (command->getName(), "load");
        if (c.deckBActiveFirst)
        {
            ASSERT_TRUE (f.skin.holdSystemFocus());
            f.session().invokeDirectly (druvo::SessionCommandIds::activateNextPlayer, false);
            ASSERT_TRUE (f.skin.waitForFocus ("playerB"));
        }
        EXPECT_TRUE (lube::succeeded (command->execute().get()));
        EXPECT_EQ (SessionComponent::getPlayer (c.loaded)->getLoadedTrack(), track);
    }
    factory.setCreator (nullptr);
}

TEST_F (SessionDecks, ALoadFollowsTheDecksRefusals)
{
    auto* deckA = SessionComponent::getPlayer (0);
    auto* deckB = SessionComponent::getPlayer (1);
    ASSERT_TRUE (f.session().loadSelection (music.selectionOf ({ first.get() }), 0, {}));
    deckA->play();

    // In order: the playing deck A with the security setting on (the default).
    const struct { const char* what; tracks_db::CollectionTrack* track; int deck; bool force; bool loaded; tracks_db::CollectionTrack* inA; tracks_db::CollectionTrack* inB; } steps[] = {
        { "a playing deck refuses", second.get(), 0, false, false, first.get(), nullptr },
        { "unless forced", second.get(), 0, true, true, second.get(), nullptr },
        { "a stopped deck takes a track", first.get(), 1, false, true, second.get(), first.get() },
        { "the other deck's track makes the deck its clone instead", second.get(), 1, false, false, second.get(), second.get() },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        druvo::DeckLoadOptions options;
        options.force = step.force;
        EXPECT_EQ (f.session().loadSelection (music.selectionOf ({ step.track }), step.deck, options), step.loaded);
        EXPECT_EQ (deckA->getLoadedTrack().get(), step.inA);
        EXPECT_EQ (deckB->getLoadedTrack().get(), step.inB);
    }
    // No deck, no row: nothing loads.
    deckB->unloadTrack (nullptr);
    EXPECT_FALSE (f.session().loadSelection (music.selectionOf ({ first.get() }), 3, {}));
    EXPECT_FALSE (f.session().loadSelection (music.selectionOf ({}), 1, {}));
    EXPECT_EQ (deckB->getLoadedTrack(), nullptr);
}

TEST_F (SessionDecks, ABusyDeckIsAPlayingDeckThatHoldsATrackOfTheRows)
{
    ASSERT_TRUE (f.session().loadSelection (music.selectionOf ({ first.get() }), 1, {}));

    const auto busy = [&] (std::initializer_list<tracks_db::CollectionTrack*> tracks)
    {
        auto rows = stuff::RepositoryRegistry::getQueriedRows (music.selectionOf (tracks), true);
        return rows != nullptr && f.session().isLoadedInBusyDeck (*rows);
    };
    EXPECT_FALSE (busy ({ first.get() })) << "a stopped deck can be emptied";
    SessionComponent::getPlayer (1)->play();
    EXPECT_TRUE (busy ({ first.get() }));
    EXPECT_TRUE (busy ({ second.get(), first.get() }));
    EXPECT_FALSE (busy ({ second.get() }));
}

// Deck panel "sync" on B with two analysed, playing decks: B takes A's tempo
// and beat phase at the next block.
TEST (SessionComponent, SyncOnDeckBLocksItsTempoAndBeatsToDeckA)
{
    SessionCollection music;
    auto slow = music.add ("kicks120.wav", 20.0, 120.0), fast = music.add ("kicks126.wav", 20.0, 126.0);
    ASSERT_TRUE (slow != nullptr && fast != nullptr);
    SessionComponentFixture f;
    const StartedSession started (f, music);
    auto* deckA = SessionComponent::getPlayer (0);
    auto* deckB = SessionComponent::getPlayer (1);
    // The load analyses the tracks; the decks take the grids when the
    // analyses end.
    ASSERT_TRUE (deckA->loadTrackWithDefaults (core::Ref<tracks::Track> (slow.get())));
    ASSERT_TRUE (deckB->loadTrackWithDefaults (core::Ref<tracks::Track> (fast.get())));
    tandro::test::runPendingMessages();
    auto& device = music.audio.device();
    deckA->play();
    deckB->play();
    ASSERT_TRUE (device.renderBlocks (40));
    auto* clockA = deckA->getAudioProcessor();
    auto* clockB = deckB->getAudioProcessor();
    ASSERT_TRUE (clockA->isRunning() && clockB->isRunning());
    ASSERT_GT (std::abs (clockB->getTempo (false) - clockA->getTempo (false)), 3.0);
    // The deck panel's "sync" of deck B: one alignment at the next block.
    const auto sync = control::ControlCommand (control::ControlAddress (control::SyncToolsFamily, 1, 0, 6),
                                               control::ControlAction (control::ControlAction::Trigger));
    EXPECT_TRUE (f.centre.centre.perform (sync, control::Modifiers()));
    EXPECT_EQ (SessionComponent::getSessionAudioProcessor()->getQueuedAlignmentCount(), 1);
    ASSERT_TRUE (device.renderBlocks (20));
    EXPECT_NEAR (clockB->getTempo (false), clockA->getTempo (false), 0.01);
    const double apart = clockB->msToNearestBeat (3, 0.0) - clockA->msToNearestBeat (3, 0.0);
    EXPECT_LT (std::abs (std::remainder (apart, clockA->beatLengthMs (3))), 10.0);
    for (auto* deck : { deckA, deckB })
    {
        deck->pause();
        deck->unloadTrack ({ .silent = true, .announce = false });
    }
}

//==============================================================================
namespace
{
/** Drops go through a provider whose drop command brings the chosen track
    "into" the music and notes whether the background jobs were paused while
    it ran. */
class NotingDropProvider final : public stuff::NodeCommandProvider
{
public:
    struct Transfer final : stuff::MoveCommand
    {
        Transfer (NotingDropProvider& o) : owner (o) {}
        juce::String getName() const override { return "transfer"; }
        std::unique_ptr<lube::CommandResult> execute() override
        {
            auto* manager = program::getTaskManager();
            owner.pausedDuringDrop = manager != nullptr && manager->getPool().isSuspended();
            transferredIds.add (owner.track->getId());
            return nullptr;
        }
        NotingDropProvider& owner;
    };

    std::unique_ptr<lube::Command> getDropCommand (stuff::Node*, const juce::String&, int, int) override
    {
        return track != nullptr ? std::make_unique<Transfer> (*this) : nullptr;
    }

    tracks_db::CollectionTrack* track = nullptr;
    bool pausedDuringDrop = false;
};
} // namespace

// Rows dropped on the beat matcher: on the upper half they load deck A, on
// the lower half deck B, while the background jobs run on; each half follows
// its deck panel's beat-grid controller.
TEST_F (SessionDecks, ASamplersLinkWhileItsDeckPlaysLeavesTheMatchersMeterOnTheDeck)
{
    auto* deckA = SessionComponent::getPlayer (0);
    ASSERT_TRUE (deckA->loadTrackWithDefaults (core::Ref<tracks::Track> (first.get())));
    tandro::test::runPendingMessages();
    deckA->play();
    ASSERT_TRUE (music.audio.device().renderBlocks (20));
    ASSERT_TRUE (deckA->getAudioProcessor()->isRunning());
    auto* matcher = SessionComponent::getBeatMatcher();
    auto& editor = SessionComponent::getSamplerComponent (0)->getControlBar().getEditor();
    editor.setLinked (true);
    EXPECT_FALSE (matcher->isMeterSourceSampler (0)) << "the deck's clock runs: the meter stays with it";
    editor.setLinked (false);
    EXPECT_FALSE (matcher->isMeterSourceSampler (0));
    deckA->pause();
    deckA->unloadTrack ({ .silent = true, .announce = false });
}

TEST_F (SessionDecks, RowsDroppedOnTheBeatMatcherLoadTheDeckOfTheirHalfWhileTheJobsRunOn)
{
    auto* matcher = SessionComponent::getBeatMatcher();
    ASSERT_NE (matcher, nullptr);
    for (int k = 0; k < 2; ++k)
    {
        auto* unit = dynamic_cast<druvo::PlayerPanelUnit*> (&f.session().getUnit (SessionUnit::deckPanel, k));
        ASSERT_NE (unit, nullptr);
        EXPECT_EQ (matcher->getBeatGridController (k), &unit->getPanel().getBeatGridController()) << k;
        EXPECT_EQ (matcher->getTimeLine (k).getPeakTimeLine().getController(), matcher->getBeatGridController (k)) << k;
    }

    core::Ref<NotingDropProvider> provider (new NotingDropProvider());
    auto previous = stuff::NodeCommandProvider::getInstance();
    stuff::NodeCommandProvider::setInstance (provider.get());
    auto* previousManager = program::getTaskManager();
    program::setTaskManager (&music.manager);
    druvo::getCollectionPort().setReference (music.collection);

    matcher->setSize (400, 120);
    const auto key = stuff::DragAndDropDataPool::instance().add (stuff::valueOfUri (music.selectionOf ({ first.get() })));
    const struct { tracks_db::CollectionTrack* track; int y; int deck; } drops[] = {
        { first.get(), 20, 0 },
        { second.get(), 100, 1 },
    };
    for (const auto& drop : drops)
    {
        TANDRO_TRACE_ROW (drops, drop);
        provider->track = drop.track;
        provider->pausedDuringDrop = true;
        matcher->itemDroppedOnZone (key, nullptr, 200, drop.y);
        tandro::test::runPendingMessages();
        EXPECT_EQ (SessionComponent::getPlayer (drop.deck)->getLoadedTrack().get(), drop.track);
        EXPECT_FALSE (provider->pausedDuringDrop);
    }
    // A drop that brings nothing leaves the deck as it was.
    provider->track = nullptr;
    matcher->itemDroppedOnZone (key, nullptr, 200, 100);
    EXPECT_EQ (SessionComponent::getPlayer (1)->getLoadedTrack().get(), second.get());

    for (int k = 0; k < 2; ++k)
        SessionComponent::getPlayer (k)->unloadTrack ({ .silent = true, .announce = false });
    druvo::getCollectionPort().setReference (nullptr);
    program::setTaskManager (previousManager);
    stuff::NodeCommandProvider::setInstance (previous.get());
}

namespace
{
/** How many pixels of the picture's area are strongly coloured (neither grey nor black). */
int colouredPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getSaturation() > 0.5f && c.getBrightness() > 0.3f)
                ++n;
    return n;
}
} // namespace

// Deck A's analysed track rendered through the offline device: the beat
// matcher's upper half draws its peaks grey until deck A's grid editor
// shows, then the beat range in deck A's colour; deck A's overview draws the
// cue point and a hot cue over its peaks in their colours.
TEST_F (SessionDecks, TheBeatMatcherAndTheOverviewDrawWhatTheDeckShows)
{
    auto* deckA = SessionComponent::getPlayer (0);
    ASSERT_TRUE (deckA->loadTrackWithDefaults (core::Ref<tracks::Track> (first.get())));
    tandro::test::runPendingMessages();
    ASSERT_TRUE (music.audio.device().renderBlocks (8));
    tandro::test::runPendingMessages();

    auto* matcher = SessionComponent::getBeatMatcher();
    matcher->setSize (400, 120);
    matcher->getTimeLinePlayer (0).refresh (0.0);
    const juce::Rectangle<int> upperHalf (4, 4, 360, 56);
    const auto grey = matcher->createComponentSnapshot (matcher->getLocalBounds(), false);
    EXPECT_EQ (colouredPixels (grey, upperHalf), 0);

    auto* unit = dynamic_cast<druvo::PlayerPanelUnit*> (&f.session().getUnit (SessionUnit::deckPanel, 0));
    ASSERT_NE (unit, nullptr);
    auto& grid = unit->getPanel().getBeatGridController();
    grid.runGridCommand (druvo::BeatGridController::hideShowGridEdit);
    ASSERT_TRUE (grid.isEditorShown());
    ASSERT_GT (grid.getBeatRangeEnd(), grid.getBeatRangeStart());
    matcher->getTimeLinePlayer (0).refresh (0.0);
    const auto shown = matcher->createComponentSnapshot (matcher->getLocalBounds(), false);
    EXPECT_GT (colouredPixels (shown, upperHalf), 100);
    grid.runGridCommand (druvo::BeatGridController::hideShowGridEdit);

    // The overview: a hot cue at the track's middle is drawn there in its colour.
    auto* widgets = unit->getPanel().getWidgets();
    ASSERT_TRUE (widgets != nullptr && widgets->peakView != nullptr);
    auto& overview = *widgets->peakView;
    overview.setSize (400, 40);
    const double middle = deckA->getTrackLengthMs() / 2.0;
    const auto before = overview.createComponentSnapshot (overview.getLocalBounds(), false);
    ASSERT_TRUE (deckA->storeLocator (0, false, tracks::CueLoop (middle, middle), false));
    tandro::test::runPendingMessages();
    EXPECT_TRUE (overview.getCueMarker (1).getMarker().valid);
    const auto after = overview.createComponentSnapshot (overview.getLocalBounds(), false);
    EXPECT_EQ (colouredPixels (before, { 195, 0, 14, 40 }), 0);
    EXPECT_GT (colouredPixels (after, { 195, 0, 14, 40 }), 10);
    EXPECT_EQ (colouredPixels (after, { 0, 0, 150, 40 }), colouredPixels (before, { 0, 0, 150, 40 }));
    deckA->unloadTrack ({ .silent = true, .announce = false });
}

// The overview's progress bar: the top 5 pixels with "Analyzing..." under
// it while the track's analysis reports, gone when it ends.
TEST_F (SessionDecks, TheOverviewShowsTheAnalysisProgressOverItsTopFivePixels)
{
    auto* unit = dynamic_cast<druvo::PlayerPanelUnit*> (&f.session().getUnit (SessionUnit::deckPanel, 0));
    ASSERT_TRUE (unit != nullptr && unit->getPanel().getWidgets() != nullptr);
    auto& overview = *unit->getPanel().getWidgets()->peakView;
    overview.setSize (400, 40);
    EXPECT_FALSE (overview.isAnalyzing());
    EXPECT_EQ (overview.getStripBounds(), juce::Rectangle<int> (0, 0, 400, 40));
    overview.taskProgressChanged (nullptr, 40.0f);
    EXPECT_TRUE (overview.isAnalyzing());
    EXPECT_EQ (overview.getLoadingBar().getBounds(), juce::Rectangle<int> (0, 0, 400, 5));
    EXPECT_DOUBLE_EQ (overview.getLoadingBar().getProgress(), 0.4);
    EXPECT_EQ (overview.getStripBounds(), juce::Rectangle<int> (0, 5, 400, 35));
    const auto image = overview.createComponentSnapshot (overview.getLocalBounds(), false);
    EXPECT_GT (colouredPixels (image, { 0, 0, 160, 5 }), 500);
    EXPECT_EQ (colouredPixels (image, { 170, 0, 230, 5 }), 0);
    int light = 0;
    for (int x = 150; x < 250; ++x)
        for (int y = 5; y < 35; ++y)
            light += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT (light, 20); // "Analyzing..."
    overview.taskFinished (nullptr);
    EXPECT_FALSE (overview.isAnalyzing());
    EXPECT_EQ (overview.getStripBounds(), juce::Rectangle<int> (0, 0, 400, 40));
}
