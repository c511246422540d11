// The CDJ-850, CDJ-400 and CDJ-350 drivers: their line and text reports, their
// scrollers against a fake clock, and the players themselves against
// in-memory HID devices with a recording deck behind the control centre.

#include <druvo/controllers/druvo_CDJ350.h>
#include <druvo/controllers/druvo_CDJ850.h>

#include <hid_control/hid_control_FakeHid.h>

#include "CdjTestSupport.h"
#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace druvo;
using namespace druvo::cdjtest;
using control::ControlAction;

namespace
{
Bytes bytesOf (const char* s)
{
    return Bytes (s, s + std::strlen (s));
}

Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

const juce::String emoji = juce::String::fromUTF8 ("\xF0\x9F\x8E\xB5");     // four bytes
const juce::String accented = juce::String::fromUTF8 ("\xC3\xA9"); // two bytes
} // namespace

//==============================================================================
// Reports

TEST (CdjSmallReports, LineStreams)
{
    struct Case
    {
        juce::String text;
        int icon, indent;
        bool selected, heading;
        Bytes expected;
    };
    const Case cases[] = {
        { "", 17, 0, true, false, { 0 } },
        { "Heading", 0, 0, false, true, concat ({ bytesOf ("Heading"), { 0 } }) },
        { "Player A", 32, 0, true, false, concat ({ { 1, 0xBB }, bytesOf ("Player A"), { 0 } }) },
        { "Player B", 32, 0, false, false, concat ({ { 1, 5 }, bytesOf ("Player B"), { 0 } }) },
        { "Track", 17, 2, false, false, concat ({ { 17, 5, ' ', ' ' }, bytesOf ("Track"), { 0 } }) },
        { "Space icon", 0, 0, false, false, concat ({ { 0, 5 }, bytesOf ("Space icon"), { 0 } }) },
        // fourteen characters fit; fifteen lose two to the continuation mark
        { "ABCDEFGHIJKLMN", 32, 0, false, false, concat ({ { 1, 5 }, bytesOf ("ABCDEFGHIJKLMN"), { 0 } }) },
        { "ABCDEFGHIJKLMNO", 32, 0, false, false, concat ({ { 1, 5 }, bytesOf ("ABCDEFGHIJKLM"), { 14, 0 } }) },
        // an accented letter across the cut is left out whole
        { "ABCDEFGHIJKL" + accented + "XYZ", 32, 0, false, false, concat ({ { 1, 5 }, bytesOf ("ABCDEFGHIJKL"), { 14, 0 } }) },
        { emoji + emoji + emoji + emoji, 32, 0, false, false,
          concat ({ { 1, 5 }, Bytes (12, 0), { 14, 0 } }) }, // patched below: three whole emoji
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        auto expected = c.expected;
        if (c.text.startsWith (emoji))
        {
            const auto e = c.text.toUTF8();
            expected = concat ({ { 1, 5 }, Bytes (e.getAddress(), e.getAddress() + 12), { 14, 0 } });
        }
        EXPECT_EQ (cdj::lineStream (c.text, c.icon, c.indent, c.selected, c.heading), expected);
    }
}

TEST (CdjSmallReports, LineReportsInOneOrTwoParts)
{
    const Bytes shortLine (20, 'a');
    auto one = cdj::lineReports (2, shortLine);
    ASSERT_EQ (one.size(), 1u);
    EXPECT_EQ (one[0][1], 8);
    EXPECT_EQ (one[0][2], 0);
    EXPECT_EQ (one[0][3], 0);
    EXPECT_EQ (one[0][5], 2);
    EXPECT_EQ (one[0][7], 'a');
    EXPECT_EQ (one[0][27], 0);

    Bytes longLine (70);
    for (size_t i = 0; i < longLine.size(); ++i)
        longLine[i] = (juce::uint8) (i + 1);
    auto two = cdj::lineReports (1, longLine);
    ASSERT_EQ (two.size(), 2u);
    EXPECT_EQ (two[0][2], 0x20);
    EXPECT_EQ (two[0][3], 0x12);
    EXPECT_EQ (two[1][3], 0x22);
    EXPECT_EQ (two[0][7], 1);
    EXPECT_EQ (two[0][36], 30);
    EXPECT_EQ (two[1][7], 31);
    EXPECT_EQ (two[1][36], 60) << "bytes past 60 are not sent";
    for (auto& r : two)
        for (size_t i = 37; i < r.size(); ++i)
            EXPECT_EQ (r[i], 0);

    // A heading of 200 characters stays within the two parts, whole characters only.
    juce::String longName;
    for (int i = 0; i < 100; ++i)
        longName += accented + "x";
    const auto heading = cdj::lineStream (longName, 0, 0, false, true);
    EXPECT_LE (heading.size(), 60u);
    EXPECT_EQ (heading.back(), 0);
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString ((const char*) heading.data(), (int) heading.size() - 1));
}

TEST (CdjSmallReports, TwoLineReports)
{
    struct Case
    {
        cdj::TwoLineRow upper, lower;
        Bytes upperField, lowerField; // bytes 5-17 and 21-33
    };
    auto pad = [] (Bytes b) { b.resize (13, 0); return b; };
    const Case cases[] = {
        { { "Ctrl channel:", 0, 0 }, { "Player A", 0, 45 },
          pad (bytesOf ("Ctrl channel:")), pad (concat ({ { 45 }, bytesOf ("Player A") })) },
        { { "Name", 17, 0 }, { "Artist", 19, 0 },
          pad (concat ({ { 17 }, bytesOf ("Name") })), pad (concat ({ { 19 }, bytesOf ("Artist") })) },
        { { "", 0, 0 }, { "Track", 17, 92 }, pad ({}), pad (concat ({ { 92, 17 }, bytesOf ("Track") })) },
        { { "", 0, 0 }, { "", 0, 45 }, pad ({}), pad ({ 45, ' ' }) },
        { { "ABCDEFGHIJKLMNOP", 0, 0 }, { "ABCDEFGHIJKLMNOP", 0, 0 },
          bytesOf ("ABCDEFGHIJKLM"), bytesOf ("ABCDEFGHIJKLM") },
        { { "ABCDEFGHIJKL" + accented, 0, 0 }, { "", 0, 0 }, pad (bytesOf ("ABCDEFGHIJKL")), pad ({}) },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto r = cdj::twoLineReport (c.upper, c.lower);
        EXPECT_EQ (r[1], 7);
        EXPECT_EQ (Bytes (r.begin() + 5, r.begin() + 18), c.upperField);
        EXPECT_EQ (Bytes (r.begin() + 21, r.begin() + 34), c.lowerField);
        EXPECT_EQ (Bytes (r.begin() + 18, r.begin() + 21), Bytes (3, 0));
    }
}

