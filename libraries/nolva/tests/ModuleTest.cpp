#include <nolva/nolva_Module.h>
#include <core/core_MessageThread.h>

#include "SubstituteLibrary.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace tandro::test
{
// Written by the build: the folders of the two substitute libraries.
const char* substituteFolderPath() noexcept;
const char* substituteNoDeviceTypeFolderPath() noexcept;
}

using tandro::test::runMessageLoopUntil;
using tandro::test::runPendingMessages;

namespace
{
using nolva::test::Substitute;

class RecordingListener : public nolva::ModuleListener
{
public:
    explicit RecordingListener (bool allows = true) : allow (allows) {}

    void remoteMidiMessage (juce::MidiMessage m) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        midi.push_back (m);
    }
    void remoteConnected() override { ++connected; }
    void remoteDisconnected() override
    {
        ++disconnected;
        onMessageThread = core::isMessageThread();
    }
    bool isDeviceAllowed (const juce::String& name, const juce::String& id) override
    {
        askedName = name;
        askedId = id;
        ++asked;
        onMessageThread = core::isMessageThread();
        return allow;
    }

    std::vector<juce::MidiMessage> midiMessages()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return midi;
    }

    bool allow;
    int asked = 0, connected = 0, disconnected = 0;
    bool onMessageThread = false;
    juce::String askedName, askedId;
    std::mutex lock;
    std::vector<juce::MidiMessage> midi;
};

class NolvaModuleTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (substitute.isValid()); }

    void TearDown() override
    {
        module.reset();
        runPendingMessages();
    }

    void enable()
    {
        juce::String error;
        ASSERT_TRUE (module->setEnabled (true, error)) << error;
    }

    /** Enabled with an accepting listener and a connected device; the log starts empty. */
    void connectDevice()
    {
        module->addListener (&listener);
        enable();
        ASSERT_EQ (substitute.connect(), 1);
        substitute.clearLog();
    }

    /** Everything queued before has been sent. */
    std::vector<std::string> sentUntilMarker() { return substitute.sentUntilMarker (*module); }

    Substitute substitute { tandro::test::substituteFolderPath() };
    std::unique_ptr<nolva::Module> module = std::make_unique<nolva::Module> (juce::File (tandro::test::substituteFolderPath()));
    RecordingListener listener;
};

//==============================================================================
// Binding.

TEST (NolvaModuleLoading, AMissingLibraryLeavesTheModuleUnloaded)
{
    tandro::test::TempFolder empty;
    nolva::Module module (empty.getFile());
    juce::String error;
    EXPECT_FALSE (module.setEnabled (true, error));
    EXPECT_EQ (error, "Can't find Nolva.so.");
    EXPECT_FALSE (module.isEnabled());
    // Disabling an unloaded module does nothing.
    EXPECT_FALSE (module.setEnabled (false, error));
    EXPECT_TRUE (error.isEmpty());
}

TEST (NolvaModuleLoading, ALibraryLackingAnExportIsRefused)
{
    Substitute lacking (tandro::test::substituteNoDeviceTypeFolderPath());
    ASSERT_TRUE (lacking.isValid());
    nolva::Module module ((juce::File (tandro::test::substituteNoDeviceTypeFolderPath())));
    juce::String error;
    EXPECT_FALSE (module.setEnabled (true, error));
    EXPECT_EQ (error, "Invalid Nolva.so.");
    EXPECT_FALSE (module.isEnabled());
    EXPECT_TRUE (lacking.lines().empty());   // nothing of it was called
}

TEST (NolvaModuleLoading, TheProgramsModuleLooksInTheProgramsFolder)
{
    auto* module = nolva::Module::getInstance();
    ASSERT_NE (module, nullptr);
    EXPECT_EQ (module, nolva::Module::getInstance());
    juce::String error;
    // The test program's folder holds no library; a library elsewhere on the search path is never used.
    EXPECT_FALSE (module->setEnabled (true, error));
    EXPECT_EQ (error, "Can't find Nolva.so.");
    EXPECT_EQ (module->getPeakCount(), 220);
}

