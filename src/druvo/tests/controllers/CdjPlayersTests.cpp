// The CDJ-2000 and CDJ-900 drivers against in-memory HID players: the fake
// devices play the players and a recording deck stands behind the control
// centre, as for the CDJ-2000nexus.

#include <druvo/controllers/druvo_CDJ2000.h>
#include <druvo/controllers/druvo_CDJ900.h>

#include <hid_control/hid_control_FakeHid.h>
#include <services/services_Services.h>

#include "CdjTestSupport.h"
#include "CaseTable.h"
#include "TestSupport.h"
#include "TimerBarrier.h"

#include <gtest/gtest.h>

using namespace druvo;
using namespace druvo::cdjtest;
using control::ControlAction;
using Timer = CdjHIDSoft::Timer;

namespace
{
/** A browser whose active list holds as many tracks as asked for. */
struct CountingBrowser : CdjBrowser
{
    std::vector<size_t> asked;
    void getActiveBrowsableItems (std::vector<cdj::BrowseItem>& items, int& selected, bool) override
    {
        asked.push_back (items.size());
        for (size_t i = 0; i < items.size(); ++i)
            items[i] = { "Track " + juce::String ((int) i + 1), 0, 0 };
        selected = 0;
    }
    juce::Image getActiveBrowsableImage() override { return {}; }
    juce::Image renderIconImage() override { return {}; }
};

struct CdjPlayersFixture : ::testing::Test
{
    CdjTestWorld world;
    hid_control::HID::FakeBackend* backend = nullptr;
    control::ControlCenter* centre = nullptr;
    RecordingDeck deck;
    TestAliases aliases;
    ReportCounter reports;
    int marker = 0;

    void SetUp() override
    {
        world.begin (deck, aliases);
        backend = world.backend;
        centre = world.centre.get();
        getCdjHotCueFlags().cdj2000 = true;
        CDJ2000HIDHard::install();
        CDJ900HIDHard::install();
        auto& manager = hid_control::HID::DeviceManager::getInstance();
        manager.addListener (&reports, 2276, CDJ2000HIDHard::productId);
        manager.addListener (&reports, 2276, CDJ900HIDHard::productId);
    }

    void TearDown() override
    {
        hid_control::HID::DeviceManager::getInstance().removeListener (&reports);
        CDJ900HIDHard::uninstall();
        CDJ2000HIDHard::uninstall();
        world.end();
    }

    static int count (int productId)
    {
        return productId == CDJ900HIDHard::productId ? CDJ900HIDHard::getInstance()->getNumDevices()
                                                     : CDJ2000HIDHard::getInstance()->getNumDevices();
    }

