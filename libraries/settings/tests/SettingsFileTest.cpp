#include "TestProviders.h"
#include "TestSupport.h"
#include "PropertiesFileSupport.h"

#include <settings/settings_AudioSettings.h>
#include <settings/settings_ControllerMappingPropertyValue.h>
#include <settings/settings_RecentlyOpenedSessionsSettings.h>
#include <settings/settings_SettingsFile.h>
#include <settings/settings_StringArrayPropertyValue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

using namespace settings;
using settings::test::entry;
using settings::test::ListProvider;

namespace
{
enum Ids : int32_t
{
    FlagId = 1,
    CountId = 2,
    GainId = 3,
    NameId = 4,
    MappingId = 5,
    FoldersId = 6,
    TransientId = 7,
    RemoteId = 8
};

ListProvider allKinds()
{
    return ListProvider ({
        entry (FlagId, "Flag", PropertyValue (false), "General"),
        entry (CountId, "Count", PropertyValue ((int32_t) 3), "General"),
        entry (GainId, "Gain", PropertyValue (0.5), "General"),
        entry (NameId, "Name", PropertyValue ("default name"), "General"),
        entry (MappingId, "Mapping", PropertyValue (ControllerMappingPropertyValue()), "General"),
        entry (FoldersId, "Folders", PropertyValue (StringArrayPropertyValue()), "General"),
        entry (TransientId, "Scratch", PropertyValue ((int32_t) 1), "General", "", false, false),
        entry (RemoteId, "RemotePort", PropertyValue ((int32_t) 9000), "External Control"),
    });
}

void loadAll (SettingsFile& file)
{
    file.loadStage (false, false);
    file.loadStage (true, true);
}

juce::String storedText (const juce::File& f, const juce::String& key)
{
    return tandro::test::readPropertiesFileValue (f, key);
}

void writeFile (const juce::File& f, std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    ASSERT_TRUE (tandro::test::writePropertiesFile (f, pairs));
}

TEST (SettingsFile, EveryKindSurvivesAWriteAndARead)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("Quorvel/Tandro DJ Kv/Tandro DJ Kv.settings");
    CmdLineOptions none;
    {
        SettingsFile file (none, path);
        EXPECT_FALSE (file.fileExisted());
        auto provider = allKinds();
        file.addProvider (provider);
        loadAll (file);

        file.setValue (FlagId, PropertyValue (true));
        file.setValue (CountId, PropertyValue ((int32_t) -12));
        file.setValue (GainId, PropertyValue (0.125));
        file.setValue (NameId, PropertyValue (juce::String::fromUTF8 ("Caf\xc3\xa9 \"Night\" <b>")));
        file.setValue (MappingId, PropertyValue (ControllerMappingPropertyValue ("A", "B", 12, true, true)));
        file.setValue (FoldersId, PropertyValue (StringArrayPropertyValue (juce::StringArray ("/music", "/my music"))));
        EXPECT_TRUE (file.save().wasOk());
        EXPECT_TRUE (file.fileExisted());
    }

    EXPECT_EQ (storedText (path, "Flag"), "1");
    EXPECT_EQ (storedText (path, "Count"), "-12");
    EXPECT_EQ (storedText (path, "Gain"), "0.125");
    EXPECT_EQ (storedText (path, "Mapping"), "in:A out:B useIn:1 useOut:1 controllerId:12");
    EXPECT_EQ (storedText (path, "Folders"), "/music \"/my music\"");
    EXPECT_EQ (storedText (path, "Scratch"), "<absent>");
    EXPECT_EQ (storedText (path, "RemotePort"), "<absent>");

    SettingsFile again (none, path);
    EXPECT_TRUE (again.fileExisted());
    auto provider = allKinds();
    again.addProvider (provider);
    loadAll (again);
    EXPECT_TRUE (again.getValue (FlagId).getBool());
    EXPECT_EQ (again.getValue (CountId).getInt(), -12);
    EXPECT_EQ (again.getValue (GainId).getDouble(), 0.125);
    EXPECT_EQ (again.getValue (NameId).getString(), juce::String::fromUTF8 ("Caf\xc3\xa9 \"Night\" <b>"));
    EXPECT_EQ (again.getValue (MappingId).toString(), "in:A out:B useIn:1 useOut:1 controllerId:12");
    EXPECT_EQ (again.getValue (FoldersId).getCustomAs<StringArrayPropertyValue>()->strings,
               juce::StringArray ("/music", "/my music"));

