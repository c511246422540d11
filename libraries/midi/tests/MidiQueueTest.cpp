#include "MidiTestSupport.h"
#include "TimerBarrier.h"

#include <core/core_MessageThread.h>
#include <midi/midi_FakeMidiDevices.h>
#include <midi/midi_MidiEventQueue.h>
#include <midi/midi_MidiInputs.h>

#include <gtest/gtest.h>

#include <thread>

using namespace midi;

namespace
{
/** Records what a queue puts out, and on which thread. */
struct Delivered : mapping::ChipPinListener
{
    void pinValueChanged (mapping::ChipPin* p) override
    {
        events.push_back (static_cast<MidiEventPin*> (p)->getEvent());
        onMessageThread = onMessageThread && core::isMessageThread();
    }
    std::vector<MidiEvent> events;
    bool onMessageThread = true;
};

class QueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setDeviceLayer (&layer);
        layer.addInput ("Fake In");
        layer.addInput ("Other In");
        MidiInputs::getInstance().refresh();
        queue->output->addListener (&delivered);
    }
    void TearDown() override
    {
        queue->output->removeListener (&delivered);
        queue = nullptr;
        MidiInputs::deleteInstance();
        setDeviceLayer (nullptr);
    }

    FakeMidiInput* connect (const juce::String& name = "Fake In")
    {
        queue->midiInput->setValue (name);
        return layer.findOpenInput (name);
    }

    bool waitFor (size_t n, int timeoutMs = 10000)
    {
        return tandro::test::runMessageLoopUntil ([&] { return delivered.events.size() >= n; }, timeoutMs);
    }

    FakeMidiDeviceLayer layer;
    core::Ref<MidiEventQueue> queue { new MidiEventQueue };
    Delivered delivered;
};
}

TEST_F (QueueTest, DeliversOnTheMessageThreadInOrder)
{
    auto* device = connect();
    ASSERT_NE (device, nullptr);
    EXPECT_TRUE (queue->plugState->getValue());
    EXPECT_NE (queue->getInput(), nullptr);
    device->play (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    device->playBytes ({ 0xB0, 7, 100, 39, 5 }); // running status
    ASSERT_TRUE (waitFor (3));
    EXPECT_TRUE (delivered.onMessageThread);
    EXPECT_EQ (delivered.events[0].getId(), 0x9003Cu);
    EXPECT_EQ (delivered.events[1].getParameter(), 7);
    EXPECT_EQ (delivered.events[2].getParameter(), 39); // hiRes is off
}

TEST_F (QueueTest, HiResPinPairsControllers)
{
    queue->hiResPin->setValue (true);
    auto* device = connect();
    ASSERT_NE (device, nullptr);
    device->playBytes ({ 0xB0, 7, 100, 0xB0, 39, 5 });
    ASSERT_TRUE (waitFor (2));
    EXPECT_EQ (delivered.events[0].getHiResValue(), 12800);
    EXPECT_EQ (delivered.events[1].getHiResValue(), 12805);
    EXPECT_EQ (delivered.events[1].getId(), delivered.events[0].getId());
}

TEST_F (QueueTest, SystemMessagesAndGarbageNeverReachIt)
{
    auto* device = connect();
    ASSERT_NE (device, nullptr);
    device->playBytes ({ 0xFE, 0xF8, 0xF0, 1, 2, 3, 0xF7, 0xF0, 9, 9, 0x42, 0x33, 0xF2, 1, 2, 0x90, 1, 2 });
    juce::Random random (3);
    std::vector<juce::uint8> junk (3000);
    for (auto& b : junk)
        b = (juce::uint8) random.nextInt (256);
    device->playBytes (junk);
    device->play (juce::MidiMessage::noteOn (1, 5, (juce::uint8) 1));
    ASSERT_TRUE (device->waitUntilPlayed());
    tandro::test::runMessageLoopUntil ([&] { return ! delivered.events.empty() && delivered.events.back().getId() == 0x90005u; });
    ASSERT_FALSE (delivered.events.empty());
    for (const auto& e : delivered.events)
        EXPECT_FALSE (isSystemMessage (e.getMessage()));
    EXPECT_EQ (delivered.events.front().getId(), 0x90001u);
}

TEST_F (QueueTest, DisablingDropsLaterEvents)
{
    auto* device = connect();
    ASSERT_NE (device, nullptr);
    device->play (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1));
    ASSERT_TRUE (device->waitUntilPlayed());
    queue->enablingInput->setValue (false); // already queued: still delivered
    EXPECT_EQ (layer.findOpenInput ("Fake In"), nullptr); // and the device is closed
    ASSERT_TRUE (waitFor (1));
    queue->enablingInput->setValue (true);
    auto* reopened = layer.findOpenInput ("Fake In");
    ASSERT_NE (reopened, nullptr);
    reopened->play (juce::MidiMessage::noteOn (1, 2, (juce::uint8) 1));
    ASSERT_TRUE (waitFor (2));
    EXPECT_EQ (delivered.events[1].getId(), 0x90002u);
}