TEST (NolvaModuleLoadingDeathTest, TheProgramsModuleIsNotMadeAgainOnceDeleted)
{
    // In a child process started afresh (the module's thread does not survive
    // a fork), so that the rest of the program keeps its module.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            const bool made = nolva::Module::getInstance() != nullptr;
            nolva::Module::deleteInstance();   // as the program's shut-down does
            // Ends at once: the child runs no shut-down of the framework, so
            // the leak checks at a normal exit would report its objects.
            std::_Exit (made && nolva::Module::getInstance() == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

TEST_F (NolvaModuleTest, EnablingTwiceStartsTheLibraryOnce)
{
    enable();
    enable();
    EXPECT_TRUE (module->isEnabled());
    EXPECT_EQ (substitute.lines(), (std::vector<std::string> { "initNolva", "setNolvaCallbacks object", "waitForIPadConnection" }));
}

TEST_F (NolvaModuleTest, WithoutListenersEveryDeviceIsRefused)
{
    enable();
    EXPECT_EQ (substitute.connect(), 0);
    EXPECT_FALSE (module->isConnected());
    module->sendBpm (120.0f, 0);
    module->resendAll();
    runPendingMessages();
    for (const auto& line : substitute.lines())
        EXPECT_EQ (line.rfind ("sendMidi", 0), std::string::npos) << line;
}

TEST_F (NolvaModuleTest, ADeviceWithoutNameOrIdIsOfferedAsUnknown)
{
    substitute.setDevice ("", "", 7);
    module->addListener (&listener);
    enable();
    EXPECT_EQ (substitute.connect(), 1);
    EXPECT_EQ (listener.askedName, "-- Unknown --");
    EXPECT_EQ (listener.askedId, "-- Unknown --");
    EXPECT_TRUE (listener.onMessageThread);
    EXPECT_EQ (listener.connected, 1);
    EXPECT_TRUE (module->isConnected());
    EXPECT_EQ (module->getPeakCount(), 220);
}

TEST_F (NolvaModuleTest, TheFirstListenerInAddressOrderThatAllowsDecides)
{
    RecordingListener pair[2];
    auto* low = &pair[0];
    auto* high = &pair[1];
    module->addListener (high);
    module->addListener (low);
    module->addListener (low);   // held once
    enable();
    EXPECT_EQ (substitute.connect(), 1);
    EXPECT_EQ (low->asked, 1);
    EXPECT_EQ (high->asked, 0);
    EXPECT_EQ (low->connected, 1);
    EXPECT_EQ (high->connected, 1);
    EXPECT_EQ (listener.asked, 0);

    // A refusing lower one hands the question on.
    substitute.play (2);
    low->allow = false;
    EXPECT_EQ (substitute.connect(), 1);
    EXPECT_EQ (low->asked, 2);
    EXPECT_EQ (high->asked, 1);
}

TEST_F (NolvaModuleTest, TheDeviceGoingAwayLetsTheLibraryWaitAgain)
{
    connectDevice();
    substitute.play (2);
    EXPECT_EQ (listener.disconnected, 1);
    EXPECT_TRUE (listener.onMessageThread);
    EXPECT_FALSE (module->isConnected());
    EXPECT_TRUE (module->isEnabled());
    EXPECT_EQ (substitute.count ("waitForIPadConnection"), 1);
}

TEST_F (NolvaModuleTest, DisablingWhileConnectedUnloadsAfterTheDeviceHasGone)
{
    connectDevice();
    juce::String error;
    EXPECT_TRUE (module->setEnabled (false, error));
    EXPECT_EQ (listener.disconnected, 1);
    EXPECT_TRUE (module->isEnabled());   // unloaded on the message loop, not inside the report
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! module->isEnabled(); }));
    const auto lines = substitute.lines();
    ASSERT_GE (lines.size(), 4u);
    EXPECT_EQ (std::vector<std::string> (lines.end() - 3, lines.end()),
               (std::vector<std::string> { "disconnectNolva", "setNolvaCallbacks null", "deleteNolva" }));
    EXPECT_EQ (substitute.count ("waitForIPadConnection"), 0);
}

