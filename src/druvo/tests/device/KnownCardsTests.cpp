// The maker's sound cards: the card thread over the stand-in control
// library, the validators and their waiting window, the system volume, the
// known-card list's hiding of alternatives and the power monitor.

#include <druvo/device/druvo_KnownAudioDevices.h>
#include <druvo/device/druvo_PowerMonitor.h>
#include <druvo/device/druvo_SoundCardArrivals.h>
#include <druvo/device/druvo_SystemVolume.h>
#include <druvo/device/druvo_U46.h>
#include <druvo/device/druvo_UsbPresence.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/druvo_Engine.h>
#include <settings/settings_Setting.h>
#include <settings/settings_SettingsManager.h>

#include "EngineTestSupport.h"
#include "PropertiesFileSupport.h"
#include "TestSupport.h"
#include "ScopedBehaviour.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace tandro::test
{
const char* tirvoctlStandinLibraryPath() noexcept;
const char* tirvoctlIncompleteLibraryPath() noexcept;
}

using namespace druvo;

namespace
{
/** A copy of a stand-in control library in a folder of its own, with its
    control file and call log. */
struct TirvoFolder
{
    explicit TirvoFolder (const char* source = tandro::test::tirvoctlStandinLibraryPath())
    {
        folder.createDirectory();
        juce::File (source).copyFileTo (library());
    }
    ~TirvoFolder() { folder.deleteRecursively(); }

    juce::File library() const { return folder.getChildFile ("libtirvoctl.so"); }
    juce::File log() const { return folder.getChildFile ("libtirvoctl.log"); }
    juce::File settings() const { return folder.getChildFile ("Tirvo.settings"); }
    void setCard (bool connected, int inputs12 = 0, int inputs34 = 0) const
    {
        folder.getChildFile ("libtirvoctl.control")
            .replaceWithText ("connected = " + juce::String (connected ? 1 : 0) + "\ninput12 = " + juce::String (inputs12)
                              + "\ninput34 = " + juce::String (inputs34) + "\n");
    }
    /** The logged calls of one function, without their times. */
    juce::StringArray calls (const juce::String& function) const
    {
        juce::StringArray lines, found;
        lines.addLines (log().loadFileAsString());
        for (const auto& line : lines)
            if (line.fromFirstOccurrenceOf (" ", false, false).startsWith (function + " ") )
                found.add (line.fromFirstOccurrenceOf (" ", false, false));
        return found;
    }
    std::unique_ptr<U46> makeCard (int periodMs = 50) const
    {
        U46::Options options;
        options.libraryPath = library().getFullPathName();
        options.settingsFile = settings();
        options.pollPeriodMs = periodMs;
        return std::make_unique<U46> (options);
    }

