// The CDJ-2000nexus driver against an in-memory HID player: the fake device
// plays the player (input reports in, output reports recorded) and a recording
// deck stands behind the control centre.

#include <druvo/controllers/druvo_CDJ2000Nexus.h>
#include <druvo/controllers/druvo_CdjHost.h>
#include <druvo/controllers/druvo_CdjReports.h>
#include <druvo/deck/druvo_PlayerComponent.h>
#include <druvo/deck_panel/druvo_DeckAnswers.h>

#include <control/control_AliasTranslator.h>
#include <control/control_ControlCenter.h>
#include <hid_control/hid_control_FakeHid.h>
#include <services/services_Services.h>

#include "CdjTestSupport.h"
#include "CaseTable.h"
#include "TestSupport.h"
#include "TimerBarrier.h"

#include <gtest/gtest.h>

using namespace druvo;
using Bytes = std::vector<juce::uint8>;
using control::ControlAction;
using control::ControlAddress;
using control::ControlValue;

namespace
{
using namespace druvo::cdjtest;

struct CdjFixture : ::testing::Test
{
    CdjTestWorld world;
    hid_control::HID::FakeBackend* backend = nullptr;
    control::ControlCenter* centre = nullptr;
    RecordingDeck deck;
    TestAliases aliases;
    ReportCounter reports;

    void SetUp() override
    {
        world.begin (deck, aliases);
        backend = world.backend;
        centre = world.centre.get();
        getCdjHotCueFlags().cdj2000Nexus = true;
        CDJ2000NexusHIDHard::install();
        hid_control::HID::DeviceManager::getInstance().addListener (&reports, CDJ2000NexusHIDHard::vendorId,
                                                                    CDJ2000NexusHIDHard::productId);
    }

    void TearDown() override
    {
        hid_control::HID::DeviceManager::getInstance().removeListener (&reports);
        CDJ2000NexusHIDHard::uninstall();
        world.end();
    }

    std::shared_ptr<hid_control::HID::FakeDevice> plug (const juce::String& path, int outputLength = 65)
    {
        auto d = backend->plugIn (path, 2276, 0x0162, 21, outputLength);
        const int before = CDJ2000NexusHIDHard::getInstance()->getNumDevices();
        EXPECT_TRUE (tandro::test::runMessageLoopUntil (
            [&] { return CDJ2000NexusHIDHard::getInstance()->getNumDevices() == before + 1; }));
        return d;
    }

    CDJ2000Nexus_Device* deviceAt (int i) { return CDJ2000NexusHIDHard::getInstance()->getDevice (i); }

    /** Sends the first report and waits for the choice; returns its selected line. */
    int waitForChoice (hid_control::HID::FakeDevice& d, const Report& first = {})
    {
        d.sendReport (first.toBytes());
        const bool shown = tandro::test::runMessageLoopUntil ([&] { return browseStreams (d).size() >= 2; }, 5000);
        EXPECT_TRUE (shown);
        if (! shown)
            return -1;
        for (auto& line : parseBrowseStream (browseStreams (d)[1]))
            if (line.icon & 0x80)
                return line.index;
        return -1;
    }

    /** Goes through the dialogue: first report, choice, load with the gate bit. */
    CDJ2000Nexus_Device* bindNew (const juce::String& path, std::shared_ptr<hid_control::HID::FakeDevice>& d)
    {
        d = plug (path);
        const int index = CDJ2000NexusHIDHard::getInstance()->getNumDevices() - 1;
        waitForChoice (*d);
        d->sendReport (Report().b (23).a (29).toBytes());
        auto* device = deviceAt (index);
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return device->getSoft().isBound(); }));
        d->sendReport (Report().b (23).toBytes()); // load released
        EXPECT_TRUE (tandro::test::runPendingMessages());
        deck.commands.clear();
        return device;
    }

    /** Sends a report and lets the device decode it. */
    void send (hid_control::HID::FakeDevice& d, const Report& r)
    {
        const int before = reports.count.load();
        d.sendReport (r.toBytes());
        EXPECT_TRUE (tandro::test::waitUntil ([&] { return reports.count.load() > before; }));
        EXPECT_TRUE (tandro::test::runPendingMessages());
    }
};
} // namespace