    // Nothing is left behind by the temporary file of the save.
    EXPECT_EQ (path.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (SettingsFile, UnknownMissingAndNonNumericEntries)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("s.settings");
    writeFile (path, { { "Unknown", "keep me" }, { "Count", "abc" }, { "Gain", "loud" }, { "Flag", "yes" },
                       { "Scratch", "77" }, { "RemotePort", "1234" } });

    CmdLineOptions none;
    SettingsFile file (none, path);
    auto provider = allKinds();
    file.addProvider (provider);
    loadAll (file);

    // Values of the wrong type fall back to their defaults.
    EXPECT_EQ (file.getValue (CountId).getInt(), 3);
    EXPECT_EQ (file.getValue (GainId).getDouble(), 0.5);
    EXPECT_FALSE (file.getValue (FlagId).getBool());
    EXPECT_EQ (file.getValue (NameId).getString(), "default name");   // missing: the default
    EXPECT_EQ (file.getValue (TransientId).getInt(), 1);              // transient: never read
    EXPECT_EQ (file.getValue (RemoteId).getInt(), 1234);            // read even while disabled

    file.setValue (RemoteId, PropertyValue ((int32_t) 5678));
    file.setValue (TransientId, PropertyValue ((int32_t) 2));
    ASSERT_TRUE (file.save().wasOk());

    EXPECT_EQ (storedText (path, "Unknown"), "keep me");
    EXPECT_EQ (storedText (path, "Scratch"), "77");      // transient: its entry stays
    EXPECT_EQ (storedText (path, "RemotePort"), "1234"); // page disabled: not written
    EXPECT_EQ (storedText (path, "Count"), "3");

    file.enableExternalControlPage();
    ASSERT_TRUE (file.save().wasOk());
    EXPECT_EQ (storedText (path, "RemotePort"), "5678");
}

TEST (SettingsFile, StagesBlockSavingUntilEverythingIsLoaded)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("s.settings");
    CmdLineOptions none;
    SettingsFile file (none, path);
    auto provider = allKinds();
    file.addProvider (provider);

    file.loadStage (false, false);
    EXPECT_TRUE (file.isSaveBlocked());
    EXPECT_FALSE (file.isLoaded());
    file.setValue (CountId, PropertyValue ((int32_t) 8));
    EXPECT_FALSE (file.isSaveTimerRunning());
    EXPECT_TRUE (file.save().failed());
    EXPECT_FALSE (path.exists());

    file.loadStage (true, true);
    EXPECT_FALSE (file.isSaveBlocked());
    EXPECT_TRUE (file.isLoaded());

    file.setValue (CountId, PropertyValue ((int32_t) 9));
    EXPECT_TRUE (file.isSaveTimerRunning());
    EXPECT_EQ (file.getPropertiesFile().getValue ("Count"), "");

    // A burst is gathered into one copy and one write of the file.
    file.setValue (CountId, PropertyValue ((int32_t) 10));
    file.setValue (CountId, PropertyValue ((int32_t) 11));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! file.isSaveTimerRunning(); }, 5000));
    EXPECT_EQ (file.getPropertiesFile().getValue ("Count"), "11");
    file.waitUntilWritten();
    EXPECT_EQ (storedText (path, "Count"), "11");
    EXPECT_EQ (file.getNumFileWrites(), 1);

    // An equal value starts no countdown.
    file.setValue (CountId, PropertyValue ((int32_t) 11));
    EXPECT_FALSE (file.isSaveTimerRunning());
}

struct HandTimedFile : SettingsFile
{
    using SettingsFile::SettingsFile;
    void countdownEnds() { timerCallback(); }
};

TEST (SettingsFile, ARunningCountdownWaitsWhileSavingIsBlocked)
{
    tandro::test::TempFolder folder;
    CmdLineOptions none;
    HandTimedFile file (none, folder.getChildFile ("s.settings"));
    auto provider = allKinds();
    file.addProvider (provider);

    // A change before the stages starts the countdown; the first stage blocks it.
    file.setValue (CountId, PropertyValue ((int32_t) 21));
    ASSERT_TRUE (file.isSaveTimerRunning());
    file.loadStage (false, false);
    file.setValue (CountId, PropertyValue ((int32_t) 22));

    file.countdownEnds();
    EXPECT_TRUE (file.isSaveTimerRunning());
    EXPECT_FALSE (file.getPropertiesFile().containsKey ("Count"));

    file.loadStage (true, true);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! file.isSaveTimerRunning(); }, 3000));
    EXPECT_EQ (file.getPropertiesFile().getValue ("Count"), "22");
}

