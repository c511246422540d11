// The program's assembly: the process-wide factories and hook slots that the
// built pieces read are filled once the main window's editor is built, and
// emptied again when it goes. A slot whose capability the program does not
// have yet is listed as empty, with what is to fill it; a slot that is
// filled while listed as empty fails as well, so that the list stays true.
// Slots with a working default of their own (the audio interface's factory,
// the mini effects', the layout builder's, the question and error windows,
// the decks' hand-over wait) are not listed.
//
// Beside the list, every slot that registered itself where it is defined
// (core::ProgramSlot) is walked: one that the built program leaves empty
// fails without anyone listing it here.

#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/deck/druvo_CommandFactories.h>
#include <druvo/deck/druvo_LoadedDeckMarks.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck/druvo_PlayerComponent.h>
#include <druvo/deck_panel/druvo_PlayerDropZone.h>
#include <druvo/session_view/druvo_SessionComponent.h>
#include <gorvi/gorvi_CollectionComponent.h>
#include <gorvi/gorvi_Module.h>
#include <gorvi/gorvi_NodeCommandProvider.h>
#include <gorvi/gorvi_TrackStatusItems.h>
#include <gorvi/gorvi_TracksCommandProvider.h>
#include <lube/table/lube_CommandPopupMenu.h>
#include <maquillage/maquillage_LayoutComponent.h>
#include <maquillage/maquillage_LayoutComponentFactory.h>
#include <quorvel/quorvel_Toolbar.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>
#include <core/core_ProgramSlots.h>

#include <EngineTestSupport.h>
#include <TestSupport.h>
#include <ScopedBehaviour.h>
#include <TracksDbTestSupport.h>
#include "quorvel_EditionTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel::test;

namespace
{
/** Autoplay running, for the questions that ask the browser's autoplay. */
class RunningAutoplay final : public gorvi::AutoPlayController
{
public:
    bool isBusy() const override { return true; }
};

/** The program's audio interface over the shared offline device, so that the
    decks of the session load tracks: the device renders a block whenever a
    deck waits for its processor to take a new track. */
struct OfflineDecks
{
    OfflineDecks()
    {
        behaviour->handOverWait = [this] (int)
        {
            if (auto* device = audio.type != nullptr ? audio.type->getOpenDevice() : nullptr)
                device->renderBlocks (1);
        };
    }

    druvo::test::ScopedBehaviour behaviour;
    druvo::test::OfflineAudio audio;
};

/** The program whose engine plays its decks on the offline device. */
struct OfflineDecksProgram final : TandroDjKvReleaseProgram
{
    std::unique_ptr<druvo::AudioIOFactory> createAudioIOFactory() override
    {
        return std::make_unique<druvo::test::ConcreteAudioFactory> (decks.audio.options);
    }
    OfflineDecks decks;
};

/** A track of the open collection for the tone's file, as a selection of the music node. */
struct CollectionTone
{
    explicit CollectionTone (const juce::File& file)
    {
        auto* collection = druvo::getCollectionPort().getPointer();
        if (collection == nullptr || ! writeTone (file, 3.0))
            return;
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        source->values[tracks::property::fullpath] = lube::Value::of<lube::StringType> (file.getFullPathName());
        source->values[tracks::property::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("Tone"));
        auto* rows = dynamic_cast<stuff::NodeRows*> (collection->getMusicRows().get());
        const auto inserted = rows != nullptr ? rows->insertRow (source.get(), true) : stuff::RowsInsertResult {};
        if (! inserted.accepted)
            return;
        track = dynamic_cast<tracks::Track*> (rows->getRowById (inserted.rowId).get());
        lube::IdSelection one;
        one.add (inserted.rowId);
        selection = stuff::makeIdSelectionUri (stuff::RepositoryRegistry::getNode (collection->getMusicUri())->getUri(), one);
    }

