// The MIDI set-up: device names, the controller list's lookups, one mapping
// per device (found, mapped, lit, unplugged), and the folder of files that
// stands in for MIDI devices.

#include "MidiTestSupport.h"

#include <midi/midi_DirectoryMidiDevices.h>
#include <midi/midi_FakeMidiDevices.h>
#include <midi/midi_MidiInputs.h>
#include <midi/midi_MidiSetup.h>

#include <control/control_ControllerDocument.h>
#include <control/control_ControllerFactory.h>
#include <control/control_ControllerInfo.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace midi;
using miditest::Aliases;
using miditest::Centre;

namespace
{
std::string document (const juce::String& device, int id, const juce::String& mappings = {}, const juce::String& hiRes = {})
{
    juce::String xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><version major=\"1\" minor=\"0\"/><controller kind=\"midi\">"
        << "<id ID=\"" << id << "\"/><properties Model=\"M" << id << "\" Manufacturer=\"\" Version=\"1\" Publisher=\"\" PCDevice=\""
        << device << "\" MacDevice=\"\" HiRes=\"" << hiRes << "\"/><icon/><mappings>" << mappings << "</mappings></controller></main>";
    return xml.toStdString();
}

const juce::String padMappings = R"(<input-mappings>
  <mapping><events><midi type="Note" parameter="0x10" channel="0x1"/></events>
    <controls><control alias="fam(Player)[0x1].PlayPause"/></controls><preset name="Toggler Button"><parameters/></preset></mapping>
</input-mappings>
<output-mappings>
  <mapping><control alias="fam(Player)[0x1].PlayPause" value="true"/><midi type="Note" parameter="0x10" channel="0x1" value="127"/></mapping>
</output-mappings>)";

juce::String hexOf (const std::vector<juce::MidiMessage>& sent)
{
    juce::String t;
    for (const auto& m : sent)
        t << juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0) << " ";
    return t.trimEnd();
}
}

TEST (MidiDeviceNames, StripDeviceNumber)
{
    const std::pair<const char*, const char*> cases[] = {
        { "PIONEER CDJ-900 (2)", "PIONEER CDJ-900" }, { "Pad  (12)", "Pad" },       { "Pad (0)", "Pad (0)" },
        { "Pad (02)", "Pad (02)" },                   { "Pad (A)", "Pad (A)" },     { "Pad (2", "Pad (2" },
        { "Pad", "Pad" },                             { "(3)", "" },                { "Pad (1) (x)", "Pad (1) (x)" },
        { "Pad (99999999999)", "Pad (99999999999)" },
    };
    for (auto [in, out] : cases)
        EXPECT_EQ (stripDeviceNumber (in), juce::String (out)) << in;
}

TEST (MidiDeviceNames, PairedOutputName)
{
    FakeMidiDeviceLayer layer;
    setDeviceLayer (&layer);
    layer.addOutput ("Same Name");
    const std::pair<const char*, const char*> cases[] = {
        { "Pad In", "Pad Out" },    { "PAD IN", "PAD OUT" },   { "pad in", "pad out" }, { "Pad INPUT", "Pad OUTPUT" },
        { "Pad input", "Pad output" }, { "Pad Input", "Pad Output" }, { "Pad", "Pad" }, { "Same Name", "Same Name" },
        { "Padin", "Padin" },
    };
    for (auto [in, out] : cases)
        EXPECT_EQ (pairedOutputName (in), juce::String (out)) << in;
    setDeviceLayer (nullptr);
}

TEST (MidiDeviceNames, IgnoredNamesHideNumberedTwinsOnly)
{
    FakeMidiDeviceLayer layer;
    setDeviceLayer (&layer);
    for (auto* name : { "PIONEER CDJ-900", "PIONEER CDJ-900 (2)", "PIONEER CDJ-9000" })
        layer.addInput (name);
    auto& inputs = MidiInputs::getInstance();
    inputs.refresh();
    inputs.setDeviceEnabled ("PIONEER CDJ-900");
    EXPECT_EQ (inputs.getInputNames(), juce::StringArray ("PIONEER CDJ-9000"));
    MidiInputs::deleteInstance();
    setDeviceLayer (nullptr);
}

