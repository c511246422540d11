// The CDJ-2000nexus driver against an in-memory HID player: the fake device
// plays the player (input reports in, output reports recorded) and a recording
// deck stands behind the control centre.

#include <druvo/controllers/druvo_CDJ2000Nexus.h>
#include <druvo/controllers/druvo_CdjHost.h>
#include <druvo/controllers/druvo_CdjReports.h>
#include <druvo/deck/druvo_PlayerComponent.h>
#include <druvo/panels/druvo_DeckAnswers.h>

#include <control/control_AliasTranslator.h>
#include <control/control_ControlCenter.h>
#include <hid_control/hid_control_FakeHid.h>
#include <services/services_Services.h>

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
/** The control names the soft side watches, as the program's alias registry
    spells them. */
class TestAliases : public control::AliasTranslator
{
public:
    TestAliases()
    {
        const std::pair<const char*, int> player[] = {
            { "PlayPause", 1 }, { "SetCue", 5 }, { "LoopOnOff", 10 }, { "AutoLoopSelectAndTrigger", 18 },
            { "PitchRange", 21 }, { "PitchMode", 22 }, { "Reverse", 55 }, { "VinylMode", 56 },
            { "TimeDisplayMode", 71 }, { "PlayerBPM", 99 }, { "PlayerPitch", 100 }, { "CueStateOutput", 101 },
            { "PitchZeroOutput", 103 }, { "LoopInSet", 105 }, { "LoopOutSet", 106 }, { "Loading", 110 },
            { "Loaded", 111 }, { "SlipState", 115 }, { "LoopInAdjustOnOff", 128 }, { "LoopOutAdjustOnOff", 129 },
            { "PeakChanged", 131 }, { "TrackModified", 132 }, { "SafelyBreakable", 133 } };
        for (juce::uint8 deck : { 1, 2 })
        {
            const auto prefix = "fam(Player)[0x" + juce::String (deck) + "].";
            for (auto& [name, id] : player)
                names[prefix + name] = ControlAddress (1, deck, (juce::uint8) id);
            for (int n = 1; n <= 8; ++n)
                names[prefix + "Locator" + juce::String (n) + "KindControl"] = ControlAddress (1, deck, (juce::uint8) (119 + n));
        }
        names["fam(SyncTools).SyncAOnBFeedback"] = ControlAddress (3, 1, 18);
        names["fam(SyncTools).SyncBOnAFeedback"] = ControlAddress (3, 1, 19);
        names["fam(SyncTools).QuantizeOnOffControl"] = ControlAddress (3, 1, 11);
        names["fam(Tracker).SelectionChanged"] = ControlAddress (4, 1, 42);
    }
    bool translate (const juce::String& alias, ControlAddress& out) override
    {
        auto it = names.find (alias);
        if (it == names.end())
            return false;
        out = it->second;
        return true;
    }
    juce::String translate (const ControlAddress&) override { return {}; }
    void registerControls (control::Controllable&) override {}
    void addAlias (const juce::String&, const ControlAddress&) override {}
    void addSynonym (const juce::String&, const juce::String&) override {}
    void registerBuiltinSynonyms() override {}
    void clear() override {}

private:
    std::map<juce::String, ControlAddress> names;
};

/** Records every command and answers the deck readers. */
class RecordingDeck : public control::Controllable, public PlayerComponent
{
public:
    std::vector<control::ControlCommand> commands;
    double elapsed = 0, cue = -1, length = 240;
    juce::String title { "Title" };

    int getNumControls() override { return 0; }
    bool getControlInfo (int, control::ControlInfo&) override { return false; }
    bool perform (const control::ControlCommand& c, const control::Modifiers&) override
    {
        commands.push_back (c);
        return true;
    }
    using Controllable::perform;
    bool performHere (const control::ControlCommand& c, const control::Modifiers& m) override { return perform (c, m); }
    Controllable* getNextControllable() override { return nullptr; }
    bool findControlInfo (const ControlAddress&, control::ControlInfo&) override { return false; }
    bool getControlValue (const ControlAddress&, ControlValue&) override { return false; }
    void controllableHook (int) override {}

    double outputTimeSeconds (juce::uint8) override { return elapsed; }
    double outputTimeSeconds2 (juce::uint8) override { return cue; }
    double outputTimeSeconds3 (juce::uint8) override { return 0; }
    double outputLengthSeconds (juce::uint8) override { return length; }
    double outputLocator (juce::uint8, int n) override { return 10.0 * (n + 1); }
    void outputLoopValue (juce::uint8, double& s, double& e) override { s = 1; e = 2; }
    juce::String outputTrackText (juce::uint8) override { return title; }
    juce::String outputTrackText2 (juce::uint8) override { return "Artist"; }
    juce::String outputTrackText3 (juce::uint8) override { return "Album"; }
    juce::String outputTrackGenre (juce::uint8) override { return "House"; }
    double outputTrackTempo (juce::uint8) override { return 124.0; }
    void outputPeaks (juce::uint8, juce::uint8* bytes, int& n) override
    {
        for (int i = 0; i < n; ++i)
            bytes[i] = (juce::uint8) i;
    }