TEST (CdjSmallReports, SelectorAndJogCountersWrapAsTheModelSays)
{
    struct Case
    {
        int newValue, oldValue, smallSelector, jogSmall;
    };
    const Case cases[] = {
        { 0xFFFE, 0x0002, -3, -0xFFFF + 0xFFFC }, { 0x0002, 0xFFFE, 3, 0xFFFF - 0xFFFC },
        { 0x0010, 0xFFF0, 0x10 - 0xFFF0, 31 },     // the selector corrects only within 16 of the wrap
        { 0x0005, 0x0003, 2, 2 },                  { 0x8000, 0x0000, 0x8000, 0x8000 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (cdj::smallSelectorSteps (c.newValue, c.oldValue), c.smallSelector);
        EXPECT_EQ (cdj::counterSteps (c.newValue, c.oldValue, 0xFFFF), c.jogSmall);
    }
}

//==============================================================================
// Scrollers against a fake clock: the test runs each timer tick itself.

TEST (CdjSmallScrollers, Cdj850SelectedLineScrollsFiveTimesRoundThenRests)
{
    std::vector<juce::String> written;
    CDJ850_TextScroller scroller ([&] (const juce::String& t, int, int, bool, bool) { written.push_back (t); });
    const juce::String text ("ABCDEFGHIJKLMNOPQRST"); // 20 characters
    scroller.show (text, 17, 0, true, false);
    ASSERT_EQ (written.size(), 1u);
    EXPECT_EQ (written[0], "ABCDEFGHIJKLMN");
    EXPECT_EQ (scroller.getTimerInterval(), 1000);

    scroller.timerCallback();
    EXPECT_EQ (scroller.getTimerInterval(), 200);
    EXPECT_EQ (written.back(), "BCDEFGHIJKLMNO");
    int ticks = 1;
    while (scroller.isTimerRunning() && ticks < 1000)
    {
        const int cycles = scroller.getCycles();
        scroller.timerCallback();
        ++ticks;
        if (scroller.getCycles() != cycles && scroller.isTimerRunning())
        {
            EXPECT_EQ (scroller.getTimerInterval(), 1000) << "a pause at the start of each round";
        }
        if (scroller.getCycles() == cycles)
        {
            EXPECT_EQ (scroller.getTimerInterval(), 200);
        }
    }
    EXPECT_FALSE (scroller.isTimerRunning());
    EXPECT_EQ (scroller.getCycles(), 5);
    EXPECT_EQ (ticks, 5 * 25) << "25 steps a round (20 characters and five spaces)";
    EXPECT_EQ (written.back(), "ABCDEFGHIJKLMN") << "it rests at its start";
    // Near the end of a round the window fills from the text's start.
    EXPECT_NE (std::find (written.begin(), written.end(), juce::String ("T     ABCDEFGH")), written.end());
}

TEST (CdjSmallScrollers, Cdj850UnselectedOrShortLinesAreWrittenWhole)
{
    struct Case
    {
        juce::String text;
        int icon;
        bool selected;
        bool scrolls;
    };
    const Case cases[] = {
        { "ABCDEFGHIJKLMNOPQRST", 17, false, false }, { "ABCDEFGHIJKLMN", 17, true, false },
        { "ABCDEFGHIJKLMNO", 0, true, false },        { "ABCDEFGHIJKLMNO", 17, true, true },
        { "", 32, true, false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        std::vector<juce::String> written;
        CDJ850_TextScroller scroller ([&] (const juce::String& t, int, int, bool, bool) { written.push_back (t); });
        scroller.show (c.text, c.icon, 0, c.selected, false);
        EXPECT_EQ (scroller.isTimerRunning(), c.scrolls);
        ASSERT_EQ (written.size(), 1u);
        if (! c.scrolls)
        {
            EXPECT_EQ (written[0], c.text);
        }
        scroller.show (c.text, c.icon, 0, c.selected, false);
        EXPECT_EQ (written.size(), 1u) << "the same line again changes nothing";
    }
}

TEST (CdjSmallScrollers, Cdj400HoldsTwoSecondsMovesEvery400AndStartsAgain)
{
    struct Case
    {
        int icon;
        bool scrolls;
    };
    // Twelve characters scroll with an icon (a window of 10), not without.
    const Case cases[] = { { 17, true }, { 0, false } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        std::vector<juce::String> written;
        CDJ400_TextScroller scroller ([&] (const juce::String& t, int) { written.push_back (t); });
        scroller.show ("ABCDEFGHIJKL", c.icon);
        EXPECT_EQ (scroller.isTimerRunning(), c.scrolls);
        ASSERT_EQ (written.size(), 1u);
        EXPECT_EQ (written[0], "ABCDEFGHIJKL");
        if (! c.scrolls)
            continue;
        EXPECT_EQ (scroller.getTimerInterval(), 2000);
        scroller.timerCallback();
        EXPECT_EQ (scroller.getTimerInterval(), 400);
        EXPECT_EQ (written.back(), "BCDEFGHIJKL");
        for (int i = 0; i < 10; ++i)
            scroller.timerCallback();
        EXPECT_EQ (written.back(), "L") << "its last character";
        EXPECT_EQ (scroller.getTimerInterval(), 400);
        scroller.timerCallback();
        EXPECT_EQ (written.back(), "ABCDEFGHIJKL") << "back at its start";
        EXPECT_EQ (scroller.getTimerInterval(), 2000) << "which it holds again";
        scroller.timerCallback();
        EXPECT_EQ (scroller.getTimerInterval(), 400);
    }
}

TEST (CdjSmallScrollers, Cdj350HoldsTwoSecondsMovesEvery200AndHoldsThirtyAfterItsEnd)
{
    std::vector<juce::String> written;
    CDJ350_TextScroller lower (true, [&] (const juce::String& t) { written.push_back (t); });
    lower.show ("ABCDEFGHIJKL", 17, 45); // a window of 11 with icon and marker
    EXPECT_EQ (lower.getWidth(), 11);
    ASSERT_TRUE (lower.isTimerRunning());
    EXPECT_EQ (lower.getTimerInterval(), 2000);
    lower.timerCallback();
    EXPECT_EQ (lower.getTimerInterval(), 200);
    for (int i = 0; i < 10; ++i)
        lower.timerCallback();
    EXPECT_EQ (written.back(), "L");
    lower.timerCallback();
    EXPECT_EQ (written.back(), "ABCDEFGHIJKL");
    EXPECT_EQ (lower.getTimerInterval(), 30000);
    lower.timerCallback();
    EXPECT_EQ (lower.getTimerInterval(), 200);

    struct Case
    {
        bool lowerLine;
        int icon, marker, width;
    };
    const Case widths[] = { { false, 0, 0, 13 }, { false, 17, 0, 12 }, { true, 0, 45, 12 },
                            { true, 17, 45, 11 }, { true, 17, 0, 12 }, { true, 0, 0, 13 } };
    for (const auto& c : widths)
    {
        TANDRO_TRACE_ROW (widths, c);
        CDJ350_TextScroller s (c.lowerLine, [] (const juce::String&) {});
        s.show ("x", c.icon, c.marker);
        EXPECT_EQ (s.getWidth(), c.width);
    }
}

//==============================================================================
// The players

namespace
{
/** A browser whose active list holds as many tracks as asked for (none when empty). */
struct SmallBrowser : CdjBrowser
{
    int available = 100;
    int selectedBack = 0;
    std::vector<std::pair<size_t, bool>> asked;
    void getActiveBrowsableItems (std::vector<cdj::BrowseItem>& items, int& selected, bool titleForm) override
    {
        asked.emplace_back (items.size(), titleForm);
        items.resize ((size_t) juce::jmin ((int) items.size(), available));
        for (size_t i = 0; i < items.size(); ++i)
            items[i] = { "Track " + juce::String ((int) i + 1), 0, 0 };
        selected = selectedBack;
    }
    juce::Image getActiveBrowsableImage() override { return {}; }
    juce::Image renderIconImage() override { return {}; }
};

/** The line streams written to a CDJ-850, each as (line, bytes), parts joined. */
std::vector<std::pair<int, Bytes>> lineStreamsOf (const hid_control::HID::FakeDevice& d)
{
    std::vector<std::pair<int, Bytes>> out;
    Bytes pending;
    for (auto& r : d.getWritten())
    {
        if (r.size() < 37 || r[1] != 8)
            continue;
        Bytes part (r.begin() + 7, r.begin() + 37);
        const int parts = r[3] & 0x0F, number = r[3] >> 4;
        if (parts == 2 && number == 1)
        {
            pending = part;
            continue;
        }
        if (parts == 2)
            part.insert (part.begin(), pending.begin(), pending.end());
        // the stream ends at its zero byte
        const auto zero = std::find (part.begin(), part.end(), 0);
        out.emplace_back (r[5], Bytes (part.begin(), zero == part.end() ? part.end() : zero + 1));
    }
    return out;
}

juce::String lineText (const Bytes& stream)
{
    return juce::String::fromUTF8 ((const char*) stream.data(), (int) (std::find (stream.begin(), stream.end(), 0) - stream.begin()));
}

Bytes lastOfType (const hid_control::HID::FakeDevice& d, int type)
{
    Bytes last;
    for (auto& r : d.getWritten())
        if (r.size() >= 2 && r[1] == type)
            last = r;
    return last;
}

juce::String messageTextOf (const Bytes& status)
{
    if (status.size() < 37)
        return {};
    return juce::String::fromUTF8 ((const char*) status.data() + 25,
                                   (int) (std::find (status.begin() + 25, status.begin() + 37, 0) - (status.begin() + 25)));
}

bool statusBit (const Bytes& status, int firstByte, int bit)
{
    return status.size() >= 37 && ((status[(size_t) (firstByte + bit / 8)] >> (bit % 8)) & 1) != 0;
}
bool bitC (const Bytes& s, int bit) { return statusBit (s, 5, bit); }
bool bitD (const Bytes& s, int bit) { return statusBit (s, 9, bit); }

struct CdjSmallFixture : ::testing::Test
{
    CdjTestWorld world;
    hid_control::HID::FakeBackend* backend = nullptr;
    control::ControlCenter* centre = nullptr;
    RecordingDeck deck;
    TestAliases aliases;
    ReportCounter reports;
    SmallBrowser browser;
    int marker = 0;

    void SetUp() override
    {
        world.begin (deck, aliases);
        backend = world.backend;
        centre = world.centre.get();
        getCdjHost().browser = &browser;
        CDJ350HIDHard::install();
        CDJ400HIDHard::install();
        CDJ850HIDHard::install();
        auto& manager = hid_control::HID::DeviceManager::getInstance();
        for (int id : { CDJ350HIDHard::productId, CDJ400HIDHard::productId, CDJ850HIDHard::productId })
            manager.addListener (&reports, 2276, id);
    }

    void TearDown() override
    {
        hid_control::HID::DeviceManager::getInstance().removeListener (&reports);
        CDJ350HIDHard::uninstall();
        CDJ400HIDHard::uninstall();
        CDJ850HIDHard::uninstall();
        world.end();
    }

    static int count (int productId)
    {
        if (productId == CDJ850HIDHard::productId)
            return CDJ850HIDHard::getInstance()->getNumDevices();
        if (productId == CDJ400HIDHard::productId)
            return CDJ400HIDHard::getInstance()->getNumDevices();
        return CDJ350HIDHard::getInstance()->getNumDevices();
    }

    static CdjPlayerDevice* deviceOf (int productId, int i)
    {
        if (productId == CDJ850HIDHard::productId)
            return CDJ850HIDHard::getInstance()->getDevice (i);
        if (productId == CDJ400HIDHard::productId)
            return CDJ400HIDHard::getInstance()->getDevice (i);
        return CDJ350HIDHard::getInstance()->getDevice (i);
    }

    std::shared_ptr<hid_control::HID::FakeDevice> plug (const juce::String& path, int productId)
    {
        const int before = count (productId);
        auto d = backend->plugIn (path, 2276, (juce::uint16) productId, 21, 37);
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return count (productId) == before + 1; }));
        return d;
    }

    void send (hid_control::HID::FakeDevice& d, const Report& r)
    {
        const int before = reports.count.load();
        d.sendReport (r.toBytes());
        EXPECT_TRUE (tandro::test::waitUntil ([&] { return reports.count.load() > before; }));
        EXPECT_TRUE (tandro::test::runPendingMessages());
    }

    /** Goes through the dialogue and binds the player; the deck's commands are cleared. */
    void bind (hid_control::HID::FakeDevice& d, CdjPlayerDevice& device, Report held = {})
    {
        if (device.getModel() == CdjPlayerModel::cdj850)
            d.sendReport (held.toBytes());
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return device.getInit().getState() == 1; }));
        for (int press = 0; press < 2 && ! device.getSoft().isBound(); ++press)
        {
            Report pressed = held;
            send (d, pressed.a (29));
            tandro::test::runMessageLoopUntil ([&] { return device.getSoft().isBound(); }, 500);
            send (d, held);
        }
        ASSERT_TRUE (device.getSoft().isBound());
        deck.commands.clear();
        tandro::test::runPendingMessages();
    }

    void broadcast (juce::uint8 family, juce::uint8 index, juce::uint8 control, const ControlValue& v)
    {
        centre->broadcastState (control::ControlState (ControlAddress (family, index, control), v));
        tandro::test::runPendingMessages();
    }

    void waitForCommit() { tandro::test::runPendingMessages(); }
};
} // namespace