    juce::File folder = juce::File::createTempFile ("tirvo");
};

template <class Condition>
bool waitForCard (Condition condition, int ms = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** Notes whether a change message reached it once the card stood as the
    condition says. The framework merges messages sent before the first is
    delivered, so their number says nothing; what a listener is promised is
    to hear of the card after its last change. */
struct CardChangeHeard : juce::ChangeListener
{
    explicit CardChangeHeard (std::function<bool()> c) : condition (std::move (c)) {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        ++count;
        heardWhenTrue = heardWhenTrue || condition();
    }
    std::function<bool()> condition;
    int count = 0;
    bool heardWhenTrue = false;
};
} // namespace

TEST (U46, StepsAndSwitchStatesFollowTheTables)
{
    const struct { int channel; float level; int step; } steps[] = {
        { 2, 0.74f, 3 }, { 3, 0.74f, 8 }, { 0, 1.0f, 0 }, { 6, 1.0f, 0 }, { 0, 0.0f, 15 }, { 6, 0.0f, 31 },
        { 1, 0.5f, 7 }, { 4, 0.5f, 15 }, { 5, -1.0f, 31 }, { 5, 2.0f, 0 },
    };
    for (const auto& c : steps)
        EXPECT_EQ ((int) U46::stepFor (c.channel, c.level), c.step) << c.channel << " " << c.level;

    const struct { int raw, first, second; } states[] = {
        { 0, 0, 0 }, { 1, 1, 1 }, { 2, 2, 3 }, { 3, 2, 0 }, { 4, 0, 0 }, { -1, 0, 0 }, { 99, 0, 0 },
    };
    for (const auto& c : states)
    {
        EXPECT_EQ (U46::inputs12Status (c.raw), c.first) << c.raw;
        EXPECT_EQ (U46::inputs34Status (c.raw), c.second) << c.raw;
    }
}

TEST (U46, AReturningCardGetsTheMixTwiceAndTheFileKeepsIt)
{
    TirvoFolder folder;
    folder.setCard (false);
    auto card = folder.makeCard();
    ASSERT_TRUE (card->isBound());
    EXPECT_FALSE (card->isConnected());
    // Told once the card is there with its switch states and the mix was sent twice.
    CardChangeHeard changes ([&] {
        return card->isConnected() && card->getInputStatus (0) == 2 && folder.calls ("SetOutput56").size() >= 2;
    });
    card->addChangeListener (&changes);

    folder.setCard (true, 3, 2);
    ASSERT_TRUE (waitForCard ([&] { return folder.calls ("SetOutput56").size() >= 2; }));
    EXPECT_TRUE (card->isConnected());
    EXPECT_EQ (card->getInputStatus (0), 2);
    EXPECT_EQ (card->getInputStatus (1), 3);
    EXPECT_TRUE (card->isInput12State3());
    // The monitors' defaults: 0.74 and muted; the others full and open.
    EXPECT_EQ (folder.calls ("SetMointor12"), juce::StringArray ({ "SetMointor12 3 3 1", "SetMointor12 3 3 1" }));
    EXPECT_EQ (folder.calls ("SetMointor34"), juce::StringArray ({ "SetMointor34 8 8 1", "SetMointor34 8 8 1" }));
    EXPECT_EQ (folder.calls ("SetInput12")[0], "SetInput12 0 0 0");
    EXPECT_TRUE (card->takeSettingsApplied());
    EXPECT_FALSE (card->takeSettingsApplied());
    EXPECT_TRUE (waitForCard ([&] { return changes.heardWhenTrue; })) << changes.count << " change messages heard";

    // Unplugged, then back: the whole mix twice again.
    folder.setCard (false);
    ASSERT_TRUE (waitForCard ([&] { return ! card->isConnected(); }));
    folder.setCard (true);
    ASSERT_TRUE (waitForCard ([&] { return folder.calls ("SetOutput56").size() >= 4; }));
    card->removeChangeListener (&changes);
    card.reset();

    EXPECT_EQ (tandro::test::readPropertiesFileValue (folder.settings(), "volL2"), "0.74");
    EXPECT_EQ (tandro::test::readPropertiesFileValue (folder.settings(), "mute3"), "1");
    EXPECT_EQ (tandro::test::readPropertiesFileValue (folder.settings(), "volR6"), "1.0");
}

TEST (U46, ResetWhileAbsentReachesTheCardOnlyWhenItReturns)
{
    TirvoFolder folder;
    folder.setCard (false);
    auto card = folder.makeCard();
    card->setChannel (2, 0.5f, 0.5f, false);
    EXPECT_EQ (folder.calls ("SetMointor12").size(), 1);
    card->resetToDefaults();
    EXPECT_EQ (folder.calls ("SetMointor12").size(), 1);
    EXPECT_FLOAT_EQ (card->getChannel (2).left, 0.74f);
    EXPECT_TRUE (card->getChannel (2).mute);
}

TEST (U46, SuspendStopsThePollsAndResumeSendsTheMix)
{
    TirvoFolder folder;
    folder.setCard (true);
    auto card = folder.makeCard();
    ASSERT_TRUE (card->isConnected());
    ASSERT_TRUE (card->isPolling());
    const auto before = juce::Time::getMillisecondCounter();
    card->suspend();
    EXPECT_LT (juce::Time::getMillisecondCounter() - before, 1000u);
    EXPECT_FALSE (card->isPolling());
    const auto polls = folder.calls ("GetInput_status").size();
    juce::Thread::sleep (200);
    EXPECT_EQ (folder.calls ("GetInput_status").size(), polls);
    card->resume();
    EXPECT_TRUE (card->isPolling());
    EXPECT_EQ (folder.calls ("SetOutput56").size(), 1);
}

TEST (U46, ALibraryWithoutOneOfTheNamesIsNoCard)
{
    TirvoFolder folder (tandro::test::tirvoctlIncompleteLibraryPath());
    folder.setCard (true);
    auto card = folder.makeCard();
    EXPECT_FALSE (card->isBound());
    EXPECT_FALSE (card->isConnected());
    EXPECT_FALSE (card->isPolling());
    EXPECT_FALSE (folder.log().exists());
}

TEST (U46, BrokenSettingsGiveTheDefaults)
{
    const struct { const char* what; const char* entries; int block; double rate; int inputs; int outputs; float level2; } cases[] = {
        { "none", "", 256, 44100.0, 15, 63, 0.74f },
        { "stored", "<VALUE name=\"blockSize\" val=\"512\"/><VALUE name=\"sampleRate\" val=\"48000\"/>"
                    "<VALUE name=\"inputChannels\" val=\"11\"/><VALUE name=\"outputChannels\" val=\"1111\"/>"
                    "<VALUE name=\"volL2\" val=\"0.5\"/>", 512, 48000.0, 3, 15, 0.5f },
        { "not binary", "<VALUE name=\"inputChannels\" val=\"12ab\"/><VALUE name=\"outputChannels\" val=\"\"/>", 256, 44100.0, 15, 63, 0.74f },
        { "negative", "<VALUE name=\"blockSize\" val=\"-5\"/><VALUE name=\"sampleRate\" val=\"-1\"/>"
                      "<VALUE name=\"volL2\" val=\"-3\"/>", 256, 44100.0, 15, 63, 0.0f },
        { "not numbers", "<VALUE name=\"volL2\" val=\"loud\"/><VALUE name=\"blockSize\" val=\"x\"/>", 256, 44100.0, 15, 63, 0.74f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TirvoFolder folder;
        folder.setCard (false);
        folder.settings().replaceWithText (juce::String ("<?xml version=\"1.0\"?>\n<PROPERTIES>") + c.entries + "</PROPERTIES>\n");
        auto card = folder.makeCard();
        EXPECT_EQ (card->getBlockSize(), c.block);
        EXPECT_EQ (card->getSampleRate(), c.rate);
        EXPECT_EQ (card->getInputChannels().toInteger(), c.inputs);
        EXPECT_EQ (card->getOutputChannels().toInteger(), c.outputs);
        EXPECT_FLOAT_EQ (card->getChannel (2).left, c.level2);
    }
    TirvoFolder broken;
    broken.settings().replaceWithText ("<PROPERTIES><VALUE name=");
    EXPECT_EQ (broken.makeCard()->getBlockSize(), 256);
}

// A damaged card file reaches only the program's own reader: what reads of
// it is used, the rest gets its defaults, the whole file is kept beside it,
// and the next write makes it whole again.
TEST (U46, ADamagedSettingsFileIsKeptAsideAndWhatReadsOfItIsUsed)
{
    const struct { const char* what; std::string bytes; int block; double rate; float level2; float level5 = 1.0f; } cases[] = {
        { "cut short", "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"blockSize\" val=\"512\"/>\n  <VALUE name=\"volL2\" val=\"0.5",
          512, 44100.0, 0.74f },
        { "not UTF-8", "<PROPERTIES><VALUE name=\"volL2\" val=\"0.\xff\xfe\xc3\"/><VALUE name=\"SAMPLERATE\" val=\"48000\"/></PROPERTIES>",
          256, 48000.0, 0.74f },
        { "not XML", std::string ("\x89PNG\r\n\x1a\n\0\0volL2=0.5", 17), 256, 44100.0, 0.74f },
        { "another root", "<plugins><VALUE name=\"blockSize\" val=\"512\"/></plugins>", 256, 44100.0, 0.74f },
        { "a level not UTF-8, then cut short", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"volL5\" val=\"0.5\"/>\n"
                                               "  <VALUE name=\"volL2\" val=\"0.\xff\xfe\"/>\n  <VALUE name=\"volR2\" val=\"0.2", 256, 44100.0, 0.74f, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TirvoFolder folder;
        folder.setCard (false);
        ASSERT_TRUE (folder.settings().replaceWithData (c.bytes.data(), c.bytes.size()));
        tandro::test::ScopedLogCapture log;
        auto card = folder.makeCard();
        EXPECT_TRUE (log.contains ("The settings file " + folder.settings().getFullPathName() + " is unreadable"))
            << log.getLines().joinIntoString ("\n");
        EXPECT_EQ (card->getBlockSize(), c.block);
        EXPECT_EQ (card->getSampleRate(), c.rate);
        EXPECT_FLOAT_EQ (card->getChannel (2).left, c.level2);
        EXPECT_TRUE (card->getChannel (2).mute);
        EXPECT_FLOAT_EQ (card->getChannel (5).left, c.level5);

        // The damaged file is kept byte for byte beside the new one.
        juce::Array<juce::File> kept;
        folder.folder.findChildFiles (kept, juce::File::findFiles, false, "Tirvo.settings.bad-*");
        ASSERT_EQ (kept.size(), 1);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (kept[0].loadFileAsData (bytes));
        EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), c.bytes);

        card->setChannel (4, 0.25f, 0.5f, true);
        card.reset();
        auto again = folder.makeCard();
        EXPECT_FLOAT_EQ (again->getChannel (4).left, 0.25f);
        EXPECT_FLOAT_EQ (again->getChannel (4).right, 0.5f);
        EXPECT_TRUE (again->getChannel (4).mute);
        EXPECT_EQ (again->getBlockSize(), c.block);
        EXPECT_EQ (again->getSampleRate(), c.rate);
        EXPECT_EQ (tandro::test::readPropertiesFileValue (folder.settings(), "volL4"), "0.25");
    }
}

namespace
{
struct CardTestValidator final : AudioDeviceValidator
{
    CardTestValidator() : AudioDeviceValidator ("Test", "Test ASIO", "Test Direct") {}
    bool isPresent() override { ++presenceAsked; return present; }
    bool prepare() override { ++prepared; return answers; }
    int getBlockSize() override { return 256; }
    double getSampleRate() override { return 44100.0; }
    juce::BigInteger getInputChannels() override { return 15; }
    juce::BigInteger getOutputChannels() override { return 15; }
    void saveSettings (juce::AudioIODevice&) override {}