//==============================================================================
TEST_F (CdjFixture, FirstReportShowsTheTitleThenTheChoiceOnPlayerA)
{
    auto d = plug ("/dev/hidraw0");
    getCdjHost().programEdition = "Quorvel";
    getCdjHost().programName = "Tandro";
    d->sendReport (Report().toBytes());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return browseStreams (*d).size() == 1; }));
    const auto shownAt = juce::Time::getMillisecondCounter();
    const auto welcome = parseBrowseStream (browseStreams (*d)[0]);
    ASSERT_EQ (welcome.size(), 1u);
    EXPECT_EQ (welcome[0].text, juce::String::repeatedString (" ", 9) + "Quorvel Tandro");
    EXPECT_EQ (welcome[0].icon, 1);

    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return browseStreams (*d).size() == 2; }));
    EXPECT_GE (juce::Time::getMillisecondCounter() - shownAt, 900u);
    const auto choice = parseBrowseStream (browseStreams (*d)[1]);
    ASSERT_EQ (choice.size(), 4u);
    EXPECT_EQ (choice[1].text, "Choose control channel:");
    EXPECT_EQ (choice[1].icon, 0) << "a heading line";
    EXPECT_EQ (choice[2].text, "Player A");
    EXPECT_EQ (choice[2].icon, 0x80 | 17) << "selected, free slot A";
    EXPECT_EQ (choice[3].icon, 18);

    bool artwork = false;
    for (auto& r : d->getWritten())
        artwork = artwork || r[1] == 18;
    EXPECT_TRUE (artwork);
}

TEST_F (CdjFixture, WithDeckABoundASecondPlayerStartsOnPlayerB)
{
    std::shared_ptr<hid_control::HID::FakeDevice> first, second;
    bindNew ("/dev/hidraw0", first);
    EXPECT_NE (getHidPlayerSlot (0), nullptr);
    second = plug ("/dev/hidraw1");
    EXPECT_EQ (waitForChoice (*second), 3);
    const auto lines = parseBrowseStream (browseStreams (*second)[1]);
    EXPECT_EQ (lines[2].icon, 32) << "slot A is taken";
}

TEST_F (CdjFixture, LoadWithTheGateBitBindsAndWithoutItDoesNothing)
{
    auto d = plug ("/dev/hidraw0");
    EXPECT_EQ (waitForChoice (*d), 2);
    auto* device = deviceAt (0);
    send (*d, Report().a (29));
    EXPECT_FALSE (device->getSoft().isBound()) << "load without B23";
    send (*d, Report());
    send (*d, Report().b (23).a (29));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return device->getSoft().isBound(); }));
    EXPECT_EQ (device->getSoft().getDeckAddress().getIndex(), 1);
    EXPECT_EQ (getHidPlayerSlot (0), &device->getSoft());
    const auto restrictions = deck.commandsTo (1, cdjcontrols::PioneerRestrictions);
    ASSERT_EQ (restrictions.size(), 1u);
    EXPECT_TRUE (restrictions[0].action.getArgument().getLogic());
    EXPECT_EQ (restrictions[0].action.getToken(), juce::String ("/dev/hidraw0").hashCode());
    EXPECT_FALSE (deck.commandsTo (1, cdjcontrols::PitchValue).empty()) << "the initial tempo";
    EXPECT_EQ (deck.commandsTo (1, cdjcontrols::PitchValue).back().action.getKind(), ControlAction::SetNormal);
}

TEST_F (CdjFixture, SelectorMovesTheChoice)
{
    auto d = plug ("/dev/hidraw0");
    EXPECT_EQ (waitForChoice (*d, Report().b (23).u16 (11, 100)), 2);
    auto* device = deviceAt (0);
    send (*d, Report().b (23).u16 (11, 101));
    EXPECT_EQ (device->getInit().getChannel(), 1);
    send (*d, Report().b (23).u16 (11, 103));
    EXPECT_EQ (device->getInit().getChannel(), 1) << "two steps come back to the same line";
    send (*d, Report().b (23).u16 (11, 102));
    EXPECT_EQ (device->getInit().getChannel(), 0);
}