    core::Ref<tracks::Track> track;
    stuff::Uri selection;
};

/** One slot: how to see that it is filled, and, for a slot left empty, why. */
struct Slot
{
    const char* name;
    std::function<bool()> isFilled;
    const char* whyEmpty = nullptr;
};

template <class Factory, typename... Args>
std::function<bool()> makes (Args... args)
{
    return [=] { return Factory::getInstance().create (args...) != nullptr; };
}

template <typename Hook, typename... Args>
std::function<bool()> hookMakes (Hook* (*get)(), Args... args)
{
    return [=] { return get() != nullptr && (*get()) (args...) != nullptr; };
}

/** The slots of the built program. The questions are asked of a track that
    sits in deck A while the deck plays, with autoplay running; whether the
    program's own autoplay controller replaced the stand-in is seen before. */
std::vector<Slot> programSlots (const stuff::Uri& selection, bool autoplayBuilt)
{
    const auto rowsOf = [selection] { return stuff::RepositoryRegistry::getQueriedRows (selection, true); };
    return {
        { "druvo::LoadInPlayerCommandFactory", makes<druvo::LoadInPlayerCommandFactory> (selection, 0, false, true, true) },
        { "druvo::LoadInSamplerCommandFactory", makes<druvo::LoadInSamplerCommandFactory> (selection, 0, 0) },
        { "druvo::LoadSampleBankCommandFactory", makes<druvo::LoadSampleBankCommandFactory> (selection, 0) },
        { "druvo::AnalyzeCommandFactory", [selection] { return druvo::AnalyzeCommandFactory::getInstance().create (selection, 0x2F) != nullptr; } },
        { "druvo::CancelAnalysisCommandFactory", [selection] { return druvo::CancelAnalysisCommandFactory::getInstance().create (selection) != nullptr; } },
        { "gorvi::getLoadInSamplerHook", hookMakes (&gorvi::getLoadInSamplerHook, selection, 0, 0) },
        { "gorvi::TrackMenuContext, loaded in a busy deck", [rowsOf] { auto rows = rowsOf(); return rows != nullptr && gorvi::TrackMenuContext::isLoadedInBusyDeck (*rows); } },
        { "gorvi::TrackMenuContext, autoplay busy", [] { return gorvi::TrackMenuContext::isAutoPlayBusy(); } },
        { "gorvi::AutoPlayController::setInstance (decks and mixer bound)", [autoplayBuilt] { return autoplayBuilt; } },
        { "druvo::setAutoplayBusyQuestion (the decks' drop zones)", [] { return druvo::isAutoplayBusy(); } },
        { "druvo::LoadedDeckMarks::install", [] { return dynamic_cast<gorvi::PlayingDeckMarks*> (&druvo::LoadedDeckMarks::current()) != nullptr; } },
        { "gorvi::PlayerRegistry (the collection document's deck check)", []
          {
              auto* registry = gorvi::PlayerRegistry::getInstance();
              return registry != nullptr && registry->size() == 2
                     && registry->getPlayer (0).get() == druvo::SessionComponent::getPlayer (0)
                     && registry->getPlayer (1).get() == druvo::SessionComponent::getPlayer (1);
          } },
        { "stuff::RowsCommandProvider", [] { return dynamic_cast<gorvi::TracksCommandProvider*> (stuff::RowsCommandProvider::getInstance().get()) != nullptr; } },
        { "stuff::NodeCommandProvider", [] { return dynamic_cast<gorvi::NodeCommandProvider*> (stuff::NodeCommandProvider::getInstance().get()) != nullptr; } },
        { "druvo::PlayerComponent::setOutputs", [] { return druvo::PlayerComponent::getOutputs() != nullptr; } },
    };
}
} // namespace

TEST (ProgramWiringChild, EverySlotThatABuiltPieceReadsIsFilled)
{
    TANDRO_CHILD_ONLY();
    ProgramEditorFixture<OfflineDecksProgram> f;
    ASSERT_NE (f.editor, nullptr);
    ASSERT_NE (druvo::getCollectionPort().getPointer(), nullptr);

    CollectionTone tone (f.home.getFile().getChildFile ("Music/tone.wav"));
    ASSERT_NE (tone.track, nullptr);
    auto* deckA = druvo::SessionComponent::getPlayer (0);
    ASSERT_NE (deckA, nullptr);
    ASSERT_TRUE (deckA->loadTrackWithDefaults (tone.track));
    // The deck opens the file on a thread of its own.
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deckA->isTrackLoaded(); }, 30000));
    deckA->play();
    ASSERT_FALSE (deckA->canUnload());
    auto* autoplay = gorvi::AutoPlayController::instance();
    const bool autoplayBuilt = autoplay->deckAInput.getPointer() == druvo::SessionComponent::getPlayer (0)
                               && autoplay->deckBInput.getPointer() == druvo::SessionComponent::getPlayer (1)
                               && autoplay->mixerInput.getPointer() != nullptr;
    gorvi::AutoPlayController::setInstance (new RunningAutoplay());

    for (const auto& slot : programSlots (tone.selection, autoplayBuilt))
    {
        SCOPED_TRACE (slot.name);
        if (slot.whyEmpty == nullptr)
            EXPECT_TRUE (slot.isFilled()) << "nothing fills it";
        else
            EXPECT_FALSE (slot.isFilled()) << "filled, but listed as empty (" << slot.whyEmpty << ")";
    }
    gorvi::AutoPlayController::setInstance (nullptr);
}