    bool present = false, answers = false;
    int prepared = 0, presenceAsked = 0;
};

struct FakeCardWindow final : WaitingWindow
{
    void setMessage (const juce::String& m) override { messages.add (m); }
    void finish (int r) override { result = r; waiting = false; }
    bool isWaiting() const override { return waiting; }
    juce::StringArray messages;
    int result = 0;
    bool waiting = true;
};
}

TEST (AudioDeviceValidator, ASetUpIsCheckedOnlyWhenItNamesTheCard)
{
    const struct { const char* device; bool present, answers, interactive; int waitResult; bool passes; bool waited; } cases[] = {
        { "Other Card", false, false, true, 0, true, false },
        { "Test Direct 1", true, false, false, 0, true, false },
        { "Test Direct 1", false, false, true, 1, false, false },
        { "Test ASIO", false, true, false, 0, true, false },
        { "Test ASIO", true, false, false, 0, true, false },
        { "Test ASIO", false, false, false, 0, false, false },
        { "Test ASIO", false, false, true, 0, false, true },   // cancelled
        { "Test ASIO", false, false, true, 1, false, true },   // ended, but the card went again
        { "Test ASIO 2", false, false, true, 1, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.device) + " present " + juce::String ((int) c.present) + " result " + juce::String (c.waitResult));
        test::ScopedBehaviour behaviour;
        bool waited = false;
        behaviour->runWaitingWindow = [&] (const juce::String& title, const juce::String& message, const juce::String& button,
                                           const std::function<void (WaitingWindow*)>&) {
            waited = true;
            EXPECT_EQ (title, "Tandro");
            EXPECT_EQ (message, "Please plug in and power on the Test soundcard.");
            EXPECT_EQ (button, "Cancel");
            return c.waitResult;
        };
        CardTestValidator validator;
        validator.present = c.present;
        validator.answers = c.answers;
        AudioDeviceSettings setup;
        setup.outputDeviceName = c.device;
        juce::String error;
        EXPECT_EQ (validator.validate (setup, error, c.interactive), c.passes);
        EXPECT_EQ (waited, c.waited);
        EXPECT_EQ (error, c.passes ? juce::String() : juce::String ("Unable to find the Test soundcard."));
    }
}