TEST_F (NolvaModuleTest, ReenablingBeforeTheUnloadKeepsTheLibrary)
{
    connectDevice();
    juce::String error;
    EXPECT_TRUE (module->setEnabled (false, error));
    EXPECT_TRUE (module->setEnabled (true, error));
    ASSERT_TRUE (runPendingMessages());
    EXPECT_TRUE (module->isEnabled());
    EXPECT_EQ (substitute.count ("deleteNolva"), 0);
    EXPECT_EQ (substitute.count ("waitForIPadConnection"), 0);
}

TEST_F (NolvaModuleTest, MidiFromTheDeviceReachesEveryListenerStampedInSeconds)
{
    RecordingListener other;
    connectDevice();
    module->addListener (&other);
    const unsigned char bytes[] = { 0x90, 0x40, 0x7f };
    substitute.setMidi (bytes, 3);
    const double before = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    substitute.play (3);
    const double after = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    for (auto* l : { &listener, &other })
    {
        SCOPED_TRACE (l == &listener ? "first listener" : "second listener");
        const auto got = l->midiMessages();
        ASSERT_EQ (got.size(), 1u);
        EXPECT_TRUE (got[0].isNoteOn());
        EXPECT_EQ (got[0].getNoteNumber(), 0x40);
        EXPECT_GE (got[0].getTimeStamp(), before);
        EXPECT_LE (got[0].getTimeStamp(), after);
    }

    // An empty message is dropped; a removed listener hears nothing more.
    substitute.setMidi (bytes, 0);
    substitute.play (3);
    module->removeListener (&other);
    substitute.setMidi (bytes, 3);
    substitute.play (3);
    EXPECT_EQ (listener.midiMessages().size(), 2u);
    EXPECT_EQ (other.midiMessages().size(), 1u);
}

TEST_F (NolvaModuleTest, ListenersComeAndGoWhileMidiArrivesOnTheLibrarysThread)
{
    connectDevice();
    const unsigned char bytes[] = { 0xb0, 0x01, 0x40 };
    substitute.setMidi (bytes, 3);
    substitute.runFn (5);
    int rounds = 0;
    while (substitute.busy() != 0 || rounds < 10)
    {
        RecordingListener passing;
        module->addListener (&passing);
        juce::Thread::yield();
        module->removeListener (&passing);   // it may be deleted right after
        ++rounds;
    }
    substitute.join();
    EXPECT_EQ (listener.midiMessages().size(), 500u);   // the one that stayed heard every message
}

TEST_F (NolvaModuleTest, TheLibraryAskingToDisconnectIsPassedOn)
{
    connectDevice();
    substitute.play (4);
    EXPECT_EQ (substitute.count ("disconnectNolva"), 1);
    EXPECT_EQ (listener.disconnected, 1);
    EXPECT_TRUE (module->isEnabled());
}

TEST_F (NolvaModuleTest, DeletingTheModuleUnloadsTheLibrary)
{
    connectDevice();
    module.reset();
    EXPECT_EQ (substitute.count ("deleteNolva"), 1);
    EXPECT_EQ (substitute.count ("setNolvaCallbacks null"), 1);
    ASSERT_TRUE (runPendingMessages());   // the posted disconnection finds the module gone
    EXPECT_EQ (listener.disconnected, 0);
}

//==============================================================================
// Senders.

TEST_F (NolvaModuleTest, ValuesAreStoredWithoutADeviceAndSentByResendAll)
{
    module->addListener (&listener);
    enable();
    module->sendBpm (128.0f, 0);
    ASSERT_EQ (substitute.connect(), 1);
    substitute.clearLog();
    EXPECT_TRUE (sentUntilMarker().empty());
    module->resendAll();
    const auto lines = sentUntilMarker();
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "sendMidiSysexBpm 128 0"), 1);
}

