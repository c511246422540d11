// The CDJ drivers' two steady costs: decoding one input report into soft-side
// calls, and timer 0's 10 ms tick with the committer that sends the changed
// status report, on the CDJ-2000nexus and on the CDJ-900 (whose report then
// changes every control it has). They run on the message thread and should
// take well under 20 microseconds. And one step of the CDJ-850's line
// scroller with the line report it makes, which should take under 10
// microseconds.

#include <druvo/controllers/druvo_CDJ2000Nexus.h>
#include <druvo/controllers/druvo_CDJ900.h>
#include <druvo/controllers/druvo_CdjTextDisplays.h>
#include <druvo/controllers/druvo_CdjHost.h>
#include <druvo/deck/druvo_PlayerComponent.h>

#include <control/control_ControlCenter.h>
#include <hid_control/hid_control_FakeHid.h>
#include <services/services_Services.h>

#include <benchmark/benchmark.h>

namespace
{
class QuietCdjDeck : public control::Controllable, public druvo::PlayerComponent
{
public:
    double elapsed = 0;
    int getNumControls() override { return 0; }
    bool getControlInfo (int, control::ControlInfo&) override { return false; }
    bool perform (const control::ControlCommand&, const control::Modifiers&) override { return true; }
    using Controllable::perform;
    bool performHere (const control::ControlCommand&, const control::Modifiers&) override { return true; }
    Controllable* getNextControllable() override { return nullptr; }
    bool findControlInfo (const control::ControlAddress&, control::ControlInfo&) override { return false; }
    bool getControlValue (const control::ControlAddress&, control::ControlValue&) override { return false; }
    void controllableHook (int) override {}
    double outputTimeSeconds (juce::uint8) override { return elapsed; }
    double outputTimeSeconds2 (juce::uint8) override { return -1; }
    double outputTimeSeconds3 (juce::uint8) override { return 0; }
    double outputLengthSeconds (juce::uint8) override { return 300; }
    double outputLocator (juce::uint8, int) override { return 0; }
    void outputLoopValue (juce::uint8, double& s, double& e) override { s = e = 0; }
    juce::String outputTrackText (juce::uint8) override { return {}; }
    juce::String outputTrackText2 (juce::uint8) override { return {}; }
    juce::String outputTrackText3 (juce::uint8) override { return {}; }
    juce::String outputTrackGenre (juce::uint8) override { return {}; }
    double outputTrackTempo (juce::uint8) override { return 0; }
    void outputPeaks (juce::uint8, juce::uint8*, int& n) override { n = 0; }
};

/** A bound player of the listener class Hard on a fake HID device. */
template <typename Hard>
struct BoundPlayer
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::shared_ptr<hid_control::HID::FakeDevice> fake;
    control::ControlCenter centre;
    QuietCdjDeck deck;
    druvo::CdjPlayerDevice* device = nullptr;

    BoundPlayer()
    {
        auto backend = std::make_unique<hid_control::HID::FakeBackend>();
        fake = backend->plugIn ("/dev/hidraw0", 2276, (juce::uint16) Hard::productId, 21, 65);
        hid_control::HID::DeviceManager::createInstance (std::move (backend), 1000);
        centre.setRootTarget (&deck);
        program::setControlCenter (&centre);
        druvo::PlayerComponent::setOutputs (&deck);
        auto& host = druvo::getCdjHost();
        juce::ignoreUnused (host);
        Hard::install();
        device = Hard::getInstance()->getDevice (0);

        druvo::cdj::InputReport r {};
        device->handOver (r.data(), (int) r.size());
        device->decode();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1100); // the welcome second
        r[7] = 0x80; // B23, the browse gate
        r[4] = 0x20; // A29, load
        device->handOver (r.data(), (int) r.size());
        device->decode();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    ~BoundPlayer()
    {
        Hard::uninstall();
        hid_control::HID::DeviceManager::deleteInstance();
        druvo::PlayerComponent::setOutputs (nullptr);
        program::setControlCenter (nullptr);
        druvo::getCdjHost() = druvo::CdjHost();
    }
};

using Nexus = BoundPlayer<druvo::CDJ2000NexusHIDHard>;
using Cdj900 = BoundPlayer<druvo::CDJ900HIDHard>;