TEST_F (CdjFixture, TempoAndPitchFeedbackReachTheStatusReport)
{
    std::shared_ptr<hid_control::HID::FakeDevice> d;
    auto* device = bindNew ("/dev/hidraw0", d);
    d->clearWritten();
    centre->broadcastState (control::ControlState (ControlAddress (1, 1, 99), ControlValue::real (128.26)));
    centre->broadcastState (control::ControlState (ControlAddress (1, 1, 100), ControlValue::real (150.0)));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&]
    {
        for (auto& r : d->getWritten())
            if (r[1] == 1 && (r[21] | (r[22] << 8)) == (128 | (3 << 12)))
                return true;
        return false;
    }));
    const auto& status = device->getStatus().bytes;
    EXPECT_EQ ((juce::int16) (status[23] | (status[24] << 8)), 10000);
    EXPECT_TRUE (device->getStatus().getD (28));
    EXPECT_TRUE (device->getStatus().getD (29));
}

TEST_F (CdjFixture, TrackTextsArriveInPagesOfOneGroup)
{
    std::shared_ptr<hid_control::HID::FakeDevice> d;
    bindNew ("/dev/hidraw0", d);
    deck.title = "Seventeen letters"; // 17 characters
    d->clearWritten();
    centre->broadcastState (control::ControlState (ControlAddress (1, 1, 132), ControlValue::trigger()));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&]
    {
        for (auto& r : d->getWritten())
            if (r[1] == 6)
                return true;
        return false;
    }));
    const auto written = d->getWritten();
    std::vector<Bytes> titles;
    for (auto& r : written)
        if (r[1] == 2)
            titles.push_back (r);
    ASSERT_EQ (titles.size(), 2u);
    EXPECT_EQ (titles[0][2], 0x60);
    EXPECT_EQ (titles[0][3], 0x12);
    EXPECT_EQ (titles[1][3], 0x22);
    EXPECT_EQ (titles[1][5], 's');
    auto pos = std::find (written.begin(), written.end(), titles[0]);
    EXPECT_EQ (*(pos + 1), titles[1]) << "the two pages follow each other";
}

TEST_F (CdjFixture, ABoundPlayerShowsTheTitleAndTimeTheDeckAnswers)
{
    DeckAnswers answers;
    DeckAnswers::Snapshot deckA;
    deckA.elapsedMs = 65500.0;
    deckA.lengthMs = 240000.0;
    deckA.title = "Answered";
    answers.publish (1, deckA);
    PlayerComponent::setOutputs (&answers);

    std::shared_ptr<hid_control::HID::FakeDevice> d;
    auto* device = bindNew ("/dev/hidraw0", d);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&]
    {
        const auto& status = device->getStatus().bytes;
        return status[13] == 1 && status[14] == 5 && status[15] == 50;
    })) << "the elapsed time 01:05.50";

    d->clearWritten();
    centre->broadcastState (control::ControlState (ControlAddress (1, 1, 132), ControlValue::trigger()));
    juce::String shown;
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&]
    {
        for (auto& r : d->getWritten())
            if (r[1] == 2)
            {
                shown.clear();
                for (size_t i = 5; i + 1 < r.size() && (r[i] != 0 || r[i + 1] != 0); i += 2)
                    shown += juce::String::charToString ((juce::juce_wchar) (r[i] | (r[i + 1] << 8)));
                return true;
            }
        return false;
    }));
    EXPECT_EQ (shown, "Answered");
    PlayerComponent::setOutputs (&deck);
}