TEST_F (NolvaModuleTest, SendersFormatTheirMessages)
{
    connectDevice();
    module->sendTitle ({}, {}, {}, 1);
    module->sendTitle ("A", "B", "3:20", 0);
    module->sendLocatorTime (1500.0f, 2, 1, false);
    module->sendLocatorTime (1500.0f, 2, 1, true);
    module->sendLocatorLength (4000.0f, 3, 0);
    module->sendLocatorLength (4000.0f, 0, 0);
    module->sendPreviewState (true);
    module->sendFxParameters ({ { "DELAY", true }, { "ECHO", false }, { "FLANGER", true } }, 1);
    module->sendTotalTime (200000.0f, 1);
    module->sendElapsedTime (2500.0f, 0);
    module->sendPitch (-1.5f, 0);
    const juce::uint8 peaks[] = { 1, 2, 255 };
    module->sendPeaks (peaks, 3, 0);
    module->sendPeaks (nullptr, 0, 1);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
    midi.addEvent (juce::MidiMessage::programChange (2, 5), 1);   // two bytes, completed with zero
    module->sendMidiMessage (midi);

    EXPECT_EQ (sentUntilMarker(), (std::vector<std::string> {
                                      "sendMidiSysexTitle [] 1",
                                      "sendMidiSysexTitle [A \\n B : 3:20] 0",
                                      "sendMidiSysexLocatorTime -666 2 1",
                                      "sendMidiSysexLocatorTime 1.5 2 1",
                                      "sendMidiSysexLocatorLength 4 2 0",
                                      "sendMidiMessage 92 12 7f",
                                      "sendMidiSysexFx [] 3 1",
                                      "sendMidiSysexFx [DELAY] 1 1",
                                      "sendMidiSysexFx [ECHO] 0 1",
                                      "sendMidiSysexFx [FLANGER] 2 1",
                                      "sendMidiSysexTotalTime 200 1",
                                      "sendMidiSysexElapsedTime 2.5 0",
                                      "sendMidiSysexPitch -1.5 0",
                                      "sendMidiSysexPeaks 3 0 1 2 255",
                                      "sendMidiSysexPeaks 0 1",
                                      "sendMidiMessage b0 07 64",
                                      "sendMidiMessage c1 05 00",
                                  }));
}

TEST_F (NolvaModuleTest, TheActiveLoopReachesTheDeviceAndIsSentAgainByResendAll)
{
    connectDevice();
    module->sendLocatorTime (1500.0f, nolva::Module::activeLoopIndex, 1, true);
    module->sendLocatorLength (4000.0f, nolva::Module::activeLoopIndex, 1);
    module->sendLocatorTime (2500.0f, nolva::Module::activeLoopIndex, 0, false);
    EXPECT_EQ (sentUntilMarker(), (std::vector<std::string> { "sendMidiSysexLocatorTime 1.5 -2 1",
                                                              "sendMidiSysexLocatorLength 4 -2 1",
                                                              "sendMidiSysexLocatorTime -666 -2 0" }));

    module->resendAll();
    const auto lines = sentUntilMarker();
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "sendMidiSysexLocatorTime 1.5 -2 1"), 1);
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "sendMidiSysexLocatorLength 4 -2 1"), 1);
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "sendMidiSysexLocatorTime -666 -2 0"), 1);
    // The first locator's length keeps its own slot.
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "sendMidiSysexLocatorLength 0 -1 1"), 1);
}

TEST_F (NolvaModuleTest, CallsOutsideTheStoreStoreAndSendNothing)
{
    connectDevice();
    module->sendTitle ("A", "B", "C", 3);
    module->sendTitle ("A", "B", "C", -1);
    module->sendBpm (100.0f, 2);
    module->sendPitch (3.0f, -1);
    module->sendTotalTime (1000.0f, 2);
    module->sendElapsedTime (1000.0f, 5);
    module->sendLocatorTime (1000.0f, 8, 0, true);
    module->sendLocatorTime (1000.0f, -1, 0, true);
    module->sendLocatorTime (1000.0f, 1, 2, true);
    module->sendLocatorLength (1000.0f, 9, 0);
    module->sendLocatorLength (1000.0f, 1, 2);
    module->sendPeaks (nullptr, 0, 2);
    module->sendPeaks (nullptr, 5, 0);
    module->sendFxParameters ({ { "DELAY", true } }, 2);
    module->sendFxState ({ { "MASTER", true } }, 0);   // kept, never sent
    EXPECT_TRUE (sentUntilMarker().empty());

    module->resendAll();
    const auto lines = sentUntilMarker();
    EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (const std::string& l) { return l.find ("100") != std::string::npos; }), 0);
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "sendMidiSysexTitle [] 0"), 1);
    EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (const std::string& l) { return l.rfind ("sendMidiSysexPeaks", 0) == 0; }), 0);
    EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (const std::string& l) { return l.rfind ("sendMidiSysexFx", 0) == 0; }), 0);
}