TEST (AudioDeviceValidator, TheWaitCountsDotsAndEndsWhenTheCardAnswers)
{
    CardTestValidator validator;
    FakeCardWindow window;
    test::ScopedBehaviour behaviour;
    behaviour->runWaitingWindow = [&] (const juce::String&, const juce::String&, const juce::String&,
                                       const std::function<void (WaitingWindow*)>& shown) {
        shown (&window);
        for (int i = 0; i < 4; ++i)
            validator.tick();
        validator.answers = true;
        validator.present = true;
        validator.tick();
        shown (nullptr);
        return window.result;
    };
    AudioDeviceSettings setup;
    setup.outputDeviceName = "Test ASIO";
    juce::String error;
    EXPECT_TRUE (validator.validate (setup, error, true));
    const juce::String first = "Please plug in and power on the Test soundcard.\n\nWaiting";
    EXPECT_EQ (window.messages, juce::StringArray (juce::String (first + "."), first + "..", first + "...", first, first + "."));
    EXPECT_EQ (window.result, 1);
    EXPECT_EQ (validator.getDotCount(), 1); // kept between waits
}

TEST (USBAudioOEMDeviceValidator, BothCardsCheckTheSecondModelsSystemSetUpAndLevelsAreSet)
{
    FakeUsbPresence usb;
    test::ScopedBehaviour behaviour;
    behaviour->usbPresence = &usb;
    const auto folder = juce::File::createTempFile ("cards");
    folder.createDirectory();
    auto makeMixer = [] (volume::FakeImpl*& out) {
        auto impl = std::make_unique<volume::FakeImpl>();
        impl->input.present = impl->output.present = true;
        out = impl.get();
        return impl;
    };
    volume::FakeImpl *first = nullptr, *second = nullptr, *parvoMixer = nullptr;
    USBAudioOEMDeviceValidator brast (BrastValidator::card, folder.getChildFile ("a.settings"), makeMixer (first));
    USBAudioOEMDeviceValidator brast2 (Brast2Validator::card, folder.getChildFile ("b.settings"), makeMixer (second));
    USBAudioOEMDeviceValidator parvo (Parvo44Validator::card, folder.getChildFile ("c.settings"), makeMixer (parvoMixer));
    usb.connect (0x4446, 0x0001);
    usb.connect (0x200c, 0x1002);

    const struct { const char* device; int firstWrites, secondWrites; } cases[] = {
        { "Quorvel PARVO CONTROL PRO 2 (Output)", 1, 1 },
        { "Quorvel PARVO CONTROL PRO (Output)", 1, 0 },
        { "Quorvel ASIO PARVO CONTROL PRO 2", 0, 1 },
        { "Quorvel ASIO PARVO CONTROL PRO", 1, 0 },
        { "Other", 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.device);
        first->output.writes = second->output.writes = 0;
        AudioDeviceSettings setup;
        setup.outputDeviceName = c.device;
        juce::String error;
        EXPECT_TRUE (brast.validate (setup, error, false));
        EXPECT_TRUE (brast2.validate (setup, error, false));
        EXPECT_EQ (first->output.writes, c.firstWrites);
        EXPECT_EQ (second->output.writes, c.secondWrites);
    }

    EXPECT_TRUE (parvo.prepare());
    EXPECT_EQ (parvoMixer->input.value, 5898);
    EXPECT_EQ (parvoMixer->output.value, 65535);
    EXPECT_FALSE (parvoMixer->input.mute);
    EXPECT_EQ (volume::Traverser::controlValue (0.09f), 5898);
    EXPECT_EQ (volume::Traverser::controlValue (1.0f), 65535);

    // The card's device arriving prepares it again; a missing mixer prepares nothing.
    parvoMixer->input.value = 0;
    parvo.getTraverser().deviceArrived();
    EXPECT_EQ (parvoMixer->input.value, 5898);
    parvoMixer->input.present = parvoMixer->output.present = false;
    EXPECT_FALSE (parvo.prepare());

    // Defaults, then a broken stored set.
    EXPECT_EQ (brast.getSampleRate(), 48000.0);
    EXPECT_EQ (parvo.getInputChannels().toInteger(), 15);
    parvo.getSettingsFile()->setValue ("inputChannels", "2");
    parvo.getSettingsFile()->setValue ("blockSize", -64);
    EXPECT_EQ (parvo.getInputChannels().toInteger(), 15);
    EXPECT_EQ (parvo.getBlockSize(), 256);
    parvo.getSettingsFile()->setValue ("inputChannels", "10");
    EXPECT_EQ (parvo.getInputChannels().toInteger(), 2);
    folder.deleteRecursively();
}