TEST (SettingsFile, WritesQueuedAtShutDownAreSaved)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("s.settings");
    CmdLineOptions none;
    SettingsFile file (none, path);
    auto provider = allKinds();
    file.addProvider (provider);
    loadAll (file);

    std::thread worker ([&] { file.setValue (NameId, PropertyValue ("late")); });
    worker.join();
    EXPECT_EQ (file.getNumPendingWrites(), 1);

    ASSERT_TRUE (file.save().wasOk());
    EXPECT_EQ (storedText (path, "Name"), "late");
}

TEST (SettingsFile, AFileThatCannotBeWrittenIsReported)
{
    tandro::test::TempFolder folder;
    CmdLineOptions none;

    // The settings path is a folder.
    const auto asFolder = folder.getChildFile ("folder.settings");
    ASSERT_TRUE (asFolder.createDirectory());
    {
        SettingsFile file (none, asFolder);
        loadAll (file);
        const auto result = file.save();
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains ("could not be written"));
    }

    // The folder of the settings is a file.
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    {
        SettingsFile file (none, blocker.getChildFile ("s.settings"));
        loadAll (file);
        EXPECT_TRUE (file.save().failed());
    }
    EXPECT_EQ (blocker.loadFileAsString(), "not a folder");
}

TEST (SettingsFile, OverridesReplaceOnlyStoredKeys)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("s.settings");
    writeFile (path, { { "Count", "1" } });

    CmdLineOptions overrides;
    overrides.setValue ("Count", "2");
    overrides.setValue ("Name", "forced");
    SettingsFile file (overrides, path);
    EXPECT_EQ (file.getPropertiesFile().getValue ("Count"), "2");
    EXPECT_FALSE (file.getPropertiesFile().containsKey ("Name"));
}

TEST (SettingsFile, UpgraderResultAndSaveBeforeLoading)
{
    struct Upgrader : SettingsUpgrader
    {
        bool upgrade (juce::PropertiesFile& p) override
        {
            if (! p.containsKey ("OldName"))
                return false;
            p.setValue ("Name", p.getValue ("OldName"));
            p.removeValue ("OldName");
            return true;
        }
    };

    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("s.settings");
    writeFile (path, { { "OldName", "renamed" } });

    CmdLineOptions none;
    SettingsFile file (none, path);
    EXPECT_FALSE (file.applyUpgrader (nullptr));
    SettingsUpgrader base;
    EXPECT_FALSE (file.applyUpgrader (&base));
    Upgrader upgrader;
    ASSERT_TRUE (file.applyUpgrader (&upgrader));
    ASSERT_TRUE (file.fileExisted());
    ASSERT_TRUE (file.save().wasOk());
    EXPECT_EQ (storedText (path, "Name"), "renamed");
    EXPECT_EQ (storedText (path, "OldName"), "<absent>");
}

TEST (SettingsFile, DefaultLocationFollowsXdg)
{
    const char* old = std::getenv ("XDG_CONFIG_HOME");
    const std::string kept = old != nullptr ? old : "";

    setenv ("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ (SettingsFile::getDefaultFile ("Tandro DJ Kv", "Quorvel/Tandro DJ Kv", "settings").getFullPathName(),
               "/tmp/xdg-test/Quorvel/Tandro DJ Kv/Tandro DJ Kv.settings");
    EXPECT_EQ (SettingsFile::getDefaultFile ("App", "", "settings").getFullPathName(), "/tmp/xdg-test/App/App.settings");

    unsetenv ("XDG_CONFIG_HOME");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (SettingsFile::getDefaultFile ("Tandro DJ Kv", "Quorvel/Tandro DJ Kv", "settings"),
               home.getChildFile (".config/Quorvel/Tandro DJ Kv/Tandro DJ Kv.settings"));

    if (old != nullptr)
        setenv ("XDG_CONFIG_HOME", kept.c_str(), 1);
}

//==============================================================================
struct CountingFile : SettingsFile
{
    using SettingsFile::SettingsFile;
    void onSettingChanged() override
    {
        ++changes;
        SettingsFile::onSettingChanged();
    }
    int changes = 0;
};