TEST_F (CdjFixture, JogAndSelectorStepsAcrossTheWrap)
{
    std::shared_ptr<hid_control::HID::FakeDevice> d;
    auto* device = bindNew ("/dev/hidraw0", d);
    send (*d, Report().b (23).b (31).u16 (15, 0xFFF0).u16 (11, 0x0002));
    const double before = device->getSoft().getJogMovement();
    send (*d, Report().b (23).b (31).u16 (15, 0x0010).u16 (11, 0xFFFE));
    EXPECT_NEAR (device->getSoft().getJogMovement() - before, 32 / 5.4, 1e-9);
    const auto browse = deck.commandsTo (4, cdjcontrols::BrowseActiveBrowsable);
    ASSERT_FALSE (browse.empty());
    EXPECT_EQ (browse.back().action.getArgument().getInteger(), -4);
    const auto jog = deck.commandsTo (1, cdjcontrols::ComboJog);
    ASSERT_FALSE (jog.empty());
    EXPECT_EQ (jog.back().action.getKind(), ControlAction::SetScratch);
}

TEST_F (CdjFixture, IdenticalReportsCallNothing)
{
    std::shared_ptr<hid_control::HID::FakeDevice> d;
    bindNew ("/dev/hidraw0", d);
    send (*d, Report().b (23).a (7).u16 (13, 300));
    const auto count = deck.commands.size();
    EXPECT_GT (count, 0u);
    send (*d, Report().b (23).a (7).u16 (13, 300));
    send (*d, Report().b (23).a (7).u16 (13, 300));
    EXPECT_EQ (deck.commands.size(), count);
}

TEST_F (CdjFixture, OutOfRangeFieldsAreClampedAndRandomReportsDoNoHarm)
{
    std::shared_ptr<hid_control::HID::FakeDevice> d;
    bindNew ("/dev/hidraw0", d);
    send (*d, Report().b (23).u16 (13, 1500).b (26).u16 (19, 900));
    const auto tempo = deck.commandsTo (1, cdjcontrols::PitchValue);
    ASSERT_FALSE (tempo.empty());
    EXPECT_DOUBLE_EQ (tempo.back().action.getArgument().getDouble(), 0.0);
    const auto seek = deck.commandsTo (1, cdjcontrols::NeedleSearch);
    ASSERT_FALSE (seek.empty());
    EXPECT_DOUBLE_EQ (seek.back().action.getArgument().getDouble(), 1.0);

    juce::Random random (41);
    for (int i = 0; i < 300; ++i)
    {
        Bytes r ((size_t) (1 + random.nextInt (40)));
        for (auto& x : r)
            x = (juce::uint8) random.nextInt (256);
        d->sendReport (r);
        if (i % 50 == 0)
            tandro::test::runPendingMessages();
    }
    EXPECT_TRUE (tandro::test::runPendingMessages());
}

TEST_F (CdjFixture, DeckBSyncSendsSyncBOnAAndTheLoadButtonItsDeckNumber)
{
    int marker = 0;
    setHidPlayerSlot (0, &marker); // deck A taken by another player
    std::shared_ptr<hid_control::HID::FakeDevice> d;
    auto* device = bindNew ("/dev/hidraw0", d);
    EXPECT_EQ (device->getSoft().getDeckAddress().getIndex(), 2);
    send (*d, Report().b (23).b (18));
    const auto sync = deck.commandsTo (3, cdjcontrols::SyncBOnA);
    ASSERT_EQ (sync.size(), 1u);
    EXPECT_EQ (sync[0].action.getKind(), ControlAction::Trigger);
    send (*d, Report().b (23).a (29));
    const auto load = deck.commandsTo (4, cdjcontrols::PerformActionCOnActiveBrowsable);
    ASSERT_EQ (load.size(), 1u);
    EXPECT_EQ (load[0].action.getArgument().getInteger(), 2);
    centre->broadcastState (control::ControlState (ControlAddress (3, 1, 19), ControlValue::logic (true)));
    EXPECT_TRUE (device->getStatus().getD (0)) << "the sync light follows SyncBOnAFeedback";
    setHidPlayerSlot (0, nullptr);
}