//==============================================================================
// CDJ-850

TEST_F (CdjSmallFixture, Cdj850WelcomesWithCentredLinesThenOffersTheFreePlayer)
{
    setHidPlayerSlot (0, &marker); // deck A is taken
    auto d = plug ("/dev/hidraw0", CDJ850HIDHard::productId);
    auto* device = deviceOf (CDJ850HIDHard::productId, 0);
    EXPECT_TRUE (lineStreamsOf (*d).empty()) << "the CDJ-850 waits for its first report";
    d->sendReport (Report().toBytes());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return lineStreamsOf (*d).size() >= 3; }));
    auto lines = lineStreamsOf (*d);
    EXPECT_EQ (lineText (lines[0].second), CdjInitStateMachine::centred (getCdjHost().programEdition, 16));
    EXPECT_EQ (lineText (lines[1].second), CdjInitStateMachine::centred (getCdjHost().programName, 16));
    EXPECT_EQ (lines[2].second, Bytes { 0 });

    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return device->getInit().getState() == 1; }, 3000));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return lineStreamsOf (*d).size() >= 6; }));
    lines = lineStreamsOf (*d);
    EXPECT_EQ (lineText (lines[3].second), "Control channel:");
    EXPECT_EQ (lines[4].second, concat ({ { 1, 5 }, bytesOf ("Player A"), { 0 } }));
    EXPECT_EQ (lines[5].second, concat ({ { 1, 0xBB }, bytesOf ("Player B"), { 0 } })) << "B, the free one, selected";
    send (*d, Report().a (29));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return device->getSoft().isBound(); }));
    EXPECT_EQ (device->getSoft().getDeckAddress().getIndex(), 2);
    waitForCommit();
    const auto status = lastOfType (*d, 1);
    EXPECT_EQ (status.size(), 37u);
    EXPECT_TRUE (bitD (status, 0)) << "D0 is always set on the CDJ-850";
}

