// A sampler's bank list over a real collection and eight real pads: the
// list's entries, loading a bank onto the pads (one alert for missing
// files), the modified mark, "Cancel changes", and saving the pads back
// into the bank with their pad numbers and settings.

#include "EngineTestSupport.h"
#include "ScopedEngine.h"
#include <TracksDbTestSupport.h>

#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/sampler_panel/druvo_BankBoxModel.h>
#include <druvo/sampler_panel/druvo_SamplerControlComponent.h>
#include <druvo/sampler/druvo_SamplePlayer.h>
#include <druvo/session/druvo_SamplePlayerAudioProcessor.h>

#include <lube/types/lube_StringType.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_PlaylistCommands.h>
#include <tracks/tracks_SamplePadTypes.h>
#include <tracks/tracks_TrackListModel.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_SampleBanks.h>
#include <tracks_db/tracks_db_TrackLists.h>

#include <TestSupport.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <AudioFiles.h>
#include <FailingDisk.h>

#include <gtest/gtest.h>

using namespace druvo;

namespace
{
namespace prop = tracks::property;

void writeTone (const juce::File& file)
{
    juce::AudioBuffer<float> buffer (2, 4410);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.3f * (float) std::sin (0.05 * i));
    tandro::test::writeWav (file, buffer, 44100.0);
}

/** The entries of the selector, sub-entries after their parent as "  text". */
juce::StringArray entries (const maquillage::StylableImageButtonComponent& selector)
{
    juce::StringArray out;
    for (const auto& option : selector.getOptions())
    {
        if (option->isSeparator())
            continue;
        out.add (option->text);
        for (const auto& child : option->children)
            if (! child->isSeparator())
                out.add ("  " + child->text);
    }
    return out;
}

struct BankList : ::testing::Test
{
    BankList()
    {
        tracks_db::initialise();
        tracks::registerTrackPropertyNames();
        tracks::registerSampleTrackPropertyNames();
        behaviour->handOverWait = [this] (int) { render(); };
        behaviour->showBankAlert = [this] (const juce::String& title, const juce::String& message) { alerts.add (title + ": " + message); };
        for (int p = 0; p < BankBoxModel::numPads; ++p)
        {
            processors[(size_t) p].prepareToPlay (44100.0, 256);
            pads[(size_t) p] = new SamplePlayer (samplerNumber, p + 1, &settings.manager);
            pads[(size_t) p]->setAudioProcessor (&processors[(size_t) p]);
        }
        collection = tracks_db::Collection::create (folder.getChildFile ("main.tandrodb"));
        banksNode = collection->getRootNode()->findChild ("SampleBanks");
        auto& music = dynamic_cast<stuff::NodeRows&> (*collection->getMusicRows());
        for (int i = 0; i < 6; ++i)
        {
            const auto file = folder.getChildFile ("s" + juce::String (i) + ".wav");
            writeTone (file);
            core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
            source->values[prop::fullpath] = lube::Value::of<lube::StringType> (file.getFullPathName());
            tracks.push_back (core::Ref<tracks::Track> (dynamic_cast<tracks::Track*> (
                music.getRowById (music.insertRow (source.get(), true).rowId).get())));
        }
    }
    ~BankList() override
    {
        model.reset();
        for (int p = 0; p < BankBoxModel::numPads; ++p)
        {
            pads[(size_t) p]->unloadSample (nullptr, true, false);
            pads[(size_t) p]->setAudioProcessor (nullptr);
            pads[(size_t) p] = nullptr;
        }
        getCollectionPort().setReference (nullptr);
        tandro::test::runPendingMessages();
        tracks.clear();
        banksNode = nullptr;
        collection->close();
        for (auto& processor : processors)
            processor.releaseResources();
    }

    void render()
    {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        for (auto& processor : processors)
            processor.processBlock (block, midi);
    }