    std::shared_ptr<hid_control::HID::FakeDevice> plug (const juce::String& path, int productId, int outputLength = 65)
    {
        const int before = count (productId);
        auto d = backend->plugIn (path, 2276, (juce::uint16) productId, 21, outputLength);
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return count (productId) == before + 1; }));
        return d;
    }

    static CdjPlayerDevice* device2000 (int i) { return CDJ2000HIDHard::getInstance()->getDevice (i); }
    static CDJ900_Device* device900 (int i) { return CDJ900HIDHard::getInstance()->getDevice (i); }

    static int selectedLine (const Bytes& stream)
    {
        for (auto& line : parseBrowseStream (stream))
            if (line.icon & 0x80)
                return line.index;
        return -1;
    }

    /** Sends the first report and waits for the choice; its selected line. */
    int waitForChoice (hid_control::HID::FakeDevice& d, const Report& first = {})
    {
        d.sendReport (first.toBytes());
        const bool shown = tandro::test::runMessageLoopUntil ([&] { return browseStreams (d).size() >= 2; }, 5000);
        EXPECT_TRUE (shown);
        return shown ? selectedLine (browseStreams (d)[1]) : -1;
    }

    void send (hid_control::HID::FakeDevice& d, const Report& r) { sendBytes (d, r.toBytes()); }

    void sendBytes (hid_control::HID::FakeDevice& d, const Bytes& bytes)
    {
        const int before = reports.count.load();
        d.sendReport (bytes);
        EXPECT_TRUE (tandro::test::waitUntil ([&] { return reports.count.load() > before; }));
        EXPECT_TRUE (tandro::test::runPendingMessages());
    }

    /** Goes through the dialogue and binds the player; the deck's commands are cleared. */
    void bind (hid_control::HID::FakeDevice& d, CdjPlayerDevice& device)
    {
        d.sendReport (Report().toBytes());
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return device.getInit().getState() == 1; }));
        // A CDJ-2000 on a taken slot moves on at the first press and binds at the second.
        for (int press = 0; press < 2 && ! device.getSoft().isBound(); ++press)
        {
            send (d, Report().b (23).a (29));
            tandro::test::runMessageLoopUntil ([&] { return device.getSoft().isBound(); }, 500);
            send (d, Report().b (23));
        }
        EXPECT_TRUE (device.getSoft().isBound());
        deck.commands.clear();
    }

    void broadcast (juce::uint8 deckIndex, juce::uint8 control, const ControlValue& v)
    {
        centre->broadcastState (control::ControlState (ControlAddress (1, deckIndex, control), v));
    }
};
} // namespace

//==============================================================================
// The dialogue

TEST_F (CdjPlayersFixture, Cdj2000ConfirmedOnATakenSlotMovesToTheFreeOneInsteadOfBinding)
{
    setHidPlayerSlot (0, &marker); // deck A belongs to another player
    auto d = plug ("/dev/hidraw0", CDJ2000HIDHard::productId);
    EXPECT_EQ (waitForChoice (*d), 2) << "the CDJ-2000 shows the dialogue where its channel is";
    auto* device = device2000 (0);
    send (*d, Report().b (23).a (29));
    EXPECT_FALSE (device->getSoft().isBound()) << "slot A is taken";
    EXPECT_EQ (device->getInit().getChannel(), 1);
    EXPECT_EQ (selectedLine (browseStreams (*d).back()), 3) << "Player B selected now";
    send (*d, Report().b (23));
    send (*d, Report().b (23).a (29));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return device->getSoft().isBound(); }));
    EXPECT_EQ (device->getSoft().getDeckAddress().getIndex(), 2);
    EXPECT_EQ (getHidPlayerSlot (0), &marker) << "the other player keeps deck A";
}

TEST_F (CdjPlayersFixture, Cdj900StartsOnTheFreeSlotWithAFourLineListAndNoArtwork)
{
    setHidPlayerSlot (0, &marker);
    auto d = plug ("/dev/hidraw0", CDJ900HIDHard::productId);
    EXPECT_EQ (waitForChoice (*d), 3) << "Player B";
    for (auto& r : d->getWritten())
        EXPECT_NE (r[1], 18) << "the CDJ-900 has no artwork";
    const auto choice = parseBrowseStream (browseStreams (*d)[1]);
    ASSERT_EQ (choice.size(), 4u);
    EXPECT_EQ (choice[2].icon, 1) << "a taken slot on the CDJ-900's icons";
}