TEST (RecentCollections, MostRecentFirstAtMostEight)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("s.settings");
    CmdLineOptions none;
    {
        CountingFile file (none, path);
        file.createRecentSessionsSettings();
        loadAll (file);
        auto& recent = *file.getRecentSessions();

        for (int i = 1; i <= 9; ++i)
            recent.add (folder.getChildFile ("c" + juce::String (i) + ".db"));
        EXPECT_EQ (file.changes, 9);
        ASSERT_EQ (recent.getNumItems(), 8);
        EXPECT_EQ (recent.getItem (0).getFileName(), "c9.db");
        EXPECT_EQ (recent.getItem (7).getFileName(), "c2.db");

        recent.add (folder.getChildFile ("c5.db"));
        EXPECT_EQ (recent.getNumItems(), 8);
        EXPECT_EQ (recent.getItem (0).getFileName(), "c5.db");
        EXPECT_EQ (recent.getItem (1).getFileName(), "c9.db");

        recent.remove (folder.getChildFile ("c9.db"));
        EXPECT_EQ (recent.getNumItems(), 7);
        EXPECT_EQ (recent.getItem (1).getFileName(), "c8.db");
        ASSERT_TRUE (file.save().wasOk());
    }

    const auto stored = juce::StringArray::fromLines (storedText (path, "recentCollections"));
    ASSERT_EQ (stored.size(), 7);
    EXPECT_TRUE (stored[0].endsWith ("c5.db"));

    CountingFile again (none, path);
    again.createRecentSessionsSettings();
    loadAll (again);
    EXPECT_EQ (again.changes, 0);
    ASSERT_EQ (again.getRecentSessions()->getNumItems(), 7);
    EXPECT_EQ (again.getRecentSessions()->getItem (0).getFileName(), "c5.db");
}

//==============================================================================
class FakeDevice : public juce::AudioIODevice
{
public:
    explicit FakeDevice (const juce::String& nameToUse) : AudioIODevice (nameToUse, "Fake") {}
    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double rate, int size) override
    {
        opened = true;
        activeOutputs = outputs;
        sampleRate = rate > 0 ? rate : 44100.0;
        bufferSize = size > 0 ? size : 512;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* cb) override
    {
        callback = cb;
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
        playing = true;
    }
    void stop() override
    {
        if (callback != nullptr)
            callback->audioDeviceStopped();
        callback = nullptr;
        playing = false;
    }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    bool opened = false, playing = false;
    juce::BigInteger activeOutputs;
    double sampleRate = 44100.0;
    int bufferSize = 512;
    juce::AudioIODeviceCallback* callback = nullptr;
};

class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    FakeDeviceType() : AudioIODeviceType ("Fake") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool inputs) const override
    {
        return inputs ? juce::StringArray() : juce::StringArray ("Fake Out", "Second Out");
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool inputs) const override
    {
        return inputs || d == nullptr ? -1 : getDeviceNames (false).indexOf (d->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String&) override
    {
        return getDeviceNames (false).contains (out) ? new FakeDevice (out) : nullptr;
    }
};

juce::String stateFor (const char* deviceName)
{
    return juce::String ("<DEVICESETUP deviceType=\"Fake\" audioOutputDeviceName=\"") + deviceName
           + "\" audioInputDeviceName=\"\" audioDeviceRate=\"48000.0\" audioDeviceBufferSize=\"256\"/>";
}

TEST (AudioSettings, RestoresTheStoredDeviceWithoutMarkingAChange)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("s.settings");
    writeFile (path, { { "audioDeviceManager", stateFor ("Second Out").toRawUTF8() } });

    juce::AudioDeviceManager devices;
    devices.addAudioDeviceType (std::make_unique<FakeDeviceType>());

    CmdLineOptions none;
    CountingFile file (none, path);
    file.setAudioSettings (new AudioSettings (devices, file, 0, 2));
    file.loadStage (false, false);
    const auto result = file.loadStage (true, true);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (devices.getCurrentAudioDevice()->getName(), "Second Out");
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (file.changes, 0);

    // A change made by the user afterwards is a settings change.
    auto setup = devices.getAudioDeviceSetup();
    setup.outputDeviceName = "Fake Out";
    EXPECT_TRUE (devices.setAudioDeviceSetup (setup, true).isEmpty());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return file.changes > 0; }, 2000));

    ASSERT_TRUE (file.save().wasOk());
    EXPECT_TRUE (file.getPropertiesFile().getValue ("audioDeviceManager").contains ("Fake Out"));
    file.setAudioSettings (nullptr);
}

TEST (AudioSettings, ReleasedBeforeTheDevicesGoTheirLastStateStaysWithTheSettings)
{
    tandro::test::TempFolder folder;
    CmdLineOptions none;
    {
        CountingFile file (none, folder.getChildFile ("s.settings"));
        {
            // The device manager goes before the settings, as the engine does.
            juce::AudioDeviceManager devices;
            devices.addAudioDeviceType (std::make_unique<FakeDeviceType>());
            file.setAudioSettings (new AudioSettings (devices, file, 0, 2));
            file.loadStage (false, false);
            ASSERT_TRUE (file.loadStage (true, true).wasOk());
            auto setup = devices.getAudioDeviceSetup();
            setup.outputDeviceName = "Second Out";
            ASSERT_TRUE (devices.setAudioDeviceSetup (setup, true).isEmpty());
            // Changed just now: not yet copied by the save countdown.
            file.releaseAudioSettings();
            EXPECT_EQ (file.createAudioPage(), nullptr);
        }
        // The settings written after the devices went keep their state.
        ASSERT_TRUE (file.save().wasOk());
        EXPECT_TRUE (file.getPropertiesFile().getValue ("audioDeviceManager").contains ("Second Out"));
    }
}