TEST (USBAudioOEMDeviceValidator, TheCardsFileKeepsItsValuesAndADamagedOneGivesTheDefaults)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("Parvo.settings");
    // Keys as any spelling: the card's file compares them ignoring case.
    ASSERT_TRUE (tandro::test::writePropertiesFile (path, { { "BLOCKSIZE", "512" }, { "inputchannels", "11" } }));
    {
        USBAudioOEMDeviceValidator parvo (Parvo44Validator::card, path, std::make_unique<volume::FakeImpl>());
        EXPECT_EQ (parvo.getBlockSize(), 512);
        EXPECT_EQ (parvo.getInputChannels().toInteger(), 3);
        parvo.getSettingsFile()->setValue ("sampleRate", 96000.0);
        parvo.getSettingsFile()->setValue ("outputChannels", "1");
    }
    {
        USBAudioOEMDeviceValidator parvo (Parvo44Validator::card, path, std::make_unique<volume::FakeImpl>());
        EXPECT_EQ (parvo.getBlockSize(), 512);
        EXPECT_EQ (parvo.getSampleRate(), 96000.0);
        EXPECT_EQ (parvo.getOutputChannels().toInteger(), 1);
    }

    const std::string damaged = "<PROPERTIES><VALUE name=\"blockSize\" val=\"\xc3\"/><VALUE name=\"sampleRate\" val=\"96000\"/><VALUE name=\"in";
    ASSERT_TRUE (path.replaceWithData (damaged.data(), damaged.size()));
    tandro::test::ScopedLogCapture log;
    USBAudioOEMDeviceValidator parvo (Parvo44Validator::card, path, std::make_unique<volume::FakeImpl>());
    EXPECT_TRUE (log.contains ("The settings file " + path.getFullPathName() + " is unreadable")) << log.getLines().joinIntoString ("\n");
    EXPECT_EQ (parvo.getBlockSize(), 256);
    EXPECT_EQ (parvo.getSampleRate(), 96000.0);
    EXPECT_EQ (parvo.getInputChannels().toInteger(), 15);
}