    /** A bank holding the tracks on the pads given (pad 0: on no pad). */
    int makeBank (const juce::String& name, std::vector<std::pair<int, int>> trackAndPad)
    {
        tracks::CreateSampleBankCommand command (collection->getSampleBanksUri(), name);
        EXPECT_TRUE (lube::succeeded (command.execute().get())) << name;
        auto node = stuff::RepositoryRegistry::getNode (command.getCreatedUri());
        EXPECT_NE (node, nullptr) << name;
        auto& rows = dynamic_cast<tracks_db::SampleTracks&> (*node->getRows());
        for (auto [track, pad] : trackAndPad)
        {
            auto result = rows.insertRow (tracks[(size_t) track].get(), true);
            rows.getRowById (result.rowId)->setValue (lube::Id (prop::padIndex), lube::Value::of<tracks::SamplePadIndexType> (pad));
        }
        return (int) node->getId().get();
    }
    tracks_db::SampleTracks& rowsOf (int id) { return *model->findBankRows (id); }
    /** The bank's samples as "track:pad", in row order. */
    juce::String padsOf (int id)
    {
        juce::StringArray out;
        auto& rows = rowsOf (id);
        for (int64_t i = 0; i < rows.getSize().get(); ++i)
        {
            auto* sample = dynamic_cast<tracks_db::SampleTrack*> (rows.getRow (lube::Index (i)).get());
            auto* source = sample->getSourceTrack();
            int track = -1;
            for (size_t t = 0; t < tracks.size(); ++t)
                if (tracks[t].get() == source)
                    track = (int) t;
            out.add (juce::String (track) + ":" + juce::String (sample->getSampleEntry().getPad()));
        }
        return out.joinIntoString (",");
    }
    /** What each pad holds: the track number, or - when empty. */
    juce::String padContents()
    {
        juce::String out;
        for (auto& pad : pads)
        {
            auto track = pad->getTrack();
            auto* source = track != nullptr ? track->getSourceTrack() : nullptr;
            juce::String which = "-";
            for (size_t t = 0; t < tracks.size(); ++t)
                if (tracks[t].get() == source)
                    which = juce::String ((int) t);
            out << which;
        }
        return out;
    }
    void open()
    {
        model = std::make_unique<BankBoxModel> (selector, &save, (juce::uint8) 1, nullptr,
                                                [this] (int p) { return p >= 0 && p < 8 ? pads[(size_t) p].get() : nullptr; });
        getCollectionPort().setReference (collection);
        tandro::test::runPendingMessages();
    }
    void choose (int id)
    {
        selector.setSelectedId (id, false);
        tandro::test::runPendingMessages();
    }

    druvo::test::ScopedBehaviour behaviour;
    druvo::test::ScopedEngine engine;
    druvo::test::EngineSettings settings;
    tandro::test::TempFolder folder;
    int samplerNumber = 1;
    std::array<SamplePlayerAudioProcessor, 8> processors;
    std::array<core::Ref<SamplePlayer>, 8> pads;
    core::Ref<tracks_db::Collection> collection;
    core::Ref<stuff::Node> banksNode;
    std::vector<core::Ref<tracks::Track>> tracks;
    maquillage::StylableImageButtonComponent selector;
    juce::TextButton save;
    std::unique_ptr<BankBoxModel> model;
    juce::StringArray alerts;
};
} // namespace

TEST_F (BankList, ListsTheNewBanksThenEveryBankNumberedFromOne)
{
    for (int i = 1; i <= 10; ++i)
        makeBank ("Bank" + juce::String (i), {});
    open();
    const auto shown = entries (selector);
    ASSERT_EQ (shown.size(), 14) << shown.joinIntoString ("|");
    EXPECT_EQ (shown.joinIntoString ("|").upToFirstOccurrenceOf ("|02", false, false),
               "New Sample Bank|New Hot Bank|  New Hot Slicing Bank|  New Hot Chromatic Bank|01 - Bank1");
    EXPECT_EQ (shown[12], "09 - Bank9");
    EXPECT_EQ (shown[13], "10 - Bank10");
    EXPECT_FALSE (shown.contains ("Cancel changes"));
    EXPECT_EQ (selector.getSelectedId(), (int) BankBoxModel::newSampleBank);
    EXPECT_EQ (BankBoxModel::getNewBankName (0xfffc), "New Hot Chromatic Bank");
    EXPECT_EQ (BankBoxModel::getNewBankName (0xfffd), "New Hot Slicing Bank");
    EXPECT_EQ (BankBoxModel::getNewBankName (12), "");
}

TEST_F (BankList, ChoosingABankLoadsItsSamplesOntoTheirPadsAndSaysOnceThatSomeAreMissing)
{
    const int drums = makeBank ("Drums", { { 0, 1 }, { 1, 3 }, { 2, 0 } });
    const int gone = makeBank ("Gone", { { 3, 2 }, { 4, 4 }, { 5, 5 } });
    open();
    choose (drums);
    EXPECT_EQ (padContents(), "0-1-----");
    EXPECT_EQ (model->getCurrentBankId(), drums);
    EXPECT_TRUE (alerts.isEmpty());
    EXPECT_FALSE (model->isModified());
    EXPECT_EQ (dynamic_cast<tracks_db::SampleBankNode&> (*banksNode->getChild (0)).getLoadedSamplers(), 1);

    folder.getChildFile ("s3.wav").deleteFile();
    folder.getChildFile ("s5.wav").deleteFile();
    choose (gone);
    EXPECT_EQ (padContents(), "---4----") << "missing files leave their pads empty";
    EXPECT_EQ (alerts, juce::StringArray ({ "Loading Error: Sample(s) not found." }));
    EXPECT_EQ (dynamic_cast<tracks_db::SampleBankNode&> (*banksNode->getChild (0)).getLoadedSamplers(), 0);
    EXPECT_EQ (dynamic_cast<tracks_db::SampleBankNode&> (*banksNode->getChild (1)).getLoadedSamplers(), 1);

    choose (BankBoxModel::newSampleBank);
    EXPECT_EQ (padContents(), "--------");
    EXPECT_EQ (entries (selector)[0], "New Sample Bank");
}

