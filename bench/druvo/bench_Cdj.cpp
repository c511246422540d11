// The CDJ-2000nexus driver's two steady costs: decoding one input report into
// soft-side calls, and timer 0's 10 ms tick with the committer that sends the
// changed status report. Both run on the message thread and should take well
// under 20 microseconds.

#include <druvo/controllers/druvo_CDJ2000Nexus.h>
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

/** A bound player on a fake HID device. */
struct BoundPlayer
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::shared_ptr<hid_control::HID::FakeDevice> fake;
    control::ControlCenter centre;
    QuietCdjDeck deck;
    druvo::CDJ2000Nexus_Device* device = nullptr;

    BoundPlayer()
    {
        auto backend = std::make_unique<hid_control::HID::FakeBackend>();
        fake = backend->plugIn ("/dev/hidraw0", 2276, 0x0162, 21, 65);
        hid_control::HID::DeviceManager::createInstance (std::move (backend), 1000);
        centre.setRootTarget (&deck);
        program::setControlCenter (&centre);
        druvo::PlayerComponent::setOutputs (&deck);
        auto& host = druvo::getCdjHost();
        juce::ignoreUnused (host);
        druvo::CDJ2000NexusHIDHard::install();
        device = druvo::CDJ2000NexusHIDHard::getInstance()->getDevice (0);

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
        druvo::CDJ2000NexusHIDHard::uninstall();
        hid_control::HID::DeviceManager::deleteInstance();
        druvo::PlayerComponent::setOutputs (nullptr);
        program::setControlCenter (nullptr);
        druvo::getCdjHost() = druvo::CdjHost();
    }
};

void decodeReport (benchmark::State& state)
{
    BoundPlayer player;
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

void tickWithCommitter (benchmark::State& state)
{
    BoundPlayer player;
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
BENCHMARK (tickWithCommitter);
} // namespace