TEST_F (CdjSmallFixture, Cdj850ControlsReachTheDeck)
{
    auto d = plug ("/dev/hidraw0", CDJ850HIDHard::productId);
    auto* device = deviceOf (CDJ850HIDHard::productId, 0);
    bind (*d, *device);
    struct Case
    {
        const char* name;
        Report pressed;
        juce::uint8 family, control;
        int kind;
    };
    const Case cases[] = {
        { "play", Report().a (7), 1, cdjcontrols::PlayPause, ControlAction::ToggleLogic },
        { "loop in, plain", Report().a (15), 1, cdjcontrols::LoopIn, ControlAction::Trigger },
        { "browse back, no gate", Report().a (30), 4, cdjcontrols::ChangeActiveBrowsable, ControlAction::AddInteger },
        { "prepare", Report().b (16), 4, cdjcontrols::AddToPrepare, ControlAction::Trigger },
        { "reverse on toggles", Report().b (24), 1, cdjcontrols::Reverse, ControlAction::ToggleLogic },
        { "delete", Report().a (20), 1, cdjcontrols::ActiveLocatorClear, ControlAction::Trigger },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        deck.commands.clear();
        send (*d, c.pressed);
        auto sent = deck.commandsTo (c.family, c.control);
        ASSERT_EQ (sent.size(), 1u) << c.name;
        EXPECT_EQ (sent[0].action.getKind(), c.kind);
        deck.commands.clear();
        send (*d, Report());
        if (c.control == cdjcontrols::Reverse)
        {
            EXPECT_TRUE (deck.commandsTo (1, cdjcontrols::Reverse).empty()) << "its change to off does nothing";
        }
    }

    // The tempo slider at -1000 reaches the deck as 1.
    deck.commands.clear();
    send (*d, Report().u16 (13, -1000));
    auto tempo = deck.commandsTo (1, cdjcontrols::PitchValue);
    ASSERT_EQ (tempo.size(), 1u);
    EXPECT_DOUBLE_EQ (tempo[0].action.getArgument().getDouble(), 1.0);

    // With a loop on, the locator buttons still only step through marks.
    broadcast (1, 1, cdjcontrols::LoopOnOff, ControlValue::logic (true));
    deck.commands.clear();
    send (*d, Report().u16 (13, -1000).a (21));
    EXPECT_TRUE (deck.commandsTo (1, cdjcontrols::LoopHalve).empty());
    EXPECT_TRUE (deck.commandsTo (1, cdjcontrols::ActiveLocatorSelectAndSeekControl).empty()) << "no marks, nothing";
}