    std::vector<control::ControlCommand> commandsTo (juce::uint8 family, juce::uint8 control) const
    {
        std::vector<control::ControlCommand> found;
        for (auto& c : commands)
            if (c.address.getFamily() == family && c.address.getControl() == control)
                found.push_back (c);
        return found;
    }
};

/** An input report as the player sends it. */
struct Report
{
    cdj::InputReport bytes {};
    Report& a (int bit) { return set (1, bit); }
    Report& b (int bit) { return set (5, bit); }
    Report& u16 (int first, int value)
    {
        bytes[(size_t) first] = (juce::uint8) (value & 0xFF);
        bytes[(size_t) first + 1] = (juce::uint8) ((value >> 8) & 0xFF);
        return *this;
    }
    Bytes toBytes() const { return Bytes (bytes.begin(), bytes.end()); }

private:
    Report& set (int first, int bit)
    {
        bytes[(size_t) (first + bit / 8)] |= (juce::uint8) (1u << (bit % 8));
        return *this;
    }
};

/** The lines of a browse list stream: (index, icon, text). */
struct Line
{
    int index, icon;
    juce::String text;
};

std::vector<Line> parseBrowseStream (const Bytes& s)
{
    std::vector<Line> lines;
    size_t i = 0;
    while (i + 2 <= s.size() && s[i] == lines.size()) // the zeros after the last part end it
    {
        Line line { s[i], s[i + 1], {} };
        i += 2;
        juce::String text;
        while (i + 1 < s.size() && (s[i] != 0 || s[i + 1] != 0))
        {
            text += juce::String::charToString ((juce::juce_wchar) (s[i] | (s[i + 1] << 8)));
            i += 2;
        }
        i += 2;
        line.text = text;
        lines.push_back (line);
    }
    return lines;
}

/** Counts the players' input reports. Listening after the driver, it is told
    of a report once the driver has taken it. */
struct ReportCounter : hid_control::HIDListener
{
    bool deviceArrived (hid_control::HID::Device&) override { return false; }
    void deviceRemoved (hid_control::HID::Device&) override {}
    void reportReceived (hid_control::HID::Device&, const juce::uint8*, int) override { ++count; }
    std::atomic<int> count { 0 };
};

struct CdjFixture : ::testing::Test
{
    hid_control::HID::FakeBackend* backend = nullptr;
    std::unique_ptr<control::ControlCenter> centre;
    RecordingDeck deck;
    TestAliases aliases;
    ReportCounter reports;

    void SetUp() override
    {
        auto b = std::make_unique<hid_control::HID::FakeBackend>();
        backend = b.get();
        hid_control::HID::DeviceManager::createInstance (std::move (b), 20);
        centre = std::make_unique<control::ControlCenter>();
        centre->setRootTarget (&deck);
        program::setControlCenter (centre.get());
        PlayerComponent::setOutputs (&deck);
        auto& host = getCdjHost();
        host = CdjHost();
        host.aliases = &aliases;
        setHidPlayerSlot (0, nullptr);
        setHidPlayerSlot (1, nullptr);
        getCdjHotCueFlags().cdj2000Nexus = true;
        CDJ2000NexusHIDHard::install();
        hid_control::HID::DeviceManager::getInstance().addListener (&reports, CDJ2000NexusHIDHard::vendorId,
                                                                    CDJ2000NexusHIDHard::productId);
    }

    void TearDown() override
    {
        hid_control::HID::DeviceManager::getInstance().removeListener (&reports);
        CDJ2000NexusHIDHard::uninstall();
        hid_control::HID::DeviceManager::deleteInstance();
        PlayerComponent::setOutputs (nullptr);
        program::setControlCenter (nullptr);
        centre.reset();
        getCdjHost() = CdjHost();
        setHidPlayerSlot (0, nullptr);
        setHidPlayerSlot (1, nullptr);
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

    /** The browse list streams written so far, each put together from its parts. */
    static std::vector<Bytes> browseStreams (const hid_control::HID::FakeDevice& d)
    {
        std::vector<Bytes> streams;
        Bytes current;
        for (auto& r : d.getWritten())
        {
            if (r.size() < 65 || r[1] != 17)
                continue;
            current.insert (current.end(), r.begin() + 7, r.end());
            if (r[5] == r[6])
            {
                streams.push_back (current);
                current.clear();
            }
        }
        return streams;
    }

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