//==============================================================================
namespace
{
class SetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        miditest::setUpMidiSetup (layer, builtins, aliases, c.centre);
    }
    void TearDown() override { miditest::tearDownMidiSetup(); }
    void plug (const juce::String& in, const juce::String& out = {})
    {
        layer.addInput (in);
        if (out.isNotEmpty())
            layer.addOutput (out);
        MidiInputs::getInstance().refresh();
        tandro::test::runPendingMessages();
    }
    void broadcastPlay (bool on)
    {
        control::ControlValue v;
        v.setLogic (on);
        c.centre.broadcastState (control::ControlState (miditest::playAddress, v));
        tandro::test::runPendingMessages();
    }

    miditest::PluginScope plugin;
    Centre c;
    Aliases aliases;
    FakeMidiDeviceLayer layer;
    std::vector<std::string> builtins { document ("Pad", 11, padMappings), document ("Pad", 12), document ("Other (3)", 13) };
};
}

TEST_F (SetupTest, TheListPutsTheUsersDocumentsFirst)
{
    auto* list = MidiControllerList::getInstance();
    ASSERT_NE (list, nullptr);
    auto* factory = control::ControllerFactory::getInstance();
    const auto user = document (" Pad ", 21);
    list->addController (factory->createBuiltinController (user.c_str(), (int) user.size()), false, false, false);
    EXPECT_EQ (list->getNumControllers (false), 1);
    EXPECT_EQ (list->getNumControllers (true), 4);
    struct Case
    {
        const char* device;
        int any, builtin;
    };
    const Case cases[] = {
        { "Pad", 21, 12 }, { "Pad (2)", 21, 12 }, { "Other", 13, 13 }, { "Other (7)", 13, 13 }, { "None", 0, 0 },
    };
    for (const auto& k : cases)
    {
        auto any = list->findControllerForDevice (k.device);
        auto builtin = list->findBuiltinControllerForDevice (k.device);
        EXPECT_EQ (any != nullptr ? any->getId() : 0, k.any) << k.device;
        EXPECT_EQ (builtin != nullptr ? builtin->getId() : 0, k.builtin) << k.device;
    }
}

TEST_F (SetupTest, APluggedControllerIsMappedLitAndUnplugged)
{
    plug ("Pad", "Pad");
    auto& setup = MidiSetup::getInstance();
    ASSERT_EQ (setup.getMappingCount(), 1);
    auto* mapping = setup.getControllerMapping (0);
    ASSERT_NE (mapping->getController(), nullptr);
    EXPECT_EQ (mapping->getController()->getId(), 11);
    EXPECT_TRUE (mapping->isPlugged());
    EXPECT_TRUE (mapping->getInvoker().isOpen());
    EXPECT_EQ (hexOf (layer.getSentTo ("Pad")), juce::String ("901000")) << "the all-off burst at Startup";

    // A note on the pad plays the deck; the deck's state lights the pad.
    auto* device = layer.findOpenInput ("Pad");
    ASSERT_NE (device, nullptr);
    device->play (juce::MidiMessage::noteOn (1, 0x10, (juce::uint8) 127));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return c.deck.play->value; }));
    layer.clearSent ("Pad");
    broadcastPlay (true);
    EXPECT_EQ (hexOf (layer.getSentTo ("Pad")), juce::String ("90107f"));

    // Unplugged: output stops although the output device is still listed.
    layer.removeInput ("Pad");
    MidiInputs::getInstance().refresh();
    tandro::test::runPendingMessages();
    EXPECT_FALSE (mapping->isPlugged());
    EXPECT_FALSE (mapping->getInvoker().isOpen());
    layer.clearSent ("Pad");
    broadcastPlay (true);
    EXPECT_TRUE (layer.getSentTo ("Pad").empty());

    // Plugged again: the same mapping takes it back.
    plug ("Pad");
    EXPECT_EQ (setup.getMappingCount(), 1);
    EXPECT_TRUE (mapping->isPlugged());
    EXPECT_TRUE (mapping->getInvoker().isOpen());

    setup.playOutputSequence ("Shutdown", 1);
    EXPECT_TRUE (hexOf (layer.getSentTo ("Pad")).endsWith ("901000"));
}