TEST_F (CdjPlayersFixture, AThirdPlayerWithBothSlotsTakenStaysInItsChoice)
{
    auto a = plug ("/dev/hidraw0", CDJ2000HIDHard::productId);
    bind (*a, *device2000 (0));
    auto b = plug ("/dev/hidraw1", CDJ900HIDHard::productId);
    bind (*b, *device900 (0));
    EXPECT_EQ (device900 (0)->getSoft().getDeckAddress().getIndex(), 2);

    auto c = plug ("/dev/hidraw2", CDJ2000HIDHard::productId);
    c->sendReport (Report().toBytes());
    auto* third = device2000 (1);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return third->getInit().getState() == 1; }));
    for (int press = 0; press < 2; ++press)
    {
        send (*c, Report().b (23).a (29));
        send (*c, Report().b (23));
    }
    send (*c, Report().b (23).u16 (11, 1));
    EXPECT_EQ (third->getInit().getState(), 1);
    EXPECT_FALSE (third->getSoft().isBound());

    // The CDJ-2000 on deck A goes: the third one can take its slot.
    backend->unplug ("/dev/hidraw0");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return count (CDJ2000HIDHard::productId) == 1; }));
    EXPECT_EQ (getHidPlayerSlot (0), nullptr);
    send (*c, Report().b (23).u16 (11, 2)); // no slot was free: turning finds the freed one
    EXPECT_EQ (third->getInit().getChannel(), 0);
    send (*c, Report().b (23).a (29).u16 (11, 2));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return third->getSoft().isBound(); }));
    EXPECT_EQ (third->getSoft().getDeckAddress().getIndex(), 1);
}

TEST_F (CdjPlayersFixture, UnpluggedInTheDialogueLeavesNoTimerOrUpdate)
{
    struct Case
    {
        const char* name;
        int productId;
    };
    const Case cases[] = { { "CDJ-2000", CDJ2000HIDHard::productId }, { "CDJ-900", CDJ900HIDHard::productId } };
    int n = 0;
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto path = "/dev/hidraw" + juce::String (n++);
        auto d = plug (path, c.productId);
        d->sendReport (Report().toBytes());
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return browseStreams (*d).size() == 1; }));
        d->sendReport (Report().b (23).u16 (11, 3).toBytes()); // a turn on its way in
        backend->unplug (path);
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return count (c.productId) == 0; }));
        const auto written = d->getNumWritten();
        EXPECT_TRUE (tandro::test::runTimersDueWithin (1100));
        EXPECT_EQ (d->getNumWritten(), written) << "nothing after the reset";
    }
}

//==============================================================================
// Bad input

TEST_F (CdjPlayersFixture, AShortReportReadsItsMissingBytesAsZero)
{
    tandro::test::ScopedLogCapture log;
    auto d = plug ("/dev/hidraw0", CDJ900HIDHard::productId);
    auto* device = device900 (0);
    bind (*d, *device);
    sendBytes (*d, Bytes { 0, 0x80 }); // A7, the play button; B23 is gone with the rest
    const auto play = deck.commandsTo (1, cdjcontrols::PlayPause);
    ASSERT_EQ (play.size(), 1u);
    EXPECT_EQ (play[0].action.getKind(), ControlAction::ToggleLogic);
    EXPECT_TRUE (log.contains ("missing bytes read as 0"));
    sendBytes (*d, Bytes { 0 });
    EXPECT_EQ (deck.commandsTo (1, cdjcontrols::PlayPause).size(), 1u) << "the release only";
}

TEST_F (CdjPlayersFixture, AFloodOfReportsEndsInTheNewestState)
{
    auto d = plug ("/dev/hidraw0", CDJ2000HIDHard::productId);
    auto* device = device2000 (0);
    bind (*d, *device);
    const int before = reports.count.load();
    for (int i = 0; i < 1000; ++i)
        d->sendReport (Report().b (23).u16 (13, i - 500).toBytes());
    d->sendReport (Report().b (23).u16 (13, 1000).toBytes());
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return reports.count.load() >= before + 1001; }, 20000));
    EXPECT_TRUE (tandro::test::runPendingMessages());
    const auto tempo = deck.commandsTo (1, cdjcontrols::PitchValue);
    ASSERT_FALSE (tempo.empty());
    EXPECT_DOUBLE_EQ (tempo.back().action.getArgument().getDouble(), 0.0) << "the slider's top";
    EXPECT_LE (tempo.size(), 1001u);
}

//==============================================================================
// CDJ-2000