TEST_F (CdjFixture, UnpluggingABoundPlayerSendsTheResetLastAndFreesItsSlot)
{
    std::shared_ptr<hid_control::HID::FakeDevice> d;
    bindNew ("/dev/hidraw0", d);
    ASSERT_NE (getHidPlayerSlot (0), nullptr);
    d->failReads(); // the read error of an unplugged player (its writes still land here)
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return CDJ2000NexusHIDHard::getInstance()->getNumDevices() == 0; }));
    EXPECT_EQ (getHidPlayerSlot (0), nullptr);
    const auto restrictions = deck.commandsTo (1, cdjcontrols::PioneerRestrictions);
    ASSERT_FALSE (restrictions.empty());
    EXPECT_FALSE (restrictions.back().action.getArgument().getLogic());

    const auto w = d->getWritten();
    ASSERT_GE (w.size(), 9u);
    const std::vector<int> tail { 1, 2, 3, 4, 6, 0, 17, 18, 19 };
    for (size_t i = 0; i < tail.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (w[w.size() - tail.size() + i][1], tail[i]);
    }
    const auto& status = w[w.size() - 9];
    EXPECT_EQ (status[12] & 0xF8, 0xF8) << "D27 to D31";
    EXPECT_EQ (w.back()[5], 0) << "an empty position bar";
    EXPECT_EQ (hid_control::HID::DeviceManager::getInstance().getNumDevices(), 0);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    deck.commands.clear();
    const auto written = d->getNumWritten();
    // No timer of the gone player fires: its elapsed-time clock, the fastest,
    // would have ticked several times within the period.
    EXPECT_TRUE (tandro::test::runTimersDueWithin (50));
    EXPECT_TRUE (deck.commands.empty());
    EXPECT_EQ (d->getNumWritten(), written);
}

TEST_F (CdjFixture, UnpluggingDuringTheDialogueLeavesNothingRunning)
{
    auto d = plug ("/dev/hidraw0");
    d->sendReport (Report().toBytes());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return browseStreams (*d).size() == 1; }));
    backend->unplug ("/dev/hidraw0");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return CDJ2000NexusHIDHard::getInstance()->getNumDevices() == 0; }));
    EXPECT_TRUE (tandro::test::runTimersDueWithin (1100)); // past the welcome's second
    EXPECT_EQ (browseStreams (*d).size(), 1u);
}

TEST_F (CdjFixture, ShortReportIsLoggedOnceAndIgnored)
{
    tandro::test::ScopedLogCapture log;
    auto d = plug ("/dev/hidraw0");
    d->sendReport (Bytes (5, 0xFF));
    d->sendReport (Bytes (5, 0xFF));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return log.contains ("5 bytes"); }));
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return reports.count.load() >= 2; })); // the driver has taken both
    EXPECT_TRUE (tandro::test::runPendingMessages());
    int lines = 0;
    for (auto& l : log.getLines())
        lines += l.contains ("ignored an input report") ? 1 : 0;
    EXPECT_EQ (lines, 1);
    EXPECT_EQ (d->getNumWritten(), 0u) << "the dialogue did not start";
    EXPECT_EQ (deviceAt (0)->getInit().getState(), -1);
}

TEST_F (CdjFixture, TrackLengthZeroKeepsMarkersOffTheBar)
{
    std::shared_ptr<hid_control::HID::FakeDevice> d;
    auto* device = bindNew ("/dev/hidraw0", d);
    device->setTrackLength (0, 0, 0);
    device->setCueMarker (5000);
    device->setSlipMarker (7000);
    device->setLocatorMark (0, 0, 10, 0, 1, true);
    device->setLoopMarks (1000, 500, true);
    EXPECT_EQ (device->getCueColumn(), -1);
    EXPECT_EQ (device->getSlipColumn(), -1);
    EXPECT_EQ (device->getMarkColumn (0), -1);
    device->setTrackLength (4, 0, 0); // 240 s
    device->setCueMarker (120000);
    EXPECT_EQ (device->getCueColumn(), 199);
    const auto before = device->getMarksReport();
    device->setLocatorMark (8, 1, 1, 1, 1, true);
    EXPECT_EQ (device->getMarksReport(), before) << "index 8 changes nothing";
}