TEST_F (CdjSmallFixture, Cdj850LocatorMemoryTakesTheFirstFreeAndNothingWhenAllEightAreUsed)
{
    auto d = plug ("/dev/hidraw0", CDJ850HIDHard::productId);
    auto* device = deviceOf (CDJ850HIDHard::productId, 0);
    bind (*d, *device);
    for (int n = 1; n <= 7; ++n)
        broadcast (1, 1, (juce::uint8) (cdjcontrols::Locator1KindControl + n - 1), ControlValue::integer (1));
    deck.commands.clear();
    send (*d, Report().a (23));
    send (*d, Report());
    auto select = deck.commandsTo (1, cdjcontrols::ActiveLocatorSelect);
    ASSERT_EQ (select.size(), 1u);
    EXPECT_EQ (select[0].action.getArgument().getInteger(), 7) << "locator 8 kept on this model";
    broadcast (1, 1, (juce::uint8) (cdjcontrols::Locator1KindControl + 7), ControlValue::integer (1));
    deck.commands.clear();
    send (*d, Report().a (23));
    EXPECT_TRUE (deck.commands.empty());
    for (auto& r : d->getWritten())
        EXPECT_NE (r[1], 20) << "no marks report";

    // The marks feed the locator buttons: at 45 s the previous mark is locator 4 (at 40 s).
    deck.elapsed = 45;
    device->getSoft().tick();
    deck.commands.clear();
    send (*d, Report().a (21));
    auto seek = deck.commandsTo (1, cdjcontrols::ActiveLocatorSelectAndSeekControl);
    ASSERT_EQ (seek.size(), 1u);
    EXPECT_EQ (seek[0].action.getArgument().getInteger(), 3);
}

TEST_F (CdjSmallFixture, Cdj850AutoLoopBanksAndLights)
{
    auto d = plug ("/dev/hidraw0", CDJ850HIDHard::productId);
    auto* device = deviceOf (CDJ850HIDHard::productId, 0);
    bind (*d, *device);
    auto& soft = static_cast<CDJ850_Device*> (device)->getSoft850();

    // Bank 0: the buttons send 6 to 9.
    send (*d, Report().b (5));
    send (*d, Report());
    auto sent = deck.commandsTo (1, cdjcontrols::AutoLoopSelectAndTrigger);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].action.getArgument().getInteger(), 7);

    struct Case
    {
        int bank, value;
        int steady, blinking;
        bool others; // the lights of the other buttons
    };
    const Case cases[] = {
        { 1, 8, -1, 2, false }, // button 3's value in bank 0: it blinks, the rest dark
        { 0, 3, -1, 1, true },  // button 2's value in bank 1: it blinks, the rest lit
        { 0, 6, 0, -1, true },  { 1, 2, 0, -1, false }, { 0, 1, -1, -1, true }, { 1, 10, -1, -1, false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        if (soft.getBank() != c.bank)
        {
            send (*d, Report().b (3));
            send (*d, Report());
        }
        ASSERT_EQ (soft.getBank(), c.bank);
        broadcast (1, 1, cdjcontrols::AutoLoopSelectAndTrigger, ControlValue::integer (c.value));
        EXPECT_EQ (soft.getSteadyIndex(), c.steady);
        EXPECT_EQ (soft.getBlinkingIndex(), c.blinking);
        // Outside 2 to 9 a running blink may go on; it toggles nothing then.
        if (c.blinking >= 0 || c.steady >= 0)
        {
            EXPECT_EQ (soft.isRunning (CdjHIDSoft::Timer::autoLoopBlink), c.blinking >= 0);
        }
        EXPECT_EQ (soft.timerId (CdjHIDSoft::Timer::autoLoopBlink), 8);
        waitForCommit();
        const auto status = lastOfType (*d, 1);
        for (int k = 0; k < 4; ++k)
            if (k == c.steady || k == c.blinking)
            {
                EXPECT_TRUE (bitC (status, 16 + k)) << "light " << k + 1;
            }
            else
                EXPECT_EQ (bitC (status, 16 + k), c.others) << "light " << k + 1;
        if (c.blinking >= 0)
        {
            soft.fireTimer (CdjHIDSoft::Timer::autoLoopBlink);
            waitForCommit();
            EXPECT_FALSE (bitC (lastOfType (*d, 1), 16 + c.blinking)) << "the blink's next phase";
        }
    }
}

TEST_F (CdjSmallFixture, Cdj850BrowseListShowsThreeLinesAndTheTrackLengthOnlyFromTrackModified)
{
    auto d = plug ("/dev/hidraw0", CDJ850HIDHard::productId);
    auto* device = deviceOf (CDJ850HIDHard::productId, 0);
    bind (*d, *device);
    const auto before = lineStreamsOf (*d).size();
    browser.selectedBack = 1;
    broadcast (4, 1, cdjcontrols::SelectionChanged, ControlValue::integer (1));
    waitForCommit();
    auto lines = lineStreamsOf (*d);
    ASSERT_EQ (lines.size(), before + 3);
    EXPECT_EQ (browser.asked.back(), std::make_pair ((size_t) 3, false));
    EXPECT_EQ (lines[before + 1].second, concat ({ { 1, 0xBB }, bytesOf ("Track 2"), { 0 } }));

    broadcast (1, 1, cdjcontrols::TrackModified, ControlValue::integer (1));
    waitForCommit();
    const auto status = lastOfType (*d, 1);
    EXPECT_EQ (status[16], 4) << "240 s";
    EXPECT_EQ (status[17], 0);
    for (auto& r : d->getWritten())
        EXPECT_TRUE (r[1] == 1 || r[1] == 8) << "only status and line reports, got type " << (int) r[1];

    // A name of 20 characters on the selected line scrolls; a flood of reports meanwhile changes nothing of it.
    deck.title = "ABCDEFGHIJKLMNOPQRST";
    device->getLineDisplay()->setBrowseLines ({ { "Head", 0x10000, 0 }, { deck.title, 0, 0 }, { "x", 0, 0 } }, 1);
    auto& scroller = device->getLineDisplay()->getScroller (1);
    EXPECT_TRUE (scroller.isTimerRunning());
    for (int i = 0; i < 200; ++i)
        d->sendReport (Report().u16 (13, i).toBytes());
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return reports.count.load() >= 200; }, 10000));
    tandro::test::runPendingMessages();
    EXPECT_TRUE (scroller.isTimerRunning());
    EXPECT_EQ (scroller.getCycles(), 0);
}