TEST_F (CdjPlayersFixture, Cdj2000LocatorStepsSeekEvenInALoop)
{
    auto d = plug ("/dev/hidraw0", CDJ2000HIDHard::productId);
    auto* device = device2000 (0);
    bind (*d, *device);
    broadcast (1, cdjcontrols::Locator1KindControl, ControlValue::integer (1)); // at 10 s
    deck.elapsed = 20;
    device->getSoft().tick();
    broadcast (1, cdjcontrols::LoopOnOff, ControlValue::logic (true));
    deck.commands.clear();
    send (*d, Report().b (23).a (21));
    EXPECT_TRUE (deck.commandsTo (1, cdjcontrols::LoopHalve).empty());
    const auto seek = deck.commandsTo (1, cdjcontrols::ActiveLocatorSelectAndSeekControl);
    ASSERT_EQ (seek.size(), 1u);
    EXPECT_EQ (seek[0].action.getArgument().getInteger(), 0);
}

TEST_F (CdjPlayersFixture, Cdj2000AutoLoopButtonShortHeldAndInALoop)
{
    auto d = plug ("/dev/hidraw0", CDJ2000HIDHard::productId);
    auto* device = device2000 (0);
    bind (*d, *device);
    auto& soft = device->getSoft();

    send (*d, Report().b (23).b (6));
    auto trigger = deck.commandsTo (1, cdjcontrols::AutoLoopSelectAndTrigger);
    ASSERT_EQ (trigger.size(), 1u);
    EXPECT_EQ (trigger[0].action.getArgument().getInteger(), 8);
    EXPECT_TRUE (soft.isRunning (Timer::autoLoopHold));
    send (*d, Report().b (23)); // released within the second
    EXPECT_FALSE (soft.isRunning (Timer::autoLoopHold));
    EXPECT_TRUE (deck.commandsTo (1, cdjcontrols::AutoLoopSelectAndTriggerFromInPoint).empty());

    send (*d, Report().b (23).b (6)); // held
    ASSERT_TRUE (tandro::test::runMessageLoopUntil (
        [&] { return ! deck.commandsTo (1, cdjcontrols::AutoLoopSelectAndTriggerFromInPoint).empty(); }, 3000));
    EXPECT_EQ (deck.commandsTo (1, cdjcontrols::AutoLoopSelectAndTriggerFromInPoint)[0].action.getArgument().getInteger(), 9);
    EXPECT_FALSE (soft.isRunning (Timer::autoLoopHold));
    send (*d, Report().b (23));

    broadcast (1, cdjcontrols::LoopOnOff, ControlValue::logic (true));
    deck.commands.clear();
    send (*d, Report().b (23).b (6));
    EXPECT_EQ (deck.commandsTo (1, cdjcontrols::LoopHalve).size(), 1u);
    EXPECT_TRUE (deck.commandsTo (1, cdjcontrols::AutoLoopSelectAndTrigger).empty());
    EXPECT_FALSE (soft.isRunning (Timer::autoLoopHold));
}

TEST_F (CdjPlayersFixture, Cdj2000StripSeeksOnlyWhileSafelyBreakable)
{
    auto d = plug ("/dev/hidraw0", CDJ2000HIDHard::productId);
    auto* device = device2000 (0);
    bind (*d, *device);
    broadcast (1, cdjcontrols::SafelyBreakable, ControlValue::logic (false));
    const auto statusBefore = device->getStatus();
    send (*d, Report().b (23).b (26).u16 (19, 200));
    EXPECT_TRUE (deck.commandsTo (1, cdjcontrols::NeedleSearch).empty());
    EXPECT_EQ (device->getStatus().bytes, statusBefore.bytes) << "no warning light";
    send (*d, Report().b (23));
    broadcast (1, cdjcontrols::SafelyBreakable, ControlValue::logic (true));
    send (*d, Report().b (23).b (26).u16 (19, 399));
    const auto seek = deck.commandsTo (1, cdjcontrols::NeedleSearch);
    ASSERT_EQ (seek.size(), 1u);
    EXPECT_DOUBLE_EQ (seek[0].action.getArgument().getDouble(), 1.0);
    send (*d, Report().b (23).u16 (19, 100));
    EXPECT_EQ (deck.commandsTo (1, cdjcontrols::NeedleSearch).size(), 1u) << "a release is not reported";
}