TEST (AudioSettings, AFailedRestoreIsReportedAndFallsBackToTheDefault)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("s.settings");
    writeFile (path, { { "audioDeviceManager", stateFor ("Unplugged Out").toRawUTF8() } });

    juce::AudioDeviceManager devices;
    devices.addAudioDeviceType (std::make_unique<FakeDeviceType>());

    CmdLineOptions none;
    CountingFile file (none, path);
    file.setAudioSettings (new AudioSettings (devices, file, 0, 2));
    file.loadStage (false, false);
    const auto result = file.loadStage (true, true);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("could not be restored"));
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (devices.getCurrentAudioDevice()->getName(), "Fake Out");
    EXPECT_EQ (file.changes, 0);
    file.setAudioSettings (nullptr);
}

TEST (AudioSettings, NoStoredStateChangesNothing)
{
    juce::AudioDeviceManager devices;
    devices.addAudioDeviceType (std::make_unique<FakeDeviceType>());
    SettingsManager manager;
    AudioSettings audio (devices, manager, 0, 2);
    juce::PropertySet empty;
    EXPECT_TRUE (audio.loadFrom (empty).wasOk());
    EXPECT_EQ (devices.getCurrentAudioDevice(), nullptr);

    juce::PropertySet set;
    audio.saveTo (set);
    EXPECT_FALSE (set.containsKey ("audioDeviceManager"));
    set.setValue ("audioDeviceManager", "<x/>");
    audio.removeFrom (set);
    EXPECT_FALSE (set.containsKey ("audioDeviceManager"));
}
} // namespace

TEST (SettingsFile, AnUnreadableFileIsKeptBesideItAndTheDefaultsAreUsed)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "truncated before any whole value", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE na" },
        { "binary", std::string ("PROP\0\0\0\x01\x89PNG\r\n\x1a\n\0\xff", 16) },
        { "not XML", "Count=7\nGain=0.25\n" },
        { "no root element", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" },
        { "empty", "" },
        { "another root", "<plugins><VALUE name=\"Count\" val=\"7\"/></plugins>" },
        { "ends inside a UTF-8 sequence", std::string ("<VALUE name=\"s.settings") + '\xE1' },
        { "unfinished character reference", "<PROPERTIES><VALUE name=\"Name\" val=\"&#x41" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tandro::test::TempFolder folder;
        const auto path = folder.getChildFile ("Tandro DJ Kv.settings");
        ASSERT_TRUE (path.create());
        ASSERT_TRUE (c.bytes.empty() || path.replaceWithData (c.bytes.data(), c.bytes.size()));

        tandro::test::ScopedLogCapture log;
        CmdLineOptions none;
        SettingsFile file (none, path);
        auto provider = allKinds();
        file.addProvider (provider);
        loadAll (file);

        // Kept byte for byte under "<name>.bad-YYYYMMDD-HHMMSS", and said so.
        const auto backup = file.getUnreadableFileBackup();
        ASSERT_TRUE (backup.existsAsFile());
        EXPECT_TRUE (backup.getFileName().startsWith ("Tandro DJ Kv.settings.bad-")) << backup.getFileName();
        EXPECT_EQ (backup.getFileName().length(), juce::String ("Tandro DJ Kv.settings.bad-20261216-001500").length());
        juce::MemoryBlock kept;
        ASSERT_TRUE (backup.loadFileAsData (kept));
        EXPECT_EQ (std::string (static_cast<const char*> (kept.getData()), kept.getSize()), c.bytes);
        EXPECT_FALSE (path.exists());
        EXPECT_TRUE (log.contains ("is unreadable")) << log.getLines().joinIntoString ("\n");
        EXPECT_TRUE (log.contains (backup.getFullPathName()));

        EXPECT_EQ (file.getValue (CountId).getInt(), 3);
        EXPECT_EQ (file.getValue (NameId).getString(), "default name");

        // The next save writes a good file and leaves the backup alone.
        file.setValue (CountId, PropertyValue ((int32_t) 9));
        ASSERT_TRUE (file.save().wasOk());
        EXPECT_EQ (storedText (path, "Count"), "9");
        EXPECT_TRUE (backup.existsAsFile());
    }
}