//==============================================================================
// CDJ-400

TEST_F (CdjSmallFixture, Cdj400DialogueStartsWhenItIsMadeAndMovesOnATakenSlot)
{
    setHidPlayerSlot (0, &marker);
    auto d = plug ("/dev/hidraw0", CDJ400HIDHard::productId);
    auto* device = deviceOf (CDJ400HIDHard::productId, 0);
    EXPECT_EQ (device->getInit().getState(), 0) << "no report needed";
    waitForCommit();
    EXPECT_EQ (messageTextOf (lastOfType (*d, 1)), CdjInitStateMachine::centred (getCdjHost().programEdition, 12));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return messageTextOf (lastOfType (*d, 1)) == "> Player A? "; }, 3000));
    // Its first report counts against zeros: bits set in it reach the dialogue only.
    send (*d, Report().a (29).a (7));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return messageTextOf (lastOfType (*d, 1)) == "> Player B? "; }));
    EXPECT_FALSE (device->getSoft().isBound());
    send (*d, Report().a (7));
    send (*d, Report().a (7).a (29));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return device->getSoft().isBound(); }));
    EXPECT_EQ (device->getSoft().getDeckAddress().getIndex(), 2);
    EXPECT_TRUE (deck.commandsTo (2, cdjcontrols::PlayPause).empty()) << "the held play button reached only the dialogue";
    EXPECT_TRUE (deck.commandsTo (1, cdjcontrols::PlayPause).empty());
}

TEST_F (CdjSmallFixture, Cdj400HotCuesLoopsAndLights)
{
    auto d = plug ("/dev/hidraw0", CDJ400HIDHard::productId);
    auto* device = deviceOf (CDJ400HIDHard::productId, 0);
    bind (*d, *device);

    // The held mode button: hot cue 2 sends only its clear; the release sends its control false.
    send (*d, Report().a (22));
    send (*d, Report().a (22).b (17));
    EXPECT_EQ (deck.commandsTo (1, cdjcontrols::Locator1Clear + 1).size(), 1u);
    EXPECT_TRUE (deck.commandsTo (1, cdjcontrols::Locator1Control + 1).empty());
    send (*d, Report().a (22));
    auto released = deck.commandsTo (1, cdjcontrols::Locator1Control + 1);
    ASSERT_EQ (released.size(), 1u);
    EXPECT_FALSE (released[0].action.getArgument().getLogic());
    send (*d, Report());
    deck.commands.clear();
    send (*d, Report().b (19)); // hot cue 4
    auto fourth = deck.commandsTo (1, cdjcontrols::Locator1Control + 3);
    ASSERT_EQ (fourth.size(), 1u);
    EXPECT_TRUE (fourth[0].action.getArgument().getLogic());
    send (*d, Report());

    struct Case
    {
        const char* name;
        bool loopOn;
        Report pressed;
        juce::uint8 control;
        int kind;
        int value;
    };
    const Case cases[] = {
        { "halve without a loop", false, Report().a (10), cdjcontrols::AutoLoopSelectAndTrigger, ControlAction::SetInteger, 8 },
        { "double without a loop", false, Report().a (11), cdjcontrols::AutoLoopSelectAndTrigger, ControlAction::SetInteger, 8 },
        { "loop in without a loop", false, Report().a (15), cdjcontrols::LoopIn, ControlAction::Trigger, 0 },
        { "halve in a loop", true, Report().a (10), cdjcontrols::LoopHalve, ControlAction::Trigger, 0 },
        { "double in a loop", true, Report().a (11), cdjcontrols::LoopDouble, ControlAction::Trigger, 0 },
        { "loop in in a loop", true, Report().a (15), cdjcontrols::ReloopOnOff, ControlAction::SetLogic, 1 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        broadcast (1, 1, cdjcontrols::LoopOnOff, ControlValue::logic (c.loopOn));
        deck.commands.clear();
        send (*d, c.pressed);
        send (*d, Report());
        auto sent = deck.commandsTo (1, c.control);
        ASSERT_EQ (sent.size(), 1u) << c.name;
        EXPECT_EQ (sent[0].action.getKind(), c.kind);
        if (c.kind == ControlAction::SetInteger)
        {
            EXPECT_EQ (sent[0].action.getArgument().getInteger(), c.value);
        }
        if (c.kind == ControlAction::SetLogic)
        {
            EXPECT_TRUE (sent[0].action.getArgument().getLogic());
        }
        EXPECT_EQ (deck.commands.size(), 1u) << "nothing else";
    }

    // Lights: the auto loop light (D3), hot cue lights (D0 to D2), the display play state (D16, D17).
    broadcast (1, 1, cdjcontrols::AutoLoopSelectAndTrigger, ControlValue::integer (8));
    waitForCommit();
    EXPECT_TRUE (bitD (lastOfType (*d, 1), 3));
    broadcast (1, 1, cdjcontrols::AutoLoopSelectAndTrigger, ControlValue::integer (0));
    waitForCommit();
    EXPECT_FALSE (bitD (lastOfType (*d, 1), 3)) << "0 turns it off";
    broadcast (1, 1, cdjcontrols::Locator1Control + 1, ControlValue::logic (true));
    broadcast (1, 1, cdjcontrols::PlayPause, ControlValue::logic (false));
    waitForCommit();
    auto status = lastOfType (*d, 1);
    EXPECT_TRUE (bitD (status, 1));
    EXPECT_FALSE (bitD (status, 0));
    EXPECT_FALSE (bitD (status, 16));
    EXPECT_TRUE (bitD (status, 17)) << "paused is 2";
    EXPECT_EQ (status[11] & 3, 2) << "the field's two bits are byte 11's lowest";

    // Loop-out adjust: the loop-in light dark, the loop-out light blinking with timer 5.
    broadcast (1, 1, cdjcontrols::LoopOnOff, ControlValue::logic (false));
    broadcast (1, 1, cdjcontrols::LoopOutAdjustOnOff, ControlValue::logic (true));
    auto& soft = device->getSoft();
    EXPECT_TRUE (soft.isRunning (CdjHIDSoft::Timer::loopOutBlink));
    EXPECT_EQ (soft.timerId (CdjHIDSoft::Timer::loopOutBlink), 5);
    EXPECT_EQ (soft.timerId (CdjHIDSoft::Timer::loopInBlink), -1);
}

TEST_F (CdjSmallFixture, Cdj400DisplayModesFollowButtonsLoadsAndTheSelector)
{
    auto d = plug ("/dev/hidraw0", CDJ400HIDHard::productId);
    auto* device = deviceOf (CDJ400HIDHard::productId, 0);
    bind (*d, *device);
    auto* display = device->getTextDisplay();
    ASSERT_NE (display, nullptr);

    broadcast (4, 1, cdjcontrols::SelectionChanged, ControlValue::integer (1));
    waitForCommit();
    EXPECT_EQ (browser.asked.back(), std::make_pair ((size_t) 1, false));
    EXPECT_EQ (messageTextOf (lastOfType (*d, 1)), juce::String::charToString (32) + " Track 1");

    deck.title = "Name";
    broadcast (1, 1, cdjcontrols::TrackModified, ControlValue::integer (1));
    broadcast (1, 1, cdjcontrols::Loaded, ControlValue::logic (true));
    waitForCommit();
    EXPECT_EQ (display->getMode(), 1);
    EXPECT_EQ (messageTextOf (lastOfType (*d, 1)), juce::String::charToString (17) + " Name");

    struct Case
    {
        Report pressed;
        int mode;
        const char* text;
    };
    const Case cases[] = {
        { Report().a (18), 2, "Album" }, { Report().a (18), 3, "Artist" }, { Report().a (18), 1, "Name" },
        { Report().u16 (11, 5), 0, "Track 1" }, // the selector goes back to the browse text
        { Report().a (6), 1, "Name" },          // a deck button shows the track again
    };
    int icon[] = { 32, 17, 18, 19 };
    int selector = 0;
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        Report pressed = c.pressed;
        if (cdj::u16 (pressed.bytes, 11) == 0)
            pressed.u16 (11, selector);
        selector = cdj::u16 (pressed.bytes, 11);
        send (*d, pressed);
        Report released;
        released.u16 (11, selector);
        send (*d, released);
        // The selector also asks the browser, whose answer redraws the browse text.
        broadcast (4, 1, cdjcontrols::SelectionChanged, ControlValue::integer (1));
        waitForCommit();
        EXPECT_EQ (display->getMode(), c.mode);
        EXPECT_EQ (messageTextOf (lastOfType (*d, 1)), juce::String::charToString ((juce::juce_wchar) icon[c.mode]) + " " + c.text);
    }

    // Empty, long and emoji names: at most 12 bytes of whole characters.
    for (const auto& name : { juce::String(), juce::String::repeatedString ("x", 200), emoji + emoji + emoji + emoji })
    {
        display->setTrackText (1, name);
        display->setMode (1);
        waitForCommit();
        const auto status = lastOfType (*d, 1);
        const auto text = Bytes (status.begin() + 25, status.begin() + 37);
        const auto used = (int) (std::find (text.begin(), text.end(), 0) - text.begin());
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString ((const char*) text.data(), used));
        display->setMode (0);
    }
}