TEST_F (QueueTest, RoutingOpensOnceAndClosesWithItsLastReceiver)
{
    auto& inputs = MidiInputs::getInstance();
    connect();
    EXPECT_EQ (layer.getOpenCount ("Fake In"), 1);
    core::Ref<MidiEventQueue> second (new MidiEventQueue);
    second->midiInput->setValue ("Fake In");
    inputs.getRouting().add (inputs.findInput ("Fake In"), queue.get()); // already routed
    EXPECT_EQ (layer.getOpenCount ("Fake In"), 1);
    EXPECT_EQ (inputs.getRouting().countReceivers (inputs.findInput ("Fake In")), 2);

    Delivered both;
    second->output->addListener (&both);
    layer.findOpenInput ("Fake In")->play (juce::MidiMessage::noteOn (1, 9, (juce::uint8) 1));
    ASSERT_TRUE (waitFor (1));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return both.events.size() == 1; }));
    second->output->removeListener (&both);

    second->midiInput->setValue ("Other In");
    EXPECT_NE (layer.findOpenInput ("Fake In"), nullptr);
    queue->midiInput->setValue ("Nowhere");
    EXPECT_FALSE (queue->plugState->getValue());
    EXPECT_EQ (queue->getInput(), nullptr);
    EXPECT_EQ (layer.findOpenInput ("Fake In"), nullptr);
    second = nullptr;
    EXPECT_EQ (layer.getOpenInputCount(), 0);
}

TEST_F (QueueTest, DevicesComeAndGo)
{
    auto& inputs = MidiInputs::getInstance();
    EXPECT_EQ (inputs.getInputNames(), juce::StringArray ({ "Fake In", "Other In" }));
    connect();
    layer.removeInput ("Fake In");
    layer.removeInput ("Other In");
    layer.addInput ("New In");
    inputs.refresh();
    EXPECT_EQ (inputs.getInputNames(), juce::StringArray ({ "New In" }));
    EXPECT_EQ (inputs.midiInputs->getValue(), juce::StringArray ({ "New In" }));
    EXPECT_EQ (layer.getOpenInputCount(), 0);
    EXPECT_FALSE (inputs.openInput ("Fake In", false));
    EXPECT_FALSE (inputs.addReceiver ("Fake In", queue.get()));

    layer.setFailOpens (true);
    EXPECT_FALSE (inputs.openInput ("New In", false));
    layer.setFailOpens (false);

    inputs.setDeviceEnabled ("PIONEER CDJ-900");
    for (const auto* name : { "PIONEER CDJ-900", "PIONEER CDJ-900 (2)", "PIONEER CDJ-9001" })
        layer.addInput (name);
    inputs.refresh();
    EXPECT_EQ (inputs.getInputNames(), juce::StringArray ({ "New In", "PIONEER CDJ-9001" }));
}

TEST_F (QueueTest, TenThousandMessagesInOrderWhileThePairsChange)
{
    queue->hiResPin->setValue (true);
    auto* device = connect();
    ASSERT_NE (device, nullptr);
    auto* input = queue->getInput();
    ASSERT_NE (input, nullptr);
    constexpr int count = 10000;
    for (int i = 0; i < count; ++i)
        device->playBytes ({ (juce::uint8) (0xB0 | ((i >> 14) & 0x0F)), (juce::uint8) ((i >> 7) & 0x7F), (juce::uint8) (i & 0x7F) });
    // The message thread keeps replacing the pair table while they arrive.
    int rounds = 0;
    const bool arrived = tandro::test::runMessageLoopUntil ([&] {
        input->clearPairs();
        for (int n = 0; n < 32; ++n)
            input->setPair (1 + (rounds % 16), n, n + 32 + (rounds % 2), false);
        ++rounds;
        return delivered.events.size() >= (size_t) count;
    }, 60000);
    ASSERT_TRUE (arrived);
    ASSERT_EQ (delivered.events.size(), (size_t) count);
    for (int i = 0; i < count; ++i)
    {
        const auto& m = delivered.events[(size_t) i].getMessage();
        const int n = ((m.getRawData()[0] & 0x0F) << 14) | (m.getRawData()[1] << 7) | m.getRawData()[2];
        ASSERT_EQ (n, i);
    }
    EXPECT_TRUE (delivered.onMessageThread);
}

TEST_F (QueueTest, RemoteModuleFeedsItWhenNamed)
{
    queue->midiInput->setValue (remoteDeviceName);
    EXPECT_TRUE (queue->isRemote());
    EXPECT_TRUE (queue->plugState->getValue());
    EXPECT_TRUE (nolva::Module::getInstance()->hasListener (queue.get()));
    std::thread remote ([] {
        for (int i = 0; i < 10; ++i)
            nolva::Module::getInstance()->deliverMidiMessage (juce::MidiMessage::noteOn (1, i, (juce::uint8) 1));
    });
    remote.join();
    ASSERT_TRUE (waitFor (10));
    EXPECT_EQ (delivered.events[9].getId(), 0x90009u);

    queue->enablingInput->setValue (false);
    EXPECT_FALSE (nolva::Module::getInstance()->hasListener (queue.get()));
    queue->enablingInput->setValue (true);
    EXPECT_TRUE (nolva::Module::getInstance()->hasListener (queue.get()));
    queue->midiInput->setValue ("Fake In");
    EXPECT_FALSE (nolva::Module::getInstance()->hasListener (queue.get()));
    EXPECT_FALSE (queue->isRemote());
}