TEST_F (NolvaModuleTest, ResendAllRightAfterConnectingSendsTheInitialStoreInOrder)
{
    connectDevice();
    module->resendAll();
    std::vector<std::string> expected { "sendMidiMessage 92 12 00",
                                        "sendMidiSysexTitle [] 0", "sendMidiSysexTitle [] 1", "sendMidiSysexTitle [] 2",
                                        "sendMidiSysexBpm 0 0", "sendMidiSysexBpm 0 1",
                                        "sendMidiSysexTotalTime 0 0", "sendMidiSysexTotalTime 0 1",
                                        "sendMidiSysexPitch 1 0", "sendMidiSysexPitch 1 1",
                                        "sendMidiSysexElapsedTime 0 0", "sendMidiSysexElapsedTime 0 1" };
    for (int deck = 0; deck < 2; ++deck)
        for (int t = -2; t <= 7; ++t)
        {
            // Times and lengths reach the library as what they are, both numbered t.
            expected.push_back ("sendMidiSysexLocatorTime -666 " + std::to_string (t) + " " + std::to_string (deck));
            expected.push_back ("sendMidiSysexLocatorLength 0 " + std::to_string (t) + " " + std::to_string (deck));
        }
    EXPECT_EQ (sentUntilMarker(), expected);
}

TEST_F (NolvaModuleTest, ResendAllSendsTheStoredListsLocatorsAndPeaks)
{
    connectDevice();
    module->sendFxParameters ({ { "ECHO", true }, { "DELAY", true } }, 0);
    module->sendLocatorTime (2000.0f, 7, 1, true);
    module->sendLocatorLength (500.0f, 8, 1);
    module->sendPeaks (nullptr, 0, 1);
    const juce::uint8 peaks[] = { 9, 8 };
    module->sendPeaks (peaks, 2, 0);
    module->sendPeaks (peaks + 1, 1, 0);   // reuses the buffer
    sentUntilMarker();

    module->resendAll();
    const auto lines = sentUntilMarker();
    const std::vector<std::string> fx (lines.begin() + 1, lines.begin() + 4);
    EXPECT_EQ (fx, (std::vector<std::string> { "sendMidiSysexFx [] 2 0", "sendMidiSysexFx [DELAY] 2 0", "sendMidiSysexFx [ECHO] 1 0" }));
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "sendMidiSysexLocatorTime 2 7 1"), 1);
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "sendMidiSysexLocatorLength 0.5 7 1"), 1);
    ASSERT_GE (lines.size(), 2u);
    EXPECT_EQ (std::vector<std::string> (lines.end() - 2, lines.end()),
               (std::vector<std::string> { "sendMidiSysexPeaks 1 0 8", "sendMidiSysexPeaks 0 1" }));
}

TEST_F (NolvaModuleTest, ARefusedDeviceStopsTheSending)
{
    connectDevice();
    substitute.play (2);
    listener.allow = false;
    EXPECT_EQ (substitute.connect(), 0);
    substitute.clearLog();
    module->sendBpm (120.0f, 0);
    module->resendAll();
    ASSERT_TRUE (runPendingMessages());

    // A device accepted afterwards gets the values again. Its marker goes
    // through the sender after anything queued while the device was refused,
    // so the lines before it show all that was sent meanwhile.
    listener.allow = true;
    EXPECT_EQ (substitute.connect(), 1);
    for (const auto& line : sentUntilMarker())
        EXPECT_EQ (line.rfind ("sendMidi", 0), std::string::npos) << line;
    module->resendAll();
    const auto lines = sentUntilMarker();
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "sendMidiSysexBpm 120 0"), 1);
}

TEST_F (NolvaModuleTest, SendersFromTheMessageThreadWhileTheDeviceComesAndGoes)
{
    connectDevice();
    for (int round = 0; round < 20; ++round)
    {
        for (int i = 0; i < 20; ++i)
            module->sendElapsedTime ((float) i, i % 2);
        substitute.play (2);
        EXPECT_EQ (substitute.connect(), 1);
    }
    EXPECT_FALSE (sentUntilMarker().empty());
    juce::String error;
    module->setEnabled (false, error);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! module->isEnabled(); }));
}
} // namespace