TEST (ProgramWiringChild, EveryRegisteredSlotIsFilled)
{
    TANDRO_CHILD_ONLY();
    ProgramEditorFixture<OfflineDecksProgram> f;
    ASSERT_NE (f.editor, nullptr);
    // The pieces this program links register their slots (at least the
    // deck commands', the analysis commands', the browser's providers).
    EXPECT_GE (core::registeredProgramSlots().size(), 10u);
    for (const char* empty : core::emptyProgramSlots())
        ADD_FAILURE() << empty << ": registered, but the built program leaves it empty";

    // A slot emptied (here the browser's deck marks) is named by the walk.
    auto& browserMarks = druvo::LoadedDeckMarks::current();
    druvo::LoadedDeckMarks::install (nullptr);
    const auto empty = core::emptyProgramSlots();
    ASSERT_EQ (empty.size(), 1u);
    EXPECT_STREQ (empty[0], "druvo::LoadedDeckMarks::install");
    druvo::LoadedDeckMarks::install (&browserMarks);
    EXPECT_TRUE (core::emptyProgramSlots().empty());
}

TEST (ProgramWiringChild, TheLoadCommandOfTheTrackMenuLoadsTheSessionsDeck)
{
    TANDRO_CHILD_ONLY();
    ProgramEditorFixture<OfflineDecksProgram> f;
    CollectionTone tone (f.home.getFile().getChildFile ("Music/tone.wav"));
    ASSERT_NE (tone.track, nullptr);

    // The menu's first entry, "Load in Player A".
    lube::CommandPopupMenu menu;
    stuff::RowsCommandProvider::getInstance()->addMenuCommands (menu, tone.selection);
    ASSERT_GT (menu.getNumCommands(), 0);
    auto* load = dynamic_cast<druvo::LoadPlayerCommand*> (&menu.getCommand (0)->getWrappedCommand());
    ASSERT_NE (load, nullptr);
    EXPECT_EQ (load->getDeckIndex(), 0);
    EXPECT_TRUE (lube::succeeded (load->execute().get()));
    // The deck shows that it loads while it opens the file on a thread of its own.
    auto* deck = druvo::SessionComponent::getPlayer (0);
    EXPECT_TRUE (deck->isTrackLoaded() || deck->getOpeningTrack().get() == tone.track.get());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deck->getLoadedTrack().get() == tone.track.get(); }, 30000));
}

TEST (ProgramWiringChild, TheEditorsEndTakesBackTheCreatorsItInstalled)
{
    TANDRO_CHILD_ONLY();
    auto f = std::make_unique<ProgramEditorFixture<>>();
    const stuff::Uri none;
    ASSERT_NE (druvo::LoadInPlayerCommandFactory::getInstance().create (none, 0, false, true, true), nullptr);
    ASSERT_NE (druvo::AnalyzeCommandFactory::getInstance().create (none, 0x2F), nullptr);
    f.reset();
    // A creator left behind would load the decks of a session that is gone.
    EXPECT_EQ (druvo::LoadInPlayerCommandFactory::getInstance().create (none, 0, false, true, true), nullptr);
    EXPECT_EQ (druvo::LoadInSamplerCommandFactory::getInstance().create (none, 0, 0), nullptr);
    EXPECT_EQ (druvo::LoadSampleBankCommandFactory::getInstance().create (none, 0), nullptr);
    EXPECT_EQ (druvo::AnalyzeCommandFactory::getInstance().create (none, 0x2F), nullptr);
    EXPECT_EQ (druvo::CancelAnalysisCommandFactory::getInstance().create (none), nullptr);
}

TEST (ProgramWiringChild, TheToolbarsPartsAreRegisteredWithTheSkinAndPlaced)
{
    TANDRO_CHILD_ONLY();
    ProgramEditorFixture<> f;
    auto* toolbar = f.editor->getToolbar();
    ASSERT_NE (toolbar, nullptr);
    auto* layout = maquillage::LayoutManager::getInstance();
    const struct { const char* name; juce::Component* part; } parts[] = {
        { "menuBar", &toolbar->getMenuBar() },
        { "limiter", &toolbar->getLimiterButton() },
        { "digitalClock", &toolbar->getClock() },
    };
    for (const auto& p : parts)
    {
        SCOPED_TRACE (p.name);
        EXPECT_EQ (layout->getFactory().findNativeComponent (p.name), p.part);
    }
    // The built-in skin places the menu bar in its toolbar line.
    auto* slot = layout->findComponentById ("menuBar");
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot->getContentComponent(), &toolbar->getMenuBar());
    EXPECT_TRUE (toolbar->getMenuBar().isShowing() || ! f.window.isShowing());
}

TEST (ProgramWiring, EachCaseInAChildProcess)
{
    for (const char* name : { "EverySlotThatABuiltPieceReadsIsFilled", "EveryRegisteredSlotIsFilled",
                              "TheLoadCommandOfTheTrackMenuLoadsTheSessionsDeck",
                              "TheEditorsEndTakesBackTheCreatorsItInstalled", "TheToolbarsPartsAreRegisteredWithTheSkinAndPlaced" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (runTestInChildProcess (juce::String ("ProgramWiringChild.") + name), 0);
    }
}