TEST_F (QueueTest, ModifiersStampPressesAndTheirReleases)
{
    core::Ref<mapping::LogicPin> unused (new mapping::LogicPin);
    auto* device = connect();
    ASSERT_NE (device, nullptr);
    queue->modifierChanged (1, control::ControlValue::logic (true));
    device->play (juce::MidiMessage::noteOn (1, 3, (juce::uint8) 1));
    ASSERT_TRUE (waitFor (1));
    queue->modifierChanged (1, control::ControlValue::logic (false));
    device->play (juce::MidiMessage::noteOff (1, 3));
    device->play (juce::MidiMessage::noteOn (1, 4, (juce::uint8) 1));
    ASSERT_TRUE (waitFor (3));
    EXPECT_TRUE (delivered.events[0].getModifiers().getLogic (1));
    EXPECT_TRUE (delivered.events[1].getModifiers().getLogic (1)); // the release keeps its press's mask
    EXPECT_FALSE (delivered.events[2].getModifiers().getLogic (1));
    queue->modifierChanged (1, control::ControlValue::string ("ignored"));
}

TEST_F (QueueTest, AControllerTogglesPlayThroughTheWholePath)
{
    miditest::PluginScope plugin;
    miditest::Centre c;
    core::Ref<MidiEventMappingSet> set (new MidiEventMappingSet (c.centre));
    ASSERT_TRUE (queue->output->connect (set->input));
    set->addMapping (miditest::eventMapping (miditest::noteOn (0x3c), miditest::playAddress),
                     miditest::presetRef ("Toggler Button"), -1);
    auto* device = connect();
    ASSERT_NE (device, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        device->play (juce::MidiMessage::noteOn (1, 0x3c, (juce::uint8) 100));
        device->play (juce::MidiMessage::noteOff (1, 0x3c));
    }
    ASSERT_TRUE (waitFor (4));
    EXPECT_EQ (c.deck.play->writes, 2);
    EXPECT_FALSE (c.deck.play->value);
    queue->output->disconnect (set->input);
}

TEST (JuceDeviceLayer, ListsWithoutFailing)
{
    auto layer = createJuceDeviceLayer();
    (void) layer->getInputNames();
    (void) layer->getOutputNames();
    Delivered none;
    struct Nothing : MidiInputDeviceCallback
    {
        void handleIncomingMessage (MidiInputDevice*, const juce::MidiMessage&) override {}
    } callback;
    EXPECT_EQ (layer->openInput ("no such device", callback), nullptr);
    EXPECT_EQ (layer->openOutput ("no such device"), nullptr);
}

TEST_F (QueueTest, TriggerButtonRepeatsWhileHeldOnTheDevice)
{
    miditest::PluginScope plugin;
    miditest::Centre c;
    core::Ref<MidiEventMappingSet> set (new MidiEventMappingSet (c.centre));
    ASSERT_TRUE (queue->output->connect (set->input));
    mapping::PresetParameters p;
    p.setValue ("metronom", "Repeat Time", "100");
    p.setValue ("metronom", "Start Time", "500");
    p.setValue ("metronom", "Repeat Acceleration", "0.1");
    set->addMapping (miditest::eventMapping (miditest::noteOn (0x24), miditest::cueAddress),
                     miditest::presetRef ("Trigger Button", p), -1);
    auto* metronom = dynamic_cast<mapping::Metronom*> (
        set->findMappingOf (miditest::noteOn (0x24))->getCircuit()->findChip ("metronom"));
    ASSERT_NE (metronom, nullptr);
    miditest::RepeatSchedule schedule;
    metronom->currentRepeatTime->addListener (&schedule);

    auto* device = connect();
    ASSERT_NE (device, nullptr);
    device->play (juce::MidiMessage::noteOn (1, 0x24, (juce::uint8) 100));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return c.deck.cue->times.size() >= 5; }, 5000));
    device->play (juce::MidiMessage::noteOff (1, 0x24));
    ASSERT_TRUE (waitFor (2));
    metronom->currentRepeatTime->removeListener (&schedule);

    EXPECT_TRUE (schedule.ticked (c.deck.cue->times, { 500, 100, 91, 83 }));
    const auto count = c.deck.cue->times.size();
    // Released: a further repeat would fall due within the current repeat time.
    ASSERT_TRUE (tandro::test::runTimersDueWithin (juce::roundToInt (metronom->currentRepeatTime->getValue()) + 10));
    EXPECT_EQ (c.deck.cue->times.size(), count);
    queue->output->disconnect (set->input);
}