TEST_F (CdjPlayersFixture, Cdj2000SlipStateOnlyShowsTheSlipMarker)
{
    auto d = plug ("/dev/hidraw0", CDJ2000HIDHard::productId);
    auto* device = device2000 (0);
    bind (*d, *device);
    device->setTrackLength (4, 0, 0);
    broadcast (1, cdjcontrols::SlipState, ControlValue::integer (2));
    device->getSoft().tick();
    EXPECT_EQ (device->getSlipColumn(), 0) << "the deck's slip position, 0 s";
    EXPECT_FALSE (device->getStatus().getC (9)) << "no slip light";
    broadcast (1, cdjcontrols::SlipState, ControlValue::integer (1));
    device->getSoft().tick();
    EXPECT_EQ (device->getSlipColumn(), -1);
}

TEST_F (CdjPlayersFixture, PlainCdj2000WatchesNeitherPeaksNorSelectionAndMarksOnlyHotCues)
{
    auto ext = plug ("/dev/hidraw0", CDJ2000HIDHard::productId, 65);
    bind (*ext, *device2000 (0));
    auto plain = plug ("/dev/hidraw1", CDJ2000HIDHard::productId, 37);
    auto* device = device2000 (1);
    bind (*plain, *device);
    EXPECT_EQ (device2000 (0)->getSoft().getNumFeedbackEntries(), device->getSoft().getNumFeedbackEntries() + 2);
    broadcast (2, (juce::uint8) (cdjcontrols::Locator1KindControl + 4), ControlValue::integer (1)); // locator 5
    EXPECT_EQ (device->getMarksReport()[5] & 0x0F, 0) << "locators 4 to 8 add no mark";
    broadcast (2, cdjcontrols::Locator1KindControl, ControlValue::integer (1));
    EXPECT_EQ (device->getMarksReport()[5] & 0x0F, 1);
    EXPECT_TRUE (device->getStatus().getC (30)) << "hot cue light 1";
}

TEST_F (CdjPlayersFixture, TheBrowseListHasTheModelsLines)
{
    CountingBrowser browser;
    getCdjHost().browser = &browser;
    auto a = plug ("/dev/hidraw0", CDJ2000HIDHard::productId);
    bind (*a, *device2000 (0));
    auto b = plug ("/dev/hidraw1", CDJ900HIDHard::productId);
    bind (*b, *device900 (0));
    EXPECT_EQ (device2000 (0)->browseLineCount(), 6);
    EXPECT_EQ (device900 (0)->browseLineCount(), 4);
    browser.asked.clear();
    a->clearWritten();
    b->clearWritten();
    centre->broadcastState (control::ControlState (ControlAddress (4, 1, cdjcontrols::SelectionChanged), ControlValue::trigger()));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! browseStreams (*a).empty() && ! browseStreams (*b).empty(); }));
    std::sort (browser.asked.begin(), browser.asked.end());
    EXPECT_EQ (browser.asked, (std::vector<size_t> { 4, 6 }));
    EXPECT_EQ (parseBrowseStream (browseStreams (*a).back()).size(), 6u);
    EXPECT_EQ (parseBrowseStream (browseStreams (*b).back()).size(), 4u);
    getCdjHost().browser = nullptr;
}

//==============================================================================
// CDJ-900