TEST_F (SetupTest, AtMostNineDevicesGetAMapping)
{
    bool changed = false;
    struct Trigger : mapping::ChipPinListener
    {
        explicit Trigger (bool& f) : fired (f) {}
        void pinValueChanged (mapping::ChipPin*) override { fired = true; }
        bool& fired;
    } listener (changed);
    auto& setup = MidiSetup::getInstance();
    setup.changeTrigger->addListener (&listener);
    for (int i = 1; i <= 10; ++i)
        layer.addInput ("Device " + juce::String (i));
    MidiInputs::getInstance().refresh();
    tandro::test::runPendingMessages();
    EXPECT_EQ (setup.getMappingCount(), 9);
    EXPECT_EQ (setup.findControllerMapping ("Device 10"), nullptr) << "the tenth device listed gets none";
    EXPECT_TRUE (changed);
    setup.changeTrigger->removeListener (&listener);

    // Two devices gone in one refresh: both mappings unplugged.
    layer.removeInput ("Device 1");
    layer.removeInput ("Device 2");
    MidiInputs::getInstance().refresh();
    EXPECT_FALSE (setup.findControllerMapping ("Device 1")->isPlugged());
    EXPECT_FALSE (setup.findControllerMapping ("Device 2")->isPlugged());
    EXPECT_TRUE (setup.findControllerMapping ("Device 3")->isPlugged());
}

TEST_F (SetupTest, TheRemoteControlsMappingOpensNoDevice)
{
    auto& setup = MidiSetup::getInstance();
    auto remote = setup.createControllerMapping();
    remote->selectDevices (remoteDeviceName, remoteDeviceName);
    setup.controllerMappingChanged (remote.get());
    EXPECT_TRUE (remote->isPlugged());
    EXPECT_TRUE (remote->getInvoker().isRemote());
    EXPECT_FALSE (remote->getInvoker().isOpen());
    // Every device gone: the remote mapping stays plugged.
    setup.inputsChanged ({});
    EXPECT_TRUE (remote->isPlugged());
}

TEST_F (SetupTest, HiResFollowsTheDocumentAndIsWrittenBack)
{
    const auto hi = document ("Fine", 31, "<input-mappings/><output-mappings/>", "on");
    const auto plain = document ("Fine", 32, "<input-mappings/><output-mappings/>", "");
    auto* factory = control::ControllerFactory::getInstance();
    auto hiController = factory->createBuiltinController (hi.c_str(), (int) hi.size());
    auto plainController = factory->createBuiltinController (plain.c_str(), (int) plain.size());
    plug ("Fine");
    auto* mapping = MidiSetup::getInstance().findControllerMapping ("Fine");
    ASSERT_NE (mapping, nullptr);
    mapping->setController (hiController);
    EXPECT_TRUE (mapping->getQueue().hiResPin->getValue());
    mapping->setController (plainController);
    EXPECT_FALSE (mapping->getQueue().hiResPin->getValue());
    mapping->getQueue().hiResPin->setValue (true);
    EXPECT_EQ (plainController->getProperty (control::ControllerInfo::hiRes), juce::String ("on"));
}

//==============================================================================
namespace
{
struct Received : MidiInputDeviceCallback
{
    void handleIncomingMessage (MidiInputDevice*, const juce::MidiMessage& m) override
    {
        const juce::ScopedLock sl (lock);
        messages.push_back (m);
    }
    size_t count() const
    {
        const juce::ScopedLock sl (lock);
        return messages.size();
    }
    juce::CriticalSection lock;
    std::vector<juce::MidiMessage> messages;
};
}