void decodeReport (benchmark::State& state)
{
    Nexus player;
    if (! player.device->getSoft().isBound())
    {
        state.SkipWithError ("the player did not bind");
        return;
    }
    druvo::cdj::InputReport r {};
    r[7] = 0x80;               // the browse gate
    r[8] = 0x80 | 0x20 | 0x40; // counter valid, jog touch, speed sign
    int counter = 0;
    for (auto _ : state)
    {
        counter = (counter + 7) & 0xFFFF;
        r[15] = (juce::uint8) (counter & 0xFF); // the jog counter
        r[16] = (juce::uint8) (counter >> 8);
        r[13] = (juce::uint8) (counter & 0x7F); // the tempo slider
        r[2] = (juce::uint8) ((counter & 1) ? 0x80 : 0); // A15, loop in
        player.device->handOver (r.data(), (int) r.size());
        player.device->decode();
    }
}
BENCHMARK (decodeReport);

template <typename Player>
void tickWithCommitter (benchmark::State& state)
{
    Player player;
    if (! player.device->getSoft().isBound())
    {
        state.SkipWithError ("the player did not bind");
        return;
    }
    int n = 0;
    for (auto _ : state)
    {
        player.deck.elapsed += 0.01; // a new time every tick, so the status report is sent
        player.device->getSoft().tick();
        player.device->commit();
        if (++n % 4096 == 0)
        {
            state.PauseTiming();
            player.fake->clearWritten();
            state.ResumeTiming();
        }
    }
}
BENCHMARK (tickWithCommitter<Nexus>);
BENCHMARK (tickWithCommitter<Cdj900>);

/** Every control of the CDJ-900 changes from one report to the next. */
void decodeCdj900ReportWithEveryControlChanged (benchmark::State& state)
{
    Cdj900 player;
    if (! player.device->getSoft().isBound())
    {
        state.SkipWithError ("the player did not bind");
        return;
    }
    druvo::cdj::InputReport reports[2] {};
    for (auto& r : reports)
        r[7] = 0x80; // the browse gate
    auto& pressed = reports[1];
    // Word A: every button of the model (A2 to A30 but A26).
    for (int bit : { 2, 4, 5, 6, 7, 13, 14, 15, 19, 20, 21, 22, 23, 25, 27, 28, 29, 30 })
        pressed[(size_t) (1 + bit / 8)] |= (juce::uint8) (1u << (bit % 8));
    // Word B: the auto loop buttons, prepare, slip, the reverse switch, jog touch and validity.
    for (int bit : { 3, 4, 5, 6, 7, 16, 17, 24, 29, 30, 31 })
        pressed[(size_t) (5 + bit / 8)] |= (juce::uint8) (1u << (bit % 8));
    int counter = 0;
    for (auto _ : state)
    {
        auto& r = reports[counter & 1];
        ++counter;
        r[9] = (juce::uint8) (counter * 13);            // the start/brake knob
        r[11] = (juce::uint8) counter;                  // the selector
        r[13] = (juce::uint8) (counter & 0x7F);         // the tempo slider
        r[15] = (juce::uint8) (counter * 7);            // the jog counter
        r[17] = (juce::uint8) (counter * 3);            // the jog speed
        player.device->handOver (r.data(), (int) r.size());
        player.device->decode();
    }
}
BENCHMARK (decodeCdj900ReportWithEveryControlChanged);
/** A selected CDJ-850 line scrolls: each step encodes its window as the
    line's byte string and cuts it into its type-8 report. */
void cdj850LineScrollerStep (benchmark::State& state)
{
    druvo::cdj::OutputReport sink {};
    druvo::CDJ850_TextScroller scroller (
        [&sink] (const juce::String& text, int icon, int indent, bool selected, bool heading)
        {
            const auto reports = druvo::cdj::lineReports (1, druvo::cdj::lineStream (text, icon, indent, selected, heading));
            sink = reports.back();
        });
    scroller.show (juce::String::fromUTF8 ("A track title of some length, caf\xC3\xA9 included"), 17, 0, true, false);
    for (auto _ : state)
    {
        scroller.timerCallback();
        if (! scroller.isTimerRunning()) // after five rounds it rests: start it again
        {
            state.PauseTiming();
            scroller.show ({}, 17, 0, true, false);
            scroller.show (juce::String::fromUTF8 ("A track title of some length, caf\xC3\xA9 included"), 17, 0, true, false);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize (sink);
    }
    scroller.stopTimer();
}
BENCHMARK (cdj850LineScrollerStep);
} // namespace