TEST_F (CdjPlayersFixture, Cdj900BankButtonSteps)
{
    auto d = plug ("/dev/hidraw0", CDJ900HIDHard::productId);
    auto* device = device900 (0);
    bind (*d, *device);
    auto& soft = device->getSoft900();
    send (*d, Report().b (23).b (3));
    EXPECT_EQ (soft.getBank(), 0) << "the press of bank 0 waits";
    send (*d, Report().b (23));
    EXPECT_EQ (soft.getBank(), 1);
    EXPECT_TRUE (device->getStatus().getC (25)) << "bank indicator 1";
    send (*d, Report().b (23).b (3));
    EXPECT_EQ (soft.getBank(), 0) << "bank 1 goes back on the press";
    send (*d, Report().b (23));
    EXPECT_EQ (soft.getBank(), 0);

    send (*d, Report().b (23).b (3)); // held
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return soft.getBank() == 2; }, 2000));
    EXPECT_TRUE (device->getStatus().getC (24)) << "bank indicator 2";
    send (*d, Report().b (23));
    EXPECT_EQ (soft.getBank(), 2) << "the release after the hold changes nothing";
    send (*d, Report().b (23).b (3));
    send (*d, Report().b (23));
    EXPECT_EQ (soft.getBank(), 0);

    send (*d, Report().b (23).b (4));
    const auto trigger = deck.commandsTo (1, cdjcontrols::AutoLoopSelectAndTrigger);
    ASSERT_EQ (trigger.size(), 1u);
    EXPECT_EQ (trigger[0].action.getArgument().getInteger(), 6);
}

TEST_F (CdjPlayersFixture, Cdj900ValueFourBlinksByTheBankOfTheLastPress)
{
    auto d = plug ("/dev/hidraw0", CDJ900HIDHard::productId);
    auto* device = device900 (0);
    bind (*d, *device);
    auto& soft = device->getSoft900();

    broadcast (1, cdjcontrols::AutoLoopSelectAndTrigger, ControlValue::integer (4));
    EXPECT_EQ (soft.getBlinkingIndex(), 0) << "light 1 (bank 2's button) after a press in bank 0";
    EXPECT_TRUE (soft.isRunning (Timer::autoLoopBlink));
    EXPECT_TRUE (device->getStatus().getC (17)) << "the other lights lit in bank 0";

    send (*d, Report().b (23).b (3));
    send (*d, Report().b (23)); // bank 1
    send (*d, Report().b (23).b (6)); // button 3 of bank 1 sends 4
    EXPECT_EQ (deck.commandsTo (1, cdjcontrols::AutoLoopSelectAndTrigger).back().action.getArgument().getInteger(), 4);
    send (*d, Report().b (23));
    broadcast (1, cdjcontrols::AutoLoopSelectAndTrigger, ControlValue::integer (4));
    EXPECT_EQ (soft.getSteadyIndex(), 2) << "in bank 1 value 4 is button 3's own";
    send (*d, Report().b (23).b (3)); // back to bank 0 on the press
    send (*d, Report().b (23));
    ASSERT_EQ (soft.getBank(), 0);
    EXPECT_EQ (soft.getBlinkingIndex(), 2) << "light 3 after a press in bank 1";

    broadcast (1, cdjcontrols::AutoLoopSelectAndTrigger, ControlValue::integer (11));
    EXPECT_EQ (soft.getBlinkingIndex(), -1) << "a value of no bank";
    EXPECT_EQ (soft.getSteadyIndex(), -1);
}