//==============================================================================
TEST (CdjReports, CounterStepsWrap)
{
    EXPECT_EQ (cdj::counterSteps (0x0010, 0xFFF0), 32);
    EXPECT_EQ (cdj::counterSteps (0xFFFE, 0x0002), -4);
    EXPECT_EQ (cdj::counterSteps (0x0010, 0xFFF0, 0xFFFF), 31);
    EXPECT_EQ (cdj::counterSteps (120, 100), 20);
}

TEST (CdjReports, TempoPitchAndMessageText)
{
    EXPECT_EQ (cdj::encodeTempo (128.26), 128 | (3 << 12));
    EXPECT_EQ (cdj::encodePitch (150), 10000);
    EXPECT_EQ (cdj::encodePitch (-0.004), 0);
    EXPECT_EQ (cdj::encodePitch (-200), -10000);

    struct Case
    {
        const char* utf8;
        int bytes;
    };
    const Case cases[] = {
        { "Hello", 5 },
        { "Quorvel Tandro", 12 },
        { "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 12 },        // seven two-byte letters: six fit
        { "abcdefghijk\xe2\x82\xac", 11 },                                          // a euro sign would end past 12 bytes
        { "\xf0\x9f\x8e\xb5\xf0\x9f\x8e\xb5\xf0\x9f\x8e\xb5\xf0\x9f\x8e\xb5", 12 }, // four-byte notes: three fit
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto text = juce::String::fromUTF8 (c.utf8);
        const auto bytes = cdj::encodeMessageText (text);
        const auto used = (int) (std::find (bytes.begin(), bytes.end(), 0) - bytes.begin());
        EXPECT_EQ (used, c.bytes);
        const auto back = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes.data()), used);
        EXPECT_TRUE (text.startsWith (back)) << "whole characters only";
    }
}

TEST (CdjReports, TextPages)
{
    const auto one = cdj::textReports (2, "Short");
    ASSERT_EQ (one.size(), 1u);
    EXPECT_EQ (one[0][2], 0x40);
    EXPECT_EQ (one[0][3], 0);
    EXPECT_EQ (cdj::textReports (3, {}).size(), 1u);
    const auto seventy = cdj::textReports (4, juce::String::repeatedString ("x", 70));
    ASSERT_EQ (seventy.size(), 4u);
    EXPECT_EQ (seventy[3][3], 0x44);
    EXPECT_EQ (seventy[3][35], 'x');
}

TEST (CdjReports, BrowseIcons)
{
    struct Case
    {
        int flags, deck, icon;
    };
    const Case cases[] = {
        { 1, 0, 15 }, { 1, 1, 17 }, { 2, 1, 15 }, { 16, -1, 15 }, { 16, -666, 1 }, { 0x10000, -666, 0 },
        { 0x4000, -666, 32 }, { 0, -666, 1 }, { 128, 0, 4 }, { 8, 3, 15 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (cdj::browseIcon (c.flags, c.deck), c.icon);
    }
    const auto stream = cdj::browseListStream ({ { "Track", 1, 0 } }, 0, 0);
    EXPECT_EQ (stream[1], 0x8F);
}

TEST (CdjReports, TransfersAreCutIntoParts)
{
    std::vector<juce::uint8> bar (401, 9);
    const auto parts = cdj::transferReports (19, bar);
    ASSERT_EQ (parts.size(), 7u);
    EXPECT_EQ (parts[0][3], 0x17);
    EXPECT_EQ (parts[6][3], 0x77);
    EXPECT_EQ (parts[6][5 + 40], 9) << "the last of 41 bytes";
    EXPECT_EQ (parts[6][5 + 41], 0) << "beyond the data";
    const auto list = cdj::transferReports (17, std::vector<juce::uint8> (116, 1));
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[1][5], 2);
    EXPECT_EQ (list[1][6], 2);
    EXPECT_EQ (list[1][2], 0x50);
    EXPECT_EQ (cdj::barHeight (255), 25);
    EXPECT_EQ (cdj::barHeight (0), 0);
}