//==============================================================================
// CDJ-350

TEST_F (CdjSmallFixture, Cdj350MatchFollowsItsDeck)
{
    auto a = plug ("/dev/hidraw0", CDJ350HIDHard::productId);
    auto* first = deviceOf (CDJ350HIDHard::productId, 0);
    bind (*a, *first);
    auto b = plug ("/dev/hidraw1", CDJ350HIDHard::productId);
    auto* second = deviceOf (CDJ350HIDHard::productId, 1);
    bind (*b, *second);
    EXPECT_EQ (second->getSoft().getDeckAddress().getIndex(), 2);

    send (*a, Report().b (21));
    send (*b, Report().b (21));
    ASSERT_EQ (deck.commandsTo (3, cdjcontrols::MatchAWithB).size(), 1u);
    ASSERT_EQ (deck.commandsTo (3, cdjcontrols::MatchBWithA).size(), 1u);
    send (*a, Report());
    send (*b, Report());
    deck.commands.clear();
    send (*a, Report().b (22)); // no mapping
    EXPECT_TRUE (deck.commands.empty());
    send (*a, Report());

    // The match light follows the bound deck's feedback only.
    broadcast (3, 1, 21, ControlValue::logic (true)); // MatchBWithAFeedback
    waitForCommit();
    EXPECT_FALSE (bitD (lastOfType (*a, 1), 1)) << "deck A's light stays dark";
    EXPECT_TRUE (bitD (lastOfType (*b, 1), 1));
    broadcast (3, 1, 20, ControlValue::logic (true)); // MatchAWithBFeedback
    waitForCommit();
    EXPECT_TRUE (bitD (lastOfType (*a, 1), 1));

    // Bound to the active deck it matches the active with the other.
    first->getSoft().releaseDeck();
    first->getSoft().bindToDeck (ControlAddress (1, ControlAddress::currentByte, 0, 0));
    deck.commands.clear();
    send (*a, Report().b (21));
    EXPECT_EQ (deck.commandsTo (3, cdjcontrols::MatchActiveWithOther).size(), 1u);
}