// A bank whose samples lie on a disk that stops answering (a stick waking
// up): the choice returns at once, each pad takes its sample when the disk
// answers, the missing ones are said once then and their pads left empty,
// and the bank stays as it was chosen, not modified.
TEST_F (BankList, ABankOnADiskThatStopsAnsweringIsChosenAtOnceAndItsMissingSamplesAreSaidOnceItAnswers)
{
    tandro::test::FailingDisk disk (folder.getChildFile ("files"), folder.getChildFile ("stick"), tandro::test::failingDiskToolPath());
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    behaviour->decksOpenFilesHere = false;
    // Tracks 6 to 8 on the stick, 7's file not there.
    auto& music = dynamic_cast<stuff::NodeRows&> (*collection->getMusicRows());
    for (int i = 6; i < 9; ++i)
    {
        const auto name = "stick" + juce::String (i) + ".wav";
        if (i != 7)
            writeTone (disk.getFilesFolder().getChildFile (name));
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        source->values[prop::fullpath] = lube::Value::of<lube::StringType> (disk.getFolder().getChildFile (name).getFullPathName());
        tracks.push_back (core::Ref<tracks::Track> (dynamic_cast<tracks::Track*> (music.getRowById (music.insertRow (source.get(), true).rowId).get())));
    }
    const int drums = makeBank ("Drums", { { 0, 1 }, { 1, 4 } });
    const int stick = makeBank ("Stick", { { 6, 1 }, { 7, 2 }, { 8, 3 } });
    open();
    choose (drums);
    EXPECT_EQ (padContents(), "0--1----");

    {
        tandro::test::BoundedStall stall (disk, std::chrono::seconds (5));
        const auto started = juce::Time::getMillisecondCounterHiRes();
        choose (stick);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0) << "the choice waited for the disk";
        EXPECT_TRUE (alerts.isEmpty());
        EXPECT_EQ (model->getCurrentBankId(), stick);
    }
    const auto opening = [this]
    {
        for (auto& pad : pads)
            if (pad->isOpeningFile())
                return true;
        return false;
    };
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! opening(); }, 20000));
    tandro::test::runPendingMessages();
    EXPECT_EQ (padContents(), "6-8-----");
    EXPECT_EQ (alerts, juce::StringArray ({ "Loading Error: Sample(s) not found." }));
    EXPECT_FALSE (model->isModified());
}

TEST_F (BankList, APadChangeMarksTheBankAndCancelChangesReloadsIt)
{
    const int drums = makeBank ("Drums", { { 0, 1 }, { 1, 2 } });
    open();
    choose (drums);
    pads[1]->setPlayMode (SamplePlayer::hold);
    EXPECT_TRUE (model->isModified());
    const auto shown = entries (selector);
    EXPECT_EQ (shown[0], "Cancel changes");
    EXPECT_TRUE (shown.contains ("01 - Drums *")) << shown.joinIntoString ("|");

    pads[0]->loadTrack (tracks[5], true, true, false, nullptr);
    EXPECT_EQ (padContents(), "51------");
    choose (BankBoxModel::cancelChanges);
    EXPECT_EQ (padContents(), "01------");
    EXPECT_FALSE (model->isModified());
    EXPECT_FALSE (entries (selector).contains ("Cancel changes"));
    EXPECT_EQ (selector.getSelectedId(), drums);

    // Emptying a pad the bank leaves empty changes nothing.
    pads[4]->unloadSample (nullptr, true, false);
    EXPECT_FALSE (model->isModified());
}

TEST_F (BankList, SavingCopiesANewSampleOntoItsPadAndMovesTheOldOneOffItsPad)
{
    const int drums = makeBank ("Drums", { { 0, 1 }, { 1, 2 }, { 2, 3 } });
    open();
    choose (drums);
    ASSERT_EQ (padContents(), "012-----");
    pads[2]->loadTrack (tracks[4], true, true, false, nullptr);
    pads[2]->setSync (false);
    pads[2]->setLoopSize (4);
    ASSERT_TRUE (model->isModified());
    save.triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (padsOf (drums), "0:1,1:2,2:0,4:3");
    EXPECT_FALSE (model->isModified());
    auto* copied = rowsOf (drums).findByPadIndex (3);
    ASSERT_NE (copied, nullptr);
    EXPECT_EQ (pads[2]->getTrack().get(), copied) << "the pad holds the bank's new sample";
    EXPECT_EQ ((int) copied->getValue (lube::Id (prop::warpMode)).getNumeric(), 2) << "an unsynced pad is warp mode 2";
    EXPECT_EQ ((int) copied->getValue (lube::Id (prop::rollingFrequency)).getNumeric(), 4);
}