TEST (SettingsFile, AFileThatDoesNotReadWholeKeepsEveryValueThatReadsOnItsOwn)
{
    std::string deep = "<VALUE name=\"Mapping\">";
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    for (int i = 0; i < 5000; ++i)
        deep += "</a>";
    deep += "</VALUE>";
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* dropped;
    };
    const Case cases[] = {
        { "cut short", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"Count\" val=\"7\"/>\n  <VALUE name=\"Name\" val=\"my na", "Name" },
        { "nested too deep", "<PROPERTIES>\n  <VALUE name=\"Count\" val=\"7\"/>\n  " + deep + "\n</PROPERTIES>\n", "Mapping" },
        { "broken markup in one value", "<PROPERTIES><VALUE name=\"Mapping\"><b></c></VALUE><VALUE name=\"Count\" val=\"7\"/></PROPERTIES>", "Mapping" },
        // Bytes that are not UTF-8: a character cut short inside one value's
        // text and at the very end (the framework's string functions would
        // walk past the end of such a text).
        { "a character cut short inside a value", "<PROPERTIES>\n  <VALUE name=\"Name\" val=\"x\xf0\x9f\"/>\n  <VALUE name=\"Count\" val=\"7\"/>\n  <VALUE name=\"Cut", "Name" },
        { "a character cut short at the end", "<PROPERTIES>\n  <VALUE name=\"Count\" val=\"7\"/>\n  <VALUE name=\"Name\" val=\"\xe2\x82", "Name" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tandro::test::TempFolder folder;
        const auto path = folder.getChildFile ("s.settings");
        ASSERT_TRUE (path.replaceWithData (c.bytes.data(), c.bytes.size()));

        tandro::test::ScopedLogCapture log;
        CmdLineOptions none;
        SettingsFile file (none, path);
        auto provider = allKinds();
        file.addProvider (provider);
        loadAll (file);

        EXPECT_EQ (file.getValue (CountId).getInt(), 7);
        EXPECT_EQ (file.getValue (NameId).getString(), "default name");
        EXPECT_TRUE (log.contains (juce::String ("The setting \"") + c.dropped + "\" in the settings file cannot be read"))
            << log.getLines().joinIntoString ("\n");
        EXPECT_TRUE (log.contains ("the 1 stored values that could be read are used")) << log.getLines().joinIntoString ("\n");

        // The whole file is kept byte for byte; the next save writes what was read.
        const auto backup = file.getUnreadableFileBackup();
        ASSERT_TRUE (backup.existsAsFile());
        juce::MemoryBlock kept;
        ASSERT_TRUE (backup.loadFileAsData (kept));
        EXPECT_EQ (std::string (static_cast<const char*> (kept.getData()), kept.getSize()), c.bytes);
        ASSERT_TRUE (file.save().wasOk());
        EXPECT_EQ (storedText (path, "Count"), "7");
    }
}

// One damaged byte does not change how the other entries read: a name in
// UTF-8 beside it stays that name.
TEST (SettingsFile, AValueInUtf8BesideBytesThatAreNotStaysAsItWas)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("s.settings");
    const std::string bytes = "<PROPERTIES>\n  <VALUE name=\"Name\" val=\"M\xc3\xbcsik\"/>\n  <VALUE name=\"Count\" val=\"7\xff\"/>\n  <VALUE name=\"Cu";
    ASSERT_TRUE (path.replaceWithData (bytes.data(), bytes.size()));
    tandro::test::ScopedLogCapture log;
    CmdLineOptions none;
    SettingsFile file (none, path);
    auto provider = allKinds();
    file.addProvider (provider);
    loadAll (file);
    EXPECT_EQ (file.getValue (NameId).getString(), juce::String (juce::CharPointer_UTF8 ("M\xc3\xbcsik")));
    EXPECT_TRUE (log.contains ("The setting \"Count\" in the settings file cannot be read")) << log.getLines().joinIntoString ("\n");
    EXPECT_TRUE (log.contains ("The setting \"Cu\" in the settings file cannot be read")) << log.getLines().joinIntoString ("\n");
}