TEST_F (CdjPlayersFixture, Cdj900SlipStates)
{
    auto d = plug ("/dev/hidraw0", CDJ900HIDHard::productId);
    auto* device = device900 (0);
    bind (*d, *device);
    auto& soft = device->getSoft();
    broadcast (1, cdjcontrols::SlipState, ControlValue::integer (1));
    EXPECT_TRUE (device->getStatus().getC (9));
    broadcast (1, cdjcontrols::SlipState, ControlValue::integer (3));
    EXPECT_TRUE (device->getStatus().getC (9)) << "3 changes nothing";
    EXPECT_FALSE (soft.isRunning (Timer::slipBlink));
    broadcast (1, cdjcontrols::SlipState, ControlValue::integer (2));
    EXPECT_TRUE (soft.isRunning (Timer::slipBlink));
    broadcast (1, cdjcontrols::SlipState, ControlValue::integer (3));
    EXPECT_TRUE (soft.isRunning (Timer::slipBlink)) << "3 changes nothing";
    broadcast (1, cdjcontrols::SlipState, ControlValue::integer (0));
    EXPECT_FALSE (soft.isRunning (Timer::slipBlink));
    EXPECT_FALSE (device->getStatus().getC (9));
}

TEST_F (CdjPlayersFixture, Cdj900ReverseToggleSliderAndKnob)
{
    auto d = plug ("/dev/hidraw0", CDJ900HIDHard::productId);
    auto* device = device900 (0);
    bind (*d, *device);
    send (*d, Report().b (23).b (24));
    send (*d, Report().b (23));
    send (*d, Report().b (23).b (24));
    const auto reverse = deck.commandsTo (1, cdjcontrols::Reverse);
    ASSERT_EQ (reverse.size(), 2u) << "each switch-on, never the switch-off";
    EXPECT_EQ (reverse[1].action.getKind(), ControlAction::ToggleLogic);

    struct Case
    {
        int slider;
        double pitch;
    };
    const Case cases[] = { { -1000, 1.0 }, { 1000, 0.0 }, { 0, 0.5 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        send (*d, Report().b (23).u16 (13, c.slider).u16 (9, 255));
        const auto tempo = deck.commandsTo (1, cdjcontrols::PitchValue);
        ASSERT_FALSE (tempo.empty());
        EXPECT_DOUBLE_EQ (tempo.back().action.getArgument().getDouble(), c.pitch) << "as the CDJ-2000 gives it";
        EXPECT_EQ (tempo.back().action.getKind(), ControlAction::SetNormalTakeOver);
    }
    const auto knob = deck.commandsTo (1, cdjcontrols::StartBrakeTime);
    ASSERT_EQ (knob.size(), 1u);
    EXPECT_DOUBLE_EQ (knob[0].action.getArgument().getDouble(), 1.0);
}

TEST_F (CdjPlayersFixture, Cdj900UnpluggedSendsItsResetWithoutArtwork)
{
    auto d = plug ("/dev/hidraw0", CDJ900HIDHard::productId);
    bind (*d, *device900 (0));
    ASSERT_NE (getHidPlayerSlot (0), nullptr);
    d->failReads(); // the read error of an unplugged player (its writes still land here)
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return count (CDJ900HIDHard::productId) == 0; }));
    EXPECT_EQ (getHidPlayerSlot (0), nullptr);
    const auto w = d->getWritten();
    const std::vector<int> tail { 1, 2, 3, 4, 6, 0, 17, 19 };
    ASSERT_GE (w.size(), tail.size());
    for (size_t i = 0; i < tail.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (w[w.size() - tail.size() + i][1], tail[i]);
    }
    const auto& list = w[w.size() - 2];
    EXPECT_EQ (list[7] | list[8], 0) << "an empty browse list of two zero bytes";
    for (auto& r : w)
        EXPECT_NE (r[1], 18);
}

TEST (CdjReports, Cdj900BrowseIconsAndLongLines)
{
    EXPECT_EQ (cdj::browseIcon (0x4000, -666, true), 1);
    EXPECT_EQ (cdj::browseIcon (256, 0, true), 4);
    EXPECT_EQ (cdj::browseIcon (64, 0, true), 4);
    EXPECT_EQ (cdj::browseIcon (64, 0, false), 24);
    const auto stream = cdj::browseListStream ({ { juce::String::repeatedString ("x", 100), 0, 0 } }, -1, 0, true);
    EXPECT_EQ (stream.size(), 2u + 64u * 2u + 2u);
}