TEST (DirectoryMidiDevices, FifosAreInputsAndFilesAreOutputs)
{
    juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    ASSERT_TRUE (folder.getChildFile ("in").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("out").createDirectory());
    auto layer = createDirectoryDeviceLayer (folder);
    EXPECT_TRUE (layer->getInputNames().isEmpty());

    const auto fifo = folder.getChildFile ("in").getChildFile ("Pad (1)");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (folder.getChildFile ("in").getChildFile ("plain file").replaceWithText ("x"));
    const auto log = folder.getChildFile ("out").getChildFile ("Pad (1)");
    ASSERT_TRUE (log.create().wasOk());
    EXPECT_EQ (layer->getInputNames(), juce::StringArray ("Pad (1)")) << "only FIFOs are inputs";
    EXPECT_EQ (layer->getOutputNames(), juce::StringArray ("Pad (1)"));
    Received received;
    EXPECT_EQ (layer->openInput ("Elsewhere", received), nullptr);
    auto input = layer->openInput ("Pad (1)", received);
    ASSERT_NE (input, nullptr);
    input->start();
    // A writer that comes and goes, with running status and a real-time
    // byte inside a message; a thousand notes in a burst.
    {
        const int w = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY);
        ASSERT_GE (w, 0);
        std::vector<juce::uint8> bytes { 0x90, 0x10, 0xf8, 0x7f, 0x11, 0x00 };
        for (int i = 0; i < 1000; ++i)
            for (juce::uint8 b : { (juce::uint8) 0x90, (juce::uint8) (i & 0x7f), (juce::uint8) 0x40 })
                bytes.push_back (b);
        ASSERT_EQ (::write (w, bytes.data(), bytes.size()), (ssize_t) bytes.size());
        ::close (w);
    }
    ASSERT_TRUE (tandro::test::waitUntil ([&] { return received.count() >= 1003; }, 10000)) << received.count();
    EXPECT_EQ (received.messages[0].getRawData()[0], 0xf8);
    EXPECT_EQ (received.messages[1].getNoteNumber(), 0x10);
    EXPECT_EQ (received.messages[2].getNoteNumber(), 0x11);
    input->stop();
    input.reset();

    auto output = layer->openOutput ("Pad (1)");
    ASSERT_NE (output, nullptr);
    juce::MidiBuffer burst;
    burst.addEvent (juce::MidiMessage::noteOn (1, 0x10, (juce::uint8) 127), 0);
    burst.addEvent (juce::MidiMessage::controllerEvent (2, 7, 0), 0);
    output->sendBlock (burst);
    juce::MemoryBlock written;
    ASSERT_TRUE (log.loadFileAsData (written));
    EXPECT_EQ (juce::String::toHexString (written.getData(), (int) written.getSize(), 0), juce::String ("90107fb10700"));

    // The output's file gone mid-run: sending loses the bytes, nothing else.
    ASSERT_TRUE (log.deleteFile());
    output->sendBlock (burst);
    EXPECT_FALSE (layer->getOutputNames().contains ("Pad (1)"));
}

//==============================================================================
namespace
{
/** Takes the events while its "window" runs; runs the given steps as the
    window's life. */
struct FakeLiveMapper : MidiLiveMapper
{
    FakeLiveMapper()
    {
        input = new MidiEventPin;
        passThrough = new MidiEventPin;
        addPin ("input", input);
        addOutputPin ("output", passThrough);
    }
    void inputChanged (mapping::ChipPin&) override
    {
        received.push_back (input->getEvent());
        passThrough->setEvent (input->getEvent());
    }
    void runWindow (juce::Component*) override
    {
        if (duringWindow)
            duringWindow();
    }
    void finish() override { finished = true; }

    std::function<void()> duringWindow;
    std::vector<MidiEvent> received;
    bool finished = false;
};
}