TEST (SettingsFile, TextAroundAProcessingInstructionIsReadWithoutHanging)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("s.settings");
    ASSERT_TRUE (path.replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES>x<?p?>y<VALUE name=\"Count\" val=\"5\"/></PROPERTIES>\n"));

    CmdLineOptions none;
    auto opening = std::async (std::launch::async, [&] { return std::make_unique<SettingsFile> (none, path); });
    ASSERT_EQ (opening.wait_for (std::chrono::seconds (20)), std::future_status::ready) << "reading the file hangs";
    auto file = opening.get();
    auto provider = allKinds();
    file->addProvider (provider);
    loadAll (*file);
    EXPECT_EQ (file->getValue (CountId).getInt(), 5);
    EXPECT_FALSE (file->getUnreadableFileBackup().exists());
    EXPECT_TRUE (path.existsAsFile());
    EXPECT_EQ (path.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (SettingsFile, StrayTextBeforeLongAttributedElementsInAStoredValueIsKeptAndSavedBack)
{
    const auto longText = std::string (65, 'x');
    const std::string documents[] = {
        "<PROPERTIES><VALUE name=\"a\"><b>x<c one=\"" + longText + "\" t=\"\"/></b></VALUE>"
        "<VALUE name=\"Count\" val=\"7\"/></PROPERTIES>",
        "<PROPERTIES><VALUE name=\"a\"><ColumnsView class=\"TableHeaderColumn\">!<c id=\"artist\" label=\"Artist\" "
        "headerSize=\"120\" headerLabel=\"Artist\" headerVisible=\"1\"><d>y<e k=\"" + longText + "\"/></d></c></ColumnsView>"
        "</VALUE><VALUE name=\"Count\" val=\"7\"/></PROPERTIES>",
    };
    for (const auto& bytes : documents)
    {
        tandro::test::TempFolder folder;
        const auto path = folder.getChildFile ("s.settings");
        ASSERT_TRUE (path.replaceWithData (bytes.data(), bytes.size()));

        CmdLineOptions none;
        SettingsFile file (none, path);
        auto provider = allKinds();
        file.addProvider (provider);
        loadAll (file);
        EXPECT_EQ (file.getValue (CountId).getInt(), 7);
        EXPECT_FALSE (file.getUnreadableFileBackup().exists());

        // Kept as it was read: the stray text and every attribute.
        const auto stored = file.getPropertiesFile().getValue ("a");
        EXPECT_FALSE (stored.containsAnyOf ("\r\n")) << stored;
        EXPECT_TRUE (stored.contains (longText)) << stored;
        const auto value = stored.substring (0, 2) == "<b" ? juce::String ("x<c") : juce::String ("!<c");
        EXPECT_TRUE (stored.contains (value)) << stored;

        file.setValue (CountId, PropertyValue ((int32_t) 9));
        ASSERT_TRUE (file.save().wasOk());
        SettingsFile again (none, path);
        EXPECT_EQ (again.getPropertiesFile().getValue ("a"), stored);
        EXPECT_EQ (again.getPropertiesFile().getValue ("Count"), "9");
    }
}

TEST (SettingsFile, AFileLeftAsideByAnInterruptedStartIsReadBack)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("s.settings");
    writeFile (path.getSiblingFile ("s.settings.reading"), { { "Count", "8" } });

    CmdLineOptions none;
    SettingsFile file (none, path);
    auto provider = allKinds();
    file.addProvider (provider);
    loadAll (file);
    EXPECT_EQ (file.getValue (CountId).getInt(), 8);
    EXPECT_TRUE (path.existsAsFile());
    EXPECT_FALSE (path.getSiblingFile ("s.settings.reading").exists());
}

TEST (SettingsFile, ValuesOfTheWrongTypeOrOutOfRangeFallBackToTheirDefaultsWithALogLine)
{
    struct Case
    {
        const char* key;
        const char* stored;
        bool refused;
    };
    const Case cases[] = {
        { "Flag", "2147483648", true }, { "Flag", "2", true },           { "Flag", "yes", true },
        { "Flag", "1", false },         { "Flag", "true", false },       { "Count", "99999999999", true },
        { "Count", "2147483648", true }, { "Count", "1.5", true },       { "Count", "", true },
        { "Count", "-2147483648", false }, { "Count", "2147483647", false }, { "Gain", "1e3192233720", true },
        { "Gain", "1e999", true },      { "Gain", "0,5", true },         { "Gain", "inf", false },
        { "Gain", "5e+09", false },     { "Gain", "1e-07", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " = \"" + c.stored + "\"");
        tandro::test::TempFolder folder;
        const auto path = folder.getChildFile ("s.settings");
        writeFile (path, { { c.key, c.stored } });

        tandro::test::ScopedLogCapture log;
        CmdLineOptions none;
        SettingsFile file (none, path);
        auto provider = allKinds();
        file.addProvider (provider);
        loadAll (file);

        const auto logged = log.contains ("The setting \"" + juce::String (c.key) + "\" holds");
        EXPECT_EQ (logged, c.refused) << log.getLines().joinIntoString ("\n");
        const juce::String key (c.key);
        const auto& value = file.getValue (key == "Flag" ? FlagId : key == "Count" ? CountId : GainId);
        if (c.refused)
        {
            EXPECT_EQ (value.toString(), key == "Flag" ? "0" : key == "Count" ? "3" : "0.5");
        }
        else
        {
            PropertyValue expected = key == "Flag"    ? PropertyValue (juce::String (c.stored) != "0")
                                     : key == "Count" ? PropertyValue ((int32_t) std::stoll (c.stored))
                                                      : PropertyValue (std::strtod (c.stored, nullptr));
            EXPECT_EQ (value.toString(), expected.toString());
        }
        EXPECT_FALSE (file.getUnreadableFileBackup().exists());
    }
}