TEST (SoundCardArrivals, OnlyTheAdditionOfACardOfTheSoundSubsystemIsAnArrival)
{
    const struct { const char* action; const char* subsystem; const char* name; bool arrival; } cases[] = {
        { "add", "sound", "card1", true },      { "add", "sound", "card12", true },    { "remove", "sound", "card1", false },
        { "change", "sound", "card1", false },  { "add", "sound", "controlC1", false }, { "add", "sound", "pcmC1D0p", false },
        { "add", "usb", "card1", false },       { "add", "sound", "card", false },     { "add", "sound", "card1x", false },
        { nullptr, "sound", "card1", false },   { "add", nullptr, "card1", false },    { "add", "sound", nullptr, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SoundCardArrivals::isCardArrival (c.action, c.subsystem, c.name), c.arrival)
            << (c.action != nullptr ? c.action : "null") << " " << (c.subsystem != nullptr ? c.subsystem : "null") << " "
            << (c.name != nullptr ? c.name : "null");
}

TEST (SoundCardArrivals, ACardArrivingIsTheDevicesArrivalOnceItsMixerIsThere)
{
    struct Arrivals final : volume::TraverserListener
    {
        void deviceArrived (volume::Traverser&) override { ++count; }
        int count = 0;
    };
    auto source = std::make_shared<SoundCardArrivals> (false);
    auto impl = std::make_unique<volume::FakeImpl>();
    auto* mixer = impl.get();
    volume::Traverser traverser (std::move (impl), source);
    Arrivals heard;
    traverser.addListener (&heard);

    source->announce ("card1");
    EXPECT_EQ (heard.count, 0);  // another card: the device's mixer is not there
    mixer->output.present = true;
    source->announce ("card2");
    EXPECT_EQ (heard.count, 1);
    traverser.removeListener (&heard);
    source->announce ("card3");
    EXPECT_EQ (heard.count, 1);
}

TEST (SoundCardArrivals, TheSharedSourceLivesWhileItIsHeldAndEndsPromptly)
{
    const auto started = juce::Time::getMillisecondCounter();
    {
        auto first = SoundCardArrivals::shared();
        auto second = SoundCardArrivals::shared();
        EXPECT_EQ (first, second);
        volume::Traverser traverser ("No Such Card");
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 3000u);
}

TEST (KnownAudioDevices, TheSystemEntryOfACardWithItsDriverInstalledIsHidden)
{
    KnownAudioDevices known;
    known.registerBuiltInDevices();
    ASSERT_EQ (known.getDevices().size(), 8u);
    const struct { juce::StringArray names, all, shown; } cases[] = {
        { { "U46DJ", "Speakers" }, { "U46DJ", "Speakers", "Quorvel ASIO Tirvo" }, { "Speakers" } },
        { { "U46DJ" }, { "U46DJ", "Quorvel ASIO Tirvo" }, { "U46DJ" } },
        { { "U46DJ", "Speakers" }, { "U46DJ", "Speakers" }, { "U46DJ", "Speakers" } },
        { { "Speakers", "U46DJ 1", "U46DJ 2" }, { "Quorvel ASIO Tirvo" }, { "Speakers", "U46DJ 2" } },
        { { "Quorvel ASIO Tirvo", "Other" }, { "Quorvel ASIO Tirvo" }, { "Quorvel ASIO Tirvo", "Other" } },
    };
    for (const auto& c : cases)
    {
        auto names = c.names;
        known.hideAlternatives (names, c.all);
        EXPECT_EQ (names, c.shown) << c.names.joinIntoString ("|");
    }
    EXPECT_NE (known.find ("U46DJ", "DirectSound"), nullptr);
    EXPECT_EQ (known.find ("U46DJ", "ASIO"), nullptr);
    EXPECT_FALSE (known.getDevices()[0].option);
    EXPECT_TRUE (known.getDevices()[6].option);
}

TEST (PowerMonitor, EventsAndTheClocksCallTheHandlers)
{
    int suspends = 0, resumes = 0;
    PowerMonitor monitor ([&] { ++suspends; }, [&] { ++resumes; }, false);
    const struct { int code, suspends, resumes; } events[] = { { 0, 1, 0 }, { 7, 1, 1 }, { 4, 1, 1 }, { 1, 1, 1 }, { 18, 1, 1 } };
    for (const auto& e : events)
    {
        monitor.handlePowerEvent (e.code);
        EXPECT_EQ (suspends, e.suspends) << e.code;
        EXPECT_EQ (resumes, e.resumes) << e.code;
    }

    suspends = resumes = 0;
    const std::int64_t s = 1000000000;
    const struct { std::int64_t boot, mono; bool slept; } looks[] = {
        { 10 * s, 5 * s, false },        // the first look takes the offset
        { 11 * s, 6 * s, false },
        { 12 * s + s / 2, 7 * s, false }, // half a second of drift
        { 30 * s, 8 * s, true },          // 17 s asleep
        { 31 * s, 9 * s, false },
    };
    for (const auto& l : looks)
        EXPECT_EQ (monitor.checkClocks (l.boot, l.mono), l.slept);
    EXPECT_EQ (suspends, 1);
    EXPECT_EQ (resumes, 1);
}

TEST (U46Manager, OnceEnabledItCopiesTheCardsInputStatesIntoTheInputSettings)
{
    tandro::test::OfflineDeviceSpec spec;
    spec.name = "U46DJ";
    test::OfflineAudio offline ({ spec }, "DirectSound");
    Engine engine (test::OfflineEngine::optionsFor (offline, nullptr));
    ASSERT_NE (engine.getAudioIO()->getCurrentDevice(), nullptr);
    ASSERT_EQ (engine.getAudioIO()->getCurrentDevice()->getName(), "U46DJ");
    engine.getKnownAudioDevices().registerBuiltInDevices();

    settings::SettingsManager manager;
    for (const auto id : { SettingIds::inputPreampLeft, SettingIds::inputPreampRight, SettingIds::controlMediaLeft,
                           SettingIds::controlMediaRight, SettingIds::inputLevelLeft, SettingIds::inputLevelRight })
    {
        settings::Setting record (id);
        record.define ("card" + juce::String (id), settings::PropertyValue ((int32_t) 9));
        manager.watchSetting (record);
    }
    U46Manager cards;
    cards.setSettings (&manager);
    auto* card = U46::instance();
    ASSERT_NE (card, nullptr);

    const struct { bool connected; int first, second, mediaLeft, mediaRight; int preampLeft, preampRight, levelLeft, levelRight; } cases[] = {
        { true, 1, 1, 0, 0, 40, 40, 1, 1 },
        { true, 0, 2, 2, 1, 3, 0, 0, 0 },
        { true, 2, 3, 0, 2, 0, 0, 1, 1 },
        { false, 1, 1, 0, 0, 9, 9, 9, 9 },   // no card: nothing is written
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + " " + juce::String (c.second));
        for (const auto id : { SettingIds::inputPreampLeft, SettingIds::inputPreampRight, SettingIds::inputLevelLeft, SettingIds::inputLevelRight })
            manager.setValue (id, settings::PropertyValue ((int32_t) 9));
        manager.setValue (SettingIds::controlMediaLeft, settings::PropertyValue ((int32_t) c.mediaLeft));
        manager.setValue (SettingIds::controlMediaRight, settings::PropertyValue ((int32_t) c.mediaRight));
        card->setState (c.connected, c.first, c.second, false);
        cards.setEnabled (true);
        EXPECT_EQ (cards.isEnabled(), ! c.connected);
        EXPECT_EQ (manager.getValue (SettingIds::inputPreampLeft).getInt(), c.preampLeft);
        EXPECT_EQ (manager.getValue (SettingIds::inputPreampRight).getInt(), c.preampRight);
        EXPECT_EQ (manager.getValue (SettingIds::inputLevelLeft).getInt(), c.levelLeft);
        EXPECT_EQ (manager.getValue (SettingIds::inputLevelRight).getInt(), c.levelRight);

        // Once copied, later reports of the card change nothing.
        manager.setValue (SettingIds::inputPreampLeft, settings::PropertyValue ((int32_t) 9));
        cards.update();
        EXPECT_EQ (manager.getValue (SettingIds::inputPreampLeft).getInt(), c.connected ? 9 : 9);
        cards.setEnabled (false);
    }
    card->setState (false, -1, -1, false);
}