TEST_F (CdjSmallFixture, Cdj350TwoLinesBrowseAndTrackDisplays)
{
    auto d = plug ("/dev/hidraw0", CDJ350HIDHard::productId);
    auto* device = deviceOf (CDJ350HIDHard::productId, 0);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return device->getInit().getState() == 1; }, 3000));
    waitForCommit();
    auto lines = lastOfType (*d, 7);
    ASSERT_EQ (lines.size(), 37u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) lines.data() + 5, 13), "Ctrl channel:");
    EXPECT_EQ (lines[21], 45) << "a hyphen before Player A";
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) lines.data() + 22, 8), "Player A");
    bind (*d, *device);

    // One browse item: an empty second line.
    browser.available = 1;
    broadcast (4, 1, cdjcontrols::SelectionChanged, ControlValue::integer (1));
    waitForCommit();
    EXPECT_EQ (browser.asked.back(), std::make_pair ((size_t) 2, true));
    lines = lastOfType (*d, 7);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) lines.data() + 5, 7), "Track 1");
    EXPECT_EQ (lines[21], 45);
    EXPECT_EQ (lines[22], ' ') << "the marker, then a space";
    EXPECT_EQ (lines[23], 0);
    // None: the display is left alone.
    browser.available = 0;
    const auto written = d->getNumWritten();
    broadcast (4, 1, cdjcontrols::SelectionChanged, ControlValue::integer (1));
    waitForCommit();
    EXPECT_EQ (d->getNumWritten(), written);

    // The track display: name above artist, the selector switches to the album.
    broadcast (1, 1, cdjcontrols::TrackModified, ControlValue::integer (1));
    broadcast (1, 1, cdjcontrols::Loaded, ControlValue::logic (true));
    waitForCommit();
    lines = lastOfType (*d, 7);
    EXPECT_EQ (lines[5], 17);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) lines.data() + 6, 5), "Title");
    EXPECT_EQ (lines[21], 19);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) lines.data() + 22, 6), "Artist");
    auto status = lastOfType (*d, 1);
    EXPECT_FALSE (bitD (status, 0)) << "browse mode light";
    EXPECT_TRUE (bitD (status, 2)) << "track mode light";
    deck.commands.clear();
    send (*d, Report().u16 (11, 0xFFFE)); // one step back across the wrap (the counter skips 0xFFFF)
    EXPECT_TRUE (deck.commandsTo (4, cdjcontrols::BrowseActiveBrowsable).empty()) << "the selector stays on the display";
    waitForCommit();
    lines = lastOfType (*d, 7);
    EXPECT_EQ (lines[21], 18);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) lines.data() + 22, 5), "Album");
    send (*d, Report().u16 (11, 0x0001)); // two steps forward across the wrap: stays
    waitForCommit();
    EXPECT_EQ (lastOfType (*d, 7)[21], 18);

    // The display mode button goes back to browsing; the selector then browses.
    send (*d, Report().u16 (11, 0x0001).a (18));
    send (*d, Report().u16 (11, 0x0001));
    status = lastOfType (*d, 1);
    EXPECT_TRUE (bitD (status, 0));
    EXPECT_FALSE (bitD (status, 2));
    send (*d, Report().u16 (11, 0xFFFE)); // from 1: -2, the counter's wrap is 0xFFFF
    auto browse = deck.commandsTo (4, cdjcontrols::BrowseActiveBrowsable);
    ASSERT_EQ (browse.size(), 1u);
    EXPECT_EQ (browse[0].action.getArgument().getInteger(), -2);
}

TEST_F (CdjSmallFixture, ThirdSmallPlayerWaitsUntilASlotIsFreed)
{
    auto a = plug ("/dev/hidraw0", CDJ850HIDHard::productId);
    bind (*a, *deviceOf (CDJ850HIDHard::productId, 0));
    auto b = plug ("/dev/hidraw1", CDJ400HIDHard::productId);
    bind (*b, *deviceOf (CDJ400HIDHard::productId, 0));
    auto c = plug ("/dev/hidraw2", CDJ350HIDHard::productId);
    auto* third = deviceOf (CDJ350HIDHard::productId, 0);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return third->getInit().getState() == 1; }, 3000));
    for (int press = 0; press < 2; ++press)
    {
        send (*c, Report().a (29));
        send (*c, Report());
    }
    EXPECT_FALSE (third->getSoft().isBound());

    backend->unplug ("/dev/hidraw0");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return count (CDJ850HIDHard::productId) == 0; }));
    EXPECT_EQ (getHidPlayerSlot (0), nullptr);
    send (*c, Report().u16 (11, 1));
    send (*c, Report().u16 (11, 1).a (29));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return third->getSoft().isBound(); }));
    EXPECT_EQ (third->getSoft().getDeckAddress().getIndex(), 1);
}

TEST_F (CdjSmallFixture, ClosingResetsEachModelsDisplay)
{
    auto a = plug ("/dev/hidraw0", CDJ850HIDHard::productId);
    bind (*a, *deviceOf (CDJ850HIDHard::productId, 0));
    auto b = plug ("/dev/hidraw1", CDJ400HIDHard::productId);
    auto c = plug ("/dev/hidraw2", CDJ350HIDHard::productId);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return deviceOf (CDJ350HIDHard::productId, 0)->getInit().getState() == 1; }, 3000));
    waitForCommit();
    const auto before850 = a->getNumWritten(), before400 = b->getNumWritten(), before350 = c->getNumWritten();
    CDJ850HIDHard::uninstall();
    CDJ400HIDHard::uninstall();
    CDJ350HIDHard::uninstall();
    EXPECT_EQ (getHidPlayerSlot (0), nullptr) << "the CDJ-850's deck A is free again";

    auto after = [] (const hid_control::HID::FakeDevice& d, size_t from)
    {
        auto all = d.getWritten();
        return std::vector<Bytes> (all.begin() + (long) from, all.end());
    };
    auto cleared = [] (int type)
    {
        Bytes r (37, 0);
        r[1] = (juce::uint8) type;
        return r;
    };
    const auto reset850 = after (*a, before850);
    ASSERT_EQ (reset850.size(), 4u);
    EXPECT_EQ (reset850[0][1], 1);
    for (int bit : { 27, 28, 29, 30, 31 })
    {
        EXPECT_TRUE (bitD (reset850[0], bit));
    }
    for (int line = 0; line < 3; ++line)
    {
        const auto& r = reset850[(size_t) line + 1];
        EXPECT_EQ (r[1], 8);
        EXPECT_EQ (r[5], line);
        EXPECT_EQ (r[7], 0);
    }
    const auto reset400 = after (*b, before400);
    ASSERT_EQ (reset400.size(), 1u);
    EXPECT_EQ (reset400[0], cleared (1));
    const auto reset350 = after (*c, before350);
    ASSERT_EQ (reset350.size(), 2u);
    EXPECT_EQ (reset350[0], cleared (1));
    EXPECT_EQ (reset350[1], cleared (7));
}