// A file that holds no registered settings (a sound card's own) is read by
// the same reader and written by its properties alone, with its own options.
TEST (SettingsFile, TheFileOptionsCompareKeysIgnoringCaseAndWriteByThemselvesAfterTheirDelay)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("Card.settings");
    writeFile (path, { { "volL2", "0.5" }, { "Unknown", "kept" } });

    SettingsFile::FileOptions options;
    options.ignoreCaseOfKeyNames = true;
    options.millisecondsBeforeSaving = 50;
    {
        SettingsFile file (path, options);
        auto& properties = file.getPropertiesFile();
        EXPECT_EQ (properties.getValue ("VOLL2"), "0.5");
        EXPECT_TRUE (properties.containsKey ("unknown"));

        properties.setValue ("VolL2", 0.25);
        properties.setValue ("mute3", true);
        EXPECT_EQ (storedText (path, "volL2"), "0.5");
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return storedText (path, "mute3") == "1"; }));
        // The key keeps the spelling it was stored with.
        EXPECT_EQ (storedText (path, "volL2"), "0.25");
        EXPECT_EQ (storedText (path, "Unknown"), "kept");
        EXPECT_FALSE (properties.needsToBeSaved());
        EXPECT_TRUE (file.saveIfNeeded());
    }

    // The program's own options: keys as spelt, and nothing written before save.
    CmdLineOptions none;
    SettingsFile file (none, path);
    auto& properties = file.getPropertiesFile();
    EXPECT_FALSE (properties.containsKey ("VOLL2"));
    EXPECT_EQ (properties.getValue ("volL2"), "0.25");
    properties.setValue ("volL2", 0.75);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (storedText (path, "volL2"), "0.25");
    EXPECT_TRUE (file.saveIfNeeded());
    EXPECT_EQ (storedText (path, "volL2"), "0.75");
    EXPECT_EQ (path.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (SettingsFile, ADamagedFileOfTheOptionsKeepsWhatReadsAndIsWrittenWholeAgain)
{
    const struct { const char* name; std::string bytes; const char* count; } cases[] = {
        { "cut short", "<PROPERTIES>\n  <VALUE name=\"count\" val=\"7\"/>\n  <VALUE name=\"Name\" val=\"my na", "7" },
        { "not UTF-8", "<PROPERTIES><VALUE name=\"Name\" val=\"\xff\xfe\xc3\"/><VALUE name=\"Count\" val=\"7\"/></PROPERTIES>", "7" },
        { "not XML", "\x89PNG\r\n\x1a\n Count=7", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tandro::test::TempFolder folder;
        const auto path = folder.getChildFile ("Card.settings");
        ASSERT_TRUE (path.replaceWithData (c.bytes.data(), c.bytes.size()));
        tandro::test::ScopedLogCapture log;
        SettingsFile::FileOptions options;
        options.ignoreCaseOfKeyNames = true;
        options.millisecondsBeforeSaving = 2000;
        {
            SettingsFile file (path, options);
            EXPECT_TRUE (log.contains ("The settings file " + path.getFullPathName() + " is unreadable"))
                << log.getLines().joinIntoString ("\n");
            EXPECT_TRUE (file.getUnreadableFileBackup().existsAsFile());
            EXPECT_EQ (file.getPropertiesFile().getValue ("COUNT"), c.count);
            EXPECT_FALSE (file.getPropertiesFile().containsKey ("Name"));
            file.getPropertiesFile().setValue ("Name", "new");
        }
        // Written at the end even before its delay, and readable again.
        EXPECT_EQ (storedText (path, "Name"), "new");
        SettingsFile again (path, options);
        EXPECT_FALSE (again.getUnreadableFileBackup().exists());
        EXPECT_EQ (again.getPropertiesFile().getValue ("count"), c.count);
    }
}
