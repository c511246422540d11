#pragma once

// Shared by the program tests: an audio interface that opens nothing and
// counts what it is asked, the settings the start-up steps read, a private
// home folder, the child-process runner for tests that end the process-wide
// objects for good, and a program whose main window's editor is built.

#include <druvo/device/druvo_AudioIO.h>
#include <program/program_ProgramSettings.h>
#include <quorvel/quorvel_ProgramEditor.h>
#include <druvo/druvo_Engine.h>
#include <quorvel/quorvel_SettingIds.h>
#include <quorvel/quorvel_TandroDjKvProgram.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <settings/settings_SettingsManager.h>
#include <settings/settings_Setting.h>
#include <skarn/skarn_FullScreenState.h>

#include "TestSupport.h"
// The benchmarks' deviceless audio interface.
#include "quorvel_DevicelessProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace quorvel::test
{
class FakeAudioIO final : public druvo::AudioIO
{
public:
    FakeAudioIO()
        : manager ({}, [] (juce::OwnedArray<juce::AudioIODeviceType>&) {})
    {
    }

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override {}
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
    void refreshRequested (druvo::Refresher&) override {}

    void setCallback (juce::AudioIODeviceCallback*) override {}
    double getElapsedMilliseconds() const override { return 0.0; }
    bool startRecording() override { return false; }
    void stopRecording() override {}
    bool stopRecorderStem (int) override { return false; }
    juce::StringArray getDirectSoundDeviceNames() override { return {}; }
    void scheduleDeviceRescan() override {}
    bool hasDevice (const juce::String&, const juce::String&) override { return false; }
    bool testDeviceIfPresent (const druvo::KnownAudioDevice& device) override
    {
        tried.add (device.typeName + "/" + device.deviceName);
        return presentDevice.isNotEmpty() && device.deviceName == presentDevice;
    }
    bool testDevice (const druvo::KnownAudioDevice&) override { return false; }
    bool applyDeviceSettings (const druvo::KnownAudioDevice& device, bool) override
    {
        opened.add (device.deviceName);
        return true;
    }
    bool openDefaultDevice() override
    {
        ++defaultOpens;
        return false;
    }
    juce::AudioIODevice* getCurrentDevice() override { return nullptr; }
    druvo::DruvoAudioDeviceManager& getDeviceManager() override { return manager; }
    void refreshCurrentDevice() override {}
    void restartDevice() override {}

    static FakeAudioIO* current() { return dynamic_cast<FakeAudioIO*> (druvo::AudioIO::getInstance()); }

    druvo::DruvoAudioDeviceManager manager;
    juce::StringArray tried, opened;
    juce::String presentDevice;
    int defaultOpens = 0;
};

struct FakeAudioIOFactory final : druvo::AudioIOFactory
{
    std::unique_ptr<druvo::AudioIO> createAudioIO() override { return std::make_unique<FakeAudioIO>(); }
};

/** An engine whose audio interface is a fake one, for its life: for the
    program's hooks that a test calls without the start-up, which makes the
    program's own engine. */
struct ScopedFakeAudio
{
    static druvo::Engine::Options fakeAudio()
    {
        druvo::Engine::Options options;
        options.audio = std::make_unique<FakeAudioIOFactory>();
        return options;
    }

    druvo::Engine engine { fakeAudio() };
};

/** The application settings the start-up steps write, with their defaults. */
inline void registerStartupSettings (settings::SettingsManager& manager)
{
    const struct { int32_t id; const char* key; settings::PropertyValue value; } rows[] = {
        { SettingIds::routingMode, "routingMode", settings::PropertyValue ((int32_t) 0) },
        { SettingIds::autoSelect, "autoSelect", settings::PropertyValue (true) },
        { SettingIds::maquillageLayout, "maquillageLayout", settings::PropertyValue ((int32_t) 150) },
        { SettingIds::pitchModePlayerA, "pitchModePlayerA", settings::PropertyValue ((int32_t) 0) },
        { SettingIds::pitchModePlayerB, "pitchModePlayerB", settings::PropertyValue ((int32_t) 0) },
        { SettingIds::language, "Language", settings::PropertyValue ((int32_t) 0) },
        { SettingIds::useVideoPlugin, "Use Video Plugin", settings::PropertyValue (true) },
    };
    for (const auto& row : rows)
    {
        if (manager.hasSetting (row.id))
            continue;
        settings::Setting record (row.id);
        record.define (row.key, row.value);
        manager.watchSetting (record);
    }
}

/** HOME and the configuration folder point into a fresh folder for its life. */
class ScopedHome
{
public:
    ScopedHome()
    {
        for (const char* name : { "HOME", "XDG_CONFIG_HOME" })
            if (const char* old = std::getenv (name))
                saved.set (name, old);
        ::setenv ("HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        for (const char* name : { "HOME", "XDG_CONFIG_HOME" })
        {
            if (saved.containsKey (name))
                ::setenv (name, saved[name].toRawUTF8(), 1);
            else
                ::unsetenv (name);
        }
    }
    const juce::File& getFile() const noexcept { return folder.getFile(); }

private:
    tandro::test::TempFolder folder;
    juce::StringPairArray saved;
};

/** A tone of the given length in a 16-bit stereo WAV file (its folder is
    made); false when it could not be written. */
bool writeTone (const juce::File& file, double seconds);

/** Runs the named test of this program in a child process (for tests that
    end process-wide objects for good); its exit code, -1 when it did not run. */
int runTestInChildProcess (const juce::String& testName);

/** True inside the child process of runTestInChildProcess. */
inline bool isChildProcess() { return std::getenv ("TANDRO_QUORVEL_CHILD") != nullptr; }

/** The program with the deviceless audio interface: the editor tests look at
    windows and settings, and a sound-server client opened and closed at each
    start only adds the server's timing (its client library can hang in
    closing a client while other clients come and go). */
template <class Program>
struct Deviceless : Program
{
    using Program::Program;
    std::unique_ptr<druvo::AudioIOFactory> createAudioIOFactory() override { return std::make_unique<quorvel::test::DevicelessAudioFactory>(); }
};

/** A program with its settings, a window and an editor over the built-in
    skin; beforeInterface runs between the start-up steps before the
    interface and the interface's. The skin engine is a process-wide object
    that the editor deletes with itself: a test that builds one runs in a
    child process of its own. */
template <class Program = Deviceless<TandroDjKvReleaseProgram>>
struct ProgramEditorFixture
{
    explicit ProgramEditorFixture (bool kiosk = false, const std::function<void (quorvel::QuorvelProgram&)>& beforeInterface = {})
    {
        program.adoptSettings (program.createSettings());
        auto& settings = *program.getSettings();
        registerStartupSettings (settings);
        program::ProgramSettingsProvider provider (program.getWindowOptions(), program.getVersion());
        settings.addProvider (provider);
        if (kiosk)
            settings.setValue (program::ProgramSettings::mainWindowKioskMode, settings::PropertyValue (true));
        program.initialiseBeforeInterface();
        if (beforeInterface)
            beforeInterface (program);
        program.createMainComponent (fullScreen, window);
        editor = program.getEditor();
    }
    ~ProgramEditorFixture() { program.shutdown(); }

    juce::ApplicationCommandInfo infoOf (juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        editor->getCommandInfo (id, info);
        return info;
    }
    bool invoke (juce::CommandID id)
    {
        juce::ApplicationCommandTarget::InvocationInfo invocation (id);
        return editor->perform (invocation);
    }
    int layoutWord() { return program.getSettings()->getValue (quorvel::SettingIds::maquillageLayout).getInt(); }
    const juce::StringArray& scripts() { return maquillage::LayoutManager::getInstance()->getEvaluatedScripts(); }

    ScopedHome home;
    Program program;
    skarn::Window window { "main", juce::Colours::black, 0, false };
    skarn::FullScreenState fullScreen { window };
    quorvel::ProgramEditor* editor = nullptr;
};
} // namespace quorvel::test

/** The first line of a test that runs only as a child process. */
#define TANDRO_CHILD_ONLY() \
    if (! quorvel::test::isChildProcess()) GTEST_SKIP() << "runs only as a child process"