TEST_F (BankList, MovingABankSampleBetweenPadsKeepsOnlyItsNewPadEitherWay)
{
    struct Case { int from, to; const char* pads; };
    for (auto c : { Case { 0, 4, "0:5,1:2" }, Case { 4, 0, "0:1,1:2" } })
    {
        SCOPED_TRACE (c.from);
        const int bank = makeBank ("Move" + juce::String (c.from), { { 0, c.from + 1 }, { 1, 2 } });
        if (model == nullptr)
            open();
        choose (bank);
        auto track = pads[(size_t) c.from]->getTrack();
        ASSERT_NE (track, nullptr);
        pads[(size_t) c.from]->unloadSample (nullptr, true, false);
        pads[(size_t) c.to]->loadTrack (track, true, true, false, nullptr);
        model->saveBank (bank);
        EXPECT_EQ (padsOf (bank), c.pads);
    }
}

TEST_F (BankList, SavingANewBankCreatesItAndListsIt)
{
    open();
    pads[0]->loadTrack (tracks[2], true, true, false, nullptr);
    EXPECT_TRUE (model->isModified());
    model->saveBank (BankBoxModel::newSampleBank);
    ASSERT_EQ (banksNode->getNumChildren(), 1);
    const int id = (int) banksNode->getChild (0)->getId().get();
    EXPECT_EQ (banksNode->getChild (0)->getName(), "New Sample Bank");
    EXPECT_EQ (model->getCurrentBankId(), id);
    EXPECT_EQ (padsOf (id), "2:1");
    EXPECT_TRUE (entries (selector).contains ("01 - New Sample Bank")) << entries (selector).joinIntoString ("|");
    EXPECT_EQ (selector.getSelectedId(), id);
}

TEST_F (BankList, ABankRowMovedToAnotherPadMovesItsSampleThere)
{
    const int drums = makeBank ("Drums", { { 0, 1 }, { 1, 2 } });
    open();
    choose (drums);
    rowsOf (drums).findByPadIndex (1)->setValue (lube::Id (prop::padIndex), lube::Value::of<tracks::SamplePadIndexType> (6));
    EXPECT_EQ (padContents(), "-1---0--");
    EXPECT_FALSE (model->isModified()) << "the bank itself changed";
    rowsOf (drums).findByPadIndex (2)->setValue (lube::Id (prop::playbackMode), lube::Value::of<tracks::PlaybackModeType> (2));
    EXPECT_EQ (pads[1]->getPlayMode(), SamplePlayer::hold);
    EXPECT_FALSE (model->isModified());
}

TEST (BankMenuBrowse, AControllerMovesTheMenusHighlightAndChoosesTheEntry)
{
    juce::Component holder;
    maquillage::StylableImageButtonComponent selector;
    holder.setBounds (0, 0, 200, 40);
    selector.setBounds (0, 0, 200, 20);
    holder.addAndMakeVisible (selector);
    EXPECT_FALSE (SamplerControlComponent::browseMenu (selector, 1)) << "a hidden selector opens nothing";
    holder.addToDesktop (0);
    holder.setVisible (true);
    selector.addItem ("New Sample Bank", BankBoxModel::newSampleBank);
    selector.addItem ("01 - Drums", 1);
    selector.addItem ("02 - Loops", 2);
    selector.setSelectedId (BankBoxModel::newSampleBank, true);

    EXPECT_FALSE (SamplerControlComponent::chooseHighlighted (selector)) << "no open menu";
    ASSERT_TRUE (SamplerControlComponent::browseMenu (selector, 2));
    EXPECT_TRUE (selector.isMenuShowing());
    ASSERT_TRUE (SamplerControlComponent::browseMenu (selector, 1));
    ASSERT_TRUE (SamplerControlComponent::browseMenu (selector, -1));
    EXPECT_TRUE (SamplerControlComponent::chooseHighlighted (selector));
    EXPECT_TRUE (tandro::test::waitUntil ([&] { tandro::test::runPendingMessages(); return ! selector.isMenuShowing(); }, 5000));
    EXPECT_EQ (selector.getSelectedId(), 1);
    holder.removeFromDesktop();
}