TEST_F (SetupTest, LearningHandsTheEventsToTheLiveMapperAndBack)
{
    plug ("Pad", "Pad");
    auto* mapping = MidiSetup::getInstance().findControllerMapping ("Pad");
    ASSERT_NE (mapping, nullptr);
    auto& queue = mapping->getQueue();
    auto& set = mapping->getMidiInputSet();
    core::Ref<FakeLiveMapper> mapper (new FakeLiveMapper);
    bool sequence = true;
    MidiControllerMapping::setLiveMapperFactory ([&] (MidiEventMappingSet&, const control::EventMapping&, int, bool s)
                                                 {
                                                     sequence = s;
                                                     return core::Ref<MidiLiveMapper> (mapper.get());
                                                 });
    bool decoratedWhileOpen = true;
    mapper->duringWindow = [&]
    {
        EXPECT_TRUE (queue.output->isConnectedTo (mapper->input));
        EXPECT_FALSE (queue.output->isConnectedTo (set.input));
        decoratedWhileOpen = queue.getDecorator().isEnabled();
        // The pad's note while the window is open: learnt, and passed on to
        // the control, which keeps working.
        queue.output->setEvent (miditest::noteOn (0x10, 127));
    };
    mapping->learn (miditest::playAddress, 0, nullptr);
    control::ControlInfo info;
    ASSERT_TRUE (c.centre.findControlInfo (miditest::playAddress, info));
    EXPECT_EQ (sequence, info.group.isNotEmpty()) << "a control of a group is learnt as a sequence";
    EXPECT_EQ (mapper->received.size(), 1u);
    EXPECT_TRUE (c.deck.play->value) << "passed through to the event set";
    EXPECT_TRUE (decoratedWhileOpen);
    EXPECT_TRUE (mapper->finished);
    EXPECT_TRUE (queue.output->isConnectedTo (set.input));
    EXPECT_FALSE (queue.output->isConnectedTo (mapper->input));
    EXPECT_FALSE (mapper->passThrough->isConnectedTo (set.input));

    // A modifier's events are not decorated while it is learnt.
    mapper->finished = false;
    mapping->learn (control::ControlAddress::modifier (1), 0, nullptr);
    EXPECT_TRUE (mapper->finished);
    EXPECT_FALSE (decoratedWhileOpen);
    EXPECT_TRUE (queue.getDecorator().isEnabled());

    MidiControllerMapping::setLiveMapperFactory (nullptr);
    mapper->finished = false;
    mapping->learn (miditest::playAddress, 0, nullptr);
    EXPECT_FALSE (mapper->finished) << "without live mappers nothing is learnt";
}

TEST_F (SetupTest, ADisplayLineOnAChannelOutsideOneToSixteenIsLeftOutNamingTheDocument)
{
    struct Lines : juce::Logger
    {
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    } log;
    auto* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&log);
    const auto text = document ("Shown", 41, R"(<input-mappings/><output-mappings>
      <mapping><control alias="fam(Player)[0x1].Loop" value="miditext"/>
        <miditext kind="DENONS3700_1" channel="17"/><miditext kind="DENONS3700_2" channel="16"/></mapping></output-mappings>)");
    auto controller = control::ControllerFactory::getInstance()->createBuiltinController (text.c_str(), (int) text.size());
    plug ("Shown", "Shown");
    auto* mapping = MidiSetup::getInstance().findControllerMapping ("Shown");
    ASSERT_NE (mapping, nullptr);
    mapping->setController (controller);
    juce::Logger::setCurrentLogger (previous);
    ASSERT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");
    EXPECT_TRUE (log.lines[0].contains ("\"M41\"")) << log.lines[0];
    EXPECT_TRUE (log.lines[0].contains ("\"17\"")) << log.lines[0];
    auto* shown = mapping->getMidiOutputSet().findText (miditest::loopAddress.toString() + " == ");
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getNumLines(), 1);
}
