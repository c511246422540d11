#pragma once

// What the CDJ driver tests share: the alias names the soft sides watch, a
// deck that records every command, input reports built bit by bit, and the
// browse list streams taken apart again.

#include <druvo/controllers/druvo_CdjDrivers.h>
#include <druvo/controllers/druvo_CdjHost.h>
#include <druvo/controllers/druvo_CdjReports.h>
#include <druvo/deck/druvo_PlayerComponent.h>

#include <control/control_AliasTranslator.h>
#include <control/control_ControlCenter.h>
#include <hid_control/hid_control_FakeHid.h>
#include <services/services_Services.h>

#include <atomic>
#include <map>
#include <vector>

namespace druvo::cdjtest
{
using Bytes = std::vector<juce::uint8>;
using control::ControlAddress;
using control::ControlValue;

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
        for (juce::uint8 deck : { 1, 2 })
            for (int n = 1; n <= 3; ++n)
                names["fam(Player)[0x" + juce::String (deck) + "].Locator" + juce::String (n) + "Control"]
                    = ControlAddress (1, deck, (juce::uint8) (38 + n));
        names["fam(SyncTools).MatchAWithBFeedback"] = ControlAddress (3, 1, 20);
        names["fam(SyncTools).MatchBWithAFeedback"] = ControlAddress (3, 1, 21);
        names["fam(SyncTools).MatchActiveWithOtherFeedback"] = ControlAddress (3, 1, 22);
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

inline std::vector<Line> parseBrowseStream (const Bytes& s)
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

/** The browse list streams written to a player so far, each put together
    from its parts. */
inline std::vector<Bytes> browseStreams (const hid_control::HID::FakeDevice& d)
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

/** The world a CDJ driver test runs in: a fake HID back end, a control
    centre over the recording deck, the host with the test aliases, free
    player slots. */
struct CdjTestWorld
{
    hid_control::HID::FakeBackend* backend = nullptr;
    std::unique_ptr<control::ControlCenter> centre;

    void begin (RecordingDeck& deck, TestAliases& aliases)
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
    }

    /** After the drivers are uninstalled. */
    void end()
    {
        hid_control::HID::DeviceManager::deleteInstance();
        PlayerComponent::setOutputs (nullptr);
        program::setControlCenter (nullptr);
        centre.reset();
        getCdjHost() = CdjHost();
        setHidPlayerSlot (0, nullptr);
        setHidPlayerSlot (1, nullptr);
    }
};
} // namespace druvo::cdjtest
