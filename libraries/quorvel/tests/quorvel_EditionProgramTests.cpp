// The edition program: its identity and hooks, the first-run defaults, the
// automatic device selection, the command-line paths and one whole start
// and quit through the program's hooks.

#include <crash/crash_CrashHandler.h>
#include <legacy/legacy_DpkFinder.h>
#include <druvo/druvo_Modules.h>
#include <quorvel/quorvel_ProgramEditor.h>
#include <quorvel/quorvel_StartupSteps.h>
#include <quorvel/quorvel_TandroDjKvProgram.h>

#include <babylon/babylon_Localisation.h>
#include <control/control_AliasTranslator.h>
#include <control/control_ControlCenter.h>
#include <control/control_ControlCommand.h>
#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/druvo_Engine.h>
#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>
#include <druvo/device/druvo_KnownAudioDevices.h>
#include <druvo/session_view/druvo_LayoutBuilder.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/widgets/druvo_RefreshManager.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/session_view/druvo_SessionComponent.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/base/druvo_SyncModes.h>
#include <druvo/device/druvo_UsbPresence.h>
#include <gorvi/gorvi_CollectionDocument.h>
#include <lube/objects/lube_PropertyNames.h>
#include <lube/table/lube_ColumnsView.h>
#include <maquillage/maquillage_GuiActionManager.h>
#include <mapped/mapped_KeyboardPresetRegistry.h>
#include <nolva/nolva_Module.h>
#include <midi/midi_MidiInputs.h>
#include <midi/midi_MidiSetupComponent.h>
#include <druvo/settings/druvo_MidiMapping.h>
#include <midi/midi_MidiMappingPreset.h>
#include <program/program_Application.h>
#include <settings/settings_SettingsFile.h>
#include <trace/trace_Traces.h>
#include <tracks_db/tracks_db_Collection.h>

#include <ScopedBehaviour.h>
#include "CaseTable.h"
#include "GuiTestSupport.h"
#include "quorvel_EditionTestSupport.h"

#include <gtest/gtest.h>

using namespace quorvel::test;

namespace
{
// The family class with the edition hooks left to it.
class FamilyProgram final : public quorvel::QuorvelProgram
{
public:
    FamilyProgram() : QuorvelProgram ("Family", program::Version (1, 0, 0, "Release")) {}
    juce::Image getSplashImage() override { return {}; }
    void getKnownAudioDevices (std::vector<druvo::KnownAudioDevice>&) override {}
    bool isEditionControllerPresent() override { return false; }
};

struct StepCapture final : trace::Trace
{
    StepCapture() { trace::Traces::getInstance().addSink (this); }
    ~StepCapture() override { trace::Traces::getInstance().removeSink (this); }
    void trace (const trace::TraceRecord& record) override
    {
        if (record.level == trace::stepLevel)
            steps.add (record.message.upToFirstOccurrenceOf (":", false, false));
    }
    juce::StringArray steps;
};

juce::StringArray expectedSteps (bool firstRun)
{
    juce::StringArray steps;
    const auto add = [&steps] (const char* phase, int from, int to)
    {
        for (int i = from; i <= to; ++i)
            steps.add (juce::String (phase) + " " + juce::String (i));
    };
    add ("construction", 1, 6);
    add ("settings", 1, 2);
    add ("pre-interface", 1, 11);
    add ("modules", 1, 10);
    add ("pre-interface", 12, 15);
    add ("providers", 1, 15);
    add ("interface", 1, 5);
    add ("editor", 1, 23);
    add ("interface", 6, 6);
    add ("control", 1, 11);
    add ("interface", 7, 11);
    if (firstRun)
        add ("first-run", 1, 6);
    add ("quit", 3, 11);
    add ("shutdown", 1, 6);
    add ("editor-end", 1, 10);
    add ("shutdown", 7, 9);
    add ("modules-end", 1, 5);
    add ("shutdown", 10, 18);
    return steps;
}

// Makes the program's settings file in the private home, with the settings
// the steps write.
settings::SettingsFile& giveSettings (quorvel::QuorvelProgram& program)
{
    program.adoptSettings (program.createSettings());
    registerStartupSettings (*program.getSettings());
    return *program.getSettings();
}
}

TEST (EditionProgram, TheReleaseBuildAnswersTheHooksOfItsEdition)
{
    TandroDjKvReleaseProgram release;
    EXPECT_EQ (release.getName(), "Tandro DJ Kv");
    EXPECT_EQ (release.getVersion().toString(), "2.3.0");
    EXPECT_TRUE (release.getVersion().isRelease());
    EXPECT_EQ (release.getMakerName(), "Quorvel");
    EXPECT_EQ (release.getCompanyName(), "Quorvel Corporation");
    EXPECT_EQ (release.getUpdateApplicationId(), "TANDRO-DJ_KV");
    EXPECT_TRUE (release.isSingleInstance());
    EXPECT_EQ (release.getWindowOptions().width, 1280);
    EXPECT_EQ (release.getWindowOptions().height, 720);
    EXPECT_TRUE (release.getWindowOptions().startMaximised);

    // The two pictures are the compiled-in PNG files, opaque at the corners and the centre.
    const struct { juce::Image image; int width; int height; } pictures[] = {
        { release.getSplashImage(), 400, 200 }, { release.getAboutImage(), 400, 400 },
    };
    for (const auto& p : pictures)
    {
        TANDRO_TRACE_ROW (pictures, p);
        ASSERT_TRUE (p.image.isValid());
        EXPECT_EQ (p.image.getWidth(), p.width);
        EXPECT_EQ (p.image.getHeight(), p.height);
        const juce::Point<int> corners[] = { { 0, 0 }, { p.width / 2, p.height / 2 }, { p.width - 1, p.height - 1 } };
        for (const auto& at : corners)
            EXPECT_EQ (p.image.getPixelAt (at.x, at.y).getAlpha(), 255) << at.toString();
    }
    EXPECT_FALSE (TandroDjKvReleaseProgram::getEditionPicture ("Missing.png").isValid());
    // The About window over the 400 by 400 picture (QuorvelAboutWindow tests tell its content).
    const std::unique_ptr<juce::Component> about (release.createAboutWindow());
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (about->getBounds().getWidth(), 400);
    EXPECT_EQ (about->getBounds().getHeight(), 400);
    juce::String message, linkText;
    juce::URL link;
    juce::Image image;
    EXPECT_FALSE (release.getShutdownMessage (message, linkText, link, image));
    int width = 0, height = 0;
    release.getPreferencesWindowSize (width, height);
    EXPECT_EQ (width, 600);
    EXPECT_EQ (height, 634);
    EXPECT_EQ (release.getMidiSettingsMode(), 1);
    EXPECT_TRUE (release.hasRecordingPage());
    EXPECT_FALSE (release.shouldRegisterMidiControllerList());
    EXPECT_FALSE (release.addShortcutListener (nullptr));
    EXPECT_FALSE (release.removeShortcutListener (nullptr));
    std::vector<druvo::BuiltInMappingDocument> documents;
    release.getBuiltInControllerMappings (documents);
    EXPECT_EQ (documents.size(), 13u);
    EXPECT_EQ (release.getDocumentName(), "");
    for (int flag = 0; flag < 8; ++flag)
        EXPECT_FALSE (quorvel::QuorvelProgram::getEditionFlag (flag)) << flag;
}

TEST (EditionProgram, TheMidiSettingsModeFollowsTheEnvironmentForChecks)
{
    TandroDjKvReleaseProgram release;
    const std::pair<const char*, int> cases[] = { { nullptr, 1 }, { "0", 0 }, { "2", 2 }, { "3", 3 }, { " 0 ", 0 },
                                                  { "4", 1 }, { "10", 1 }, { "x", 1 }, { "", 1 }, { "-1", 1 } };
    for (const auto& [text, mode] : cases)
    {
        if (text == nullptr)
            unsetenv (TandroDjKvProgram::midiSettingsModeVariable);
        else
            setenv (TandroDjKvProgram::midiSettingsModeVariable, text, 1);
        EXPECT_EQ (release.getMidiSettingsMode(), mode) << (text != nullptr ? text : "unset");
    }
    unsetenv (TandroDjKvProgram::midiSettingsModeVariable);
}

TEST (EditionProgram, TheMidiGroupGivesTheSetUpPanelInModeZeroOnly)
{
    {
        druvo::MidiSettings group;
        auto page = group.createEditor (0);
        auto* panel = dynamic_cast<midi::MidiSetupComponent*> (page.get());
        ASSERT_NE (panel, nullptr);
        ASSERT_NE (panel->getLink(), nullptr);
        EXPECT_EQ (panel->getLink()->getButtonText(), TRANS (druvo::MidiSettings::deviceHelpText));
        EXPECT_EQ (panel->getLink()->getURL().toString (false), juce::String (druvo::MidiSettings::deviceHelpUrl));
        for (int mode : { 1, 2, 3 })
            EXPECT_EQ (group.createEditor (mode), nullptr) << mode;
    }
    midi::MidiSetup::deleteInstance();
    midi::MidiInputs::deleteInstance();
}

TEST (EditionProgram, TheFamilyClassAnswersWhatTheEditionDoesNotReplace)
{
    FamilyProgram family;
    EXPECT_EQ (family.getMidiSettingsMode(), 0);
    EXPECT_TRUE (family.shouldRegisterMidiControllerList());
    EXPECT_EQ (family.getUpdateApplicationId(), "");
    std::vector<druvo::BuiltInMappingDocument> documents;
    family.getBuiltInControllerMappings (documents);
    ASSERT_EQ (documents.size(), 76u);
    EXPECT_TRUE (documents[0].internal);
    // This build drives no CDJ over HID: the five CDJ MIDI documents stay.
    juce::StringArray cdjModels;
    for (size_t i = 55; i < 60; ++i)
        cdjModels.add (juce::String (documents[i].text).fromFirstOccurrenceOf ("Model=\"", false, false).upToFirstOccurrenceOf ("\"", false, false));
    EXPECT_EQ (cdjModels, juce::StringArray ({ "CDJ-350", "CDJ-400", "CDJ-850", "CDJ-900", "CDJ-2000" }));
    program::CommandLineParser parser;
    family.declareCommandLineOptions (parser);
    program::CommandLineParser::Options options;
    program::CommandLineParser::Values values;
    EXPECT_FALSE (parser.parse ({ "family", "-h" }, options, values));
}

TEST (EditionProgram, TheEditionControllerIsFoundUnderEitherProductId)
{
    const struct { int vendor; int product; bool present; } cases[] = {
        { 0, 0, false }, { 0x23C7, 0x04CF, true }, { 0x23C7, 0x04C5, true },
        { 0x23C7, 0x04C6, false }, { 0x23C8, 0x04C5, false },
    };
    TandroDjKvReleaseProgram program;
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        druvo::FakeUsbPresence fake;
        if (c.vendor != 0)
            fake.connect (c.vendor, c.product);
        druvo::test::ScopedBehaviour behaviour;
        behaviour->usbPresence = &fake;
        EXPECT_EQ (program.isEditionControllerPresent(), c.present);
    }
}

TEST (EditionProgram, TheEightKnownCardsWithTheirAlternatives)
{
    const auto cards = TandroDjKvProgram::makeKnownAudioDevices();
    ASSERT_EQ (cards.size(), 8u);
    const struct { const char* type; const char* name; double rate; int block; bool preferred; bool option; size_t alternatives; } rows[] = {
        { "ASIO", "Quorvel ASIO Tirvo", 44100, 256, true, false, 0 },
        { "DirectSound", "U46DJ", 44100, 2048, false, true, 1 },
        { "ASIO", "QuorvelAsioParvo44", 44100, 256, true, false, 0 },
        { "DirectSound", "Quorvel PARVO44 Sound Device", 44100, 2048, false, true, 1 },
        { "ASIO", "Quorvel ASIO PARVO CONTROL PRO", 48000, 256, true, false, 0 },   // the card's own default rate
        { "DirectSound", "Quorvel PARVO CONTROL PRO", 44100, 2048, false, true, 1 },
        { "ASIO", "Gemini ASIO", 96000, 512, true, true, 0 },
        { "DirectSound", "Speakers (FirstMIX Master Out)", 96000, 512, true, true, 1 },
    };
    for (size_t i = 0; i < cards.size(); ++i)
    {
        const auto& r = rows[i];
        TANDRO_TRACE_ROW (rows, r);
        EXPECT_EQ (cards[i].typeName, r.type);
        EXPECT_EQ (cards[i].deviceName, r.name);
        EXPECT_EQ (cards[i].sampleRate, r.rate);
        EXPECT_EQ (cards[i].blockSize, r.block);
        EXPECT_EQ (cards[i].preferred, r.preferred);
        EXPECT_EQ (cards[i].option, r.option);
        EXPECT_EQ (cards[i].alternatives.size(), r.alternatives);
        EXPECT_EQ (cards[i].validator != nullptr, std::string (r.type) == "ASIO");
    }
    // Entry 2 carries a copy of entry 1 as its alternative, entry 8 one of entry 7.
    EXPECT_EQ (cards[1].alternatives[0].deviceName, cards[0].deviceName);
    EXPECT_EQ (cards[1].alternatives[0].validator, cards[0].validator);
    EXPECT_EQ (cards[7].alternatives[0].deviceName, "Gemini ASIO");
    EXPECT_EQ (cards[1].outputChannels.countNumberOfSetBits(), 6);
    EXPECT_EQ (cards[1].inputChannels.countNumberOfSetBits(), 4);
    EXPECT_EQ (cards[7].outputChannels.countNumberOfSetBits(), 2);
}

TEST (EditionProgram, ThePreferredOnlyChoiceSkipsTheSystemEntriesAndNeverTakesTheDefault)
{
    ScopedFakeAudio audio;
    auto* io = FakeAudioIO::current();
    druvo::KnownAudioDevices known;
    known.setDevices (TandroDjKvProgram::makeKnownAudioDevices());
    const struct { bool preferredOnly; const char* present; bool found; int defaults; bool triesSystemRows; } cases[] = {
        { true, "", false, 0, false },
        { false, "", false, 1, true },
        { true, "QuorvelAsioParvo44", true, 0, false },
        { true, "U46DJ", false, 0, false },
        { false, "U46DJ", true, 0, true },
        { true, "Speakers (FirstMIX Master Out)", true, 0, false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        io->tried.clear();
        io->opened.clear();
        io->defaultOpens = 0;
        io->presentDevice = c.present;
        EXPECT_EQ (known.autoSelect (*io, c.preferredOnly), c.found);
        EXPECT_EQ (io->defaultOpens, c.defaults);
        // Rows 2, 4 and 6: tried only when every card may be chosen.
        for (const char* row : { "DirectSound/U46DJ", "DirectSound/Quorvel PARVO44 Sound Device", "DirectSound/Quorvel PARVO CONTROL PRO" })
        {
            if (c.preferredOnly || ! c.found)
            {
                EXPECT_EQ (io->tried.contains (row), c.triesSystemRows) << row;
            }
        }
        if (c.found && c.triesSystemRows)
        {
            EXPECT_TRUE (io->tried.contains (juce::String ("DirectSound/") + c.present));
        }
        EXPECT_EQ (io->opened, c.found ? juce::StringArray (c.present) : juce::StringArray());
    }
}

TEST (EditionProgram, TheControllerSelectsAPreferredCardDuringStartUp)
{
    ScopedFakeAudio audio;
    TandroDjKvReleaseProgram program;
    const struct { int product; bool selects; } cases[] = { { 0, false }, { 0x04C5, true } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        druvo::FakeUsbPresence fake;
        if (c.product != 0)
            fake.connect (0x23C7, c.product);
        druvo::test::ScopedBehaviour behaviour;
        behaviour->usbPresence = &fake;
        auto* io = FakeAudioIO::current();
        io->tried.clear();
        std::vector<druvo::KnownAudioDevice> list;
        program.getKnownAudioDevices (list);
        EXPECT_EQ (list.size(), 8u);
        // Only the preferred cards are tried, the first with its alternatives.
        EXPECT_EQ (io->tried.contains ("ASIO/Quorvel ASIO Tirvo"), c.selects);
        EXPECT_FALSE (io->tried.contains ("DirectSound/U46DJ") && ! c.selects);
    }
}

TEST (EditionProgram, AFirstRunWritesItsDefaults)
{
    ScopedHome home;
    ScopedFakeAudio audio;
    ::setenv ("LANG", "de_DE.UTF-8", 1);
    ::unsetenv ("LC_ALL");
    ::unsetenv ("LC_MESSAGES");
    const struct { int product; int routingMode; } cases[] = { { 0, 0 }, { 0x04C5, 1 }, { 0x04CF, 1 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        druvo::FakeUsbPresence fake;
        if (c.product != 0)
            fake.connect (0x23C7, c.product);
        druvo::test::ScopedBehaviour behaviour;
        behaviour->usbPresence = &fake;
        TandroDjKvReleaseProgram program;
        auto& settings = giveSettings (program);
        auto* cards = druvo::U46Manager::getInstance();
        ASSERT_NE (cards, nullptr);
        cards->setEnabled (false);
        FakeAudioIO::current()->manager.setAutoSelectDevices (false);

        program.applyFirstRunDefaults();
        EXPECT_EQ (settings.getValue (quorvel::SettingIds::routingMode).getInt(), c.routingMode);
        EXPECT_EQ (settings.getValue (quorvel::SettingIds::pitchModePlayerA).getInt(), 1);
        EXPECT_EQ (settings.getValue (quorvel::SettingIds::pitchModePlayerB).getInt(), 1);
        EXPECT_EQ (settings.getValue (quorvel::SettingIds::language).getInt(), 2);
        EXPECT_TRUE (FakeAudioIO::current()->manager.getAutoSelectDevices());
        EXPECT_TRUE (cards->isEnabled());
    }
    ::unsetenv ("LANG");
}

TEST (EditionProgram, AutoSelectChoosesAPreferredCardOncePerRun)
{
    ScopedHome home;
    ScopedFakeAudio audio;
    TandroDjKvReleaseProgram program;
    auto& settings = giveSettings (program);
    druvo::KnownAudioDevices::getInstance()->setDevices (TandroDjKvProgram::makeKnownAudioDevices());
    auto* io = FakeAudioIO::current();
    io->presentDevice = "Gemini ASIO";

    // Before the stored values are read nothing happens and the mark stays clear.
    program.settingChanged (settings, quorvel::SettingIds::autoSelect);
    EXPECT_FALSE (program.hasAutoSelected());
    settings.loadStage (true, true);

    program.settingChanged (settings, quorvel::SettingIds::routingMode);
    EXPECT_FALSE (program.hasAutoSelected());
    program.settingChanged (settings, quorvel::SettingIds::autoSelect);
    EXPECT_TRUE (program.hasAutoSelected());
    EXPECT_EQ (io->opened, juce::StringArray ("Gemini ASIO"));
    // Preferred cards only: no DirectSound card without the flag was tried.
    EXPECT_FALSE (io->tried.contains ("DirectSound/U46DJ"));
    program.settingChanged (settings, quorvel::SettingIds::autoSelect);
    EXPECT_EQ (io->opened.size(), 1);
}

TEST (EditionProgram, RelativeRepositoriesResolveAgainstTheStartFolder)
{
    const juce::File start ("/tmp/start folder");
    const struct { const char* given; juce::String expected; } cases[] = {
        { "coll/Party.tandrodb", "/tmp/start folder/coll/Party.tandrodb" },
        { "../up.tandrodb", "/tmp/up.tandrodb" },
        { "/abs/x.tandrodb", "/abs/x.tandrodb" },
        { "database-tracks:/abs/x.tandrodb", "database-tracks:/abs/x.tandrodb" },
        { "", "" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (quorvel::QuorvelProgram::resolveRepositories ({ c.given }, start)[0], c.expected);
    }
}

TEST (EditionProgram, AClosedLocalisationIsNotMadeAgain)
{
    babylon::Localisation::getInstance();
    babylon::Localisation::deleteInstanceForGood();
    EXPECT_EQ (babylon::Localisation::getInstance(), nullptr);
    // Without one, texts stay English.
    EXPECT_EQ (juce::translate ("Cancel"), "Cancel");
    babylon::Localisation::reopen();
    EXPECT_NE (babylon::Localisation::getInstance(), nullptr);
}

// The whole run in a child process: shut-down ends the process-wide objects
// for good.
TEST (StartupSequence, ChildRun)
{
    if (! isChildProcess())
        GTEST_SKIP() << "runs only as a child process";
    ScopedHome home;
    StepCapture capture;
    {
        TandroDjKvReleaseProgram program;
        giveSettings (program);
        EXPECT_EQ (program.initialiseBeforeInterface(), 0);
        // A release build makes no crash folder and no crash writer.
        EXPECT_FALSE (program.getApplicationDataDirectory().getChildFile ("Crashes").exists());
        EXPECT_FALSE (crash::Dumper::exists());
        // The earlier program's peak files are looked for in "Peak" first,
        // listed once however often the folders are refreshed.
        {
            auto* finder = obsolete::DpkFinder::getInstance();
            ASSERT_NE (finder, nullptr);
            const auto peak = program.getApplicationDataDirectory().getChildFile ("Peak");
            EXPECT_EQ (finder->getDirectories(), juce::Array<juce::File> ({ peak }));
            finder->refreshDirectories();
            EXPECT_EQ (finder->getDirectories(), juce::Array<juce::File> ({ peak }));
        }
        // The program's engine runs, with the program's audio interface.
        ASSERT_NE (program.getEngine(), nullptr);
        EXPECT_EQ (druvo::Engine::current(), program.getEngine());
        EXPECT_EQ (druvo::AudioIO::getInstance(), program.getEngine()->getAudioIO());
        EXPECT_NE (druvo::AudioIO::getInstance(), nullptr);
        // The track model's property names, which the track commands name.
        for (const char* name : { "isSample", "artist", "genre" })
            EXPECT_TRUE (lube::PropertyNames::getInstance()->getId (name).isValid()) << name;
        // The browser's column kinds can be read from stored views.
        for (const char* kind : { "TableHeaderColumn", "NavigatorColumn", "SpotlightColumn" })
            EXPECT_NE (lube::ViewableColumnFactory::getInstance().create (kind), nullptr) << kind;
        program.registerSettingsProviders();
        // From the providers on, the display refresh follows its setting.
        auto& manager = *program.getSettings();
        manager.setValue (druvo::SettingIds::refreshRate, settings::PropertyValue (60.0));
        ASSERT_NE (druvo::RefreshManager::getInstanceIfExists(), nullptr);
        EXPECT_FLOAT_EQ (druvo::RefreshManager::getInstanceIfExists()->getRefreshRate(), 60.0f);
        // The preference pages: the display group, the MIDI group without a page
        // (this edition's MIDI mode is 1) and the recording page.
        EXPECT_TRUE (manager.hasDisplayPage());
        EXPECT_NE (manager.getMidiSettings(), nullptr);
        EXPECT_FALSE (manager.hasMidiPage());
        EXPECT_TRUE (manager.hasRecordingPage());
        skarn::Window window ("main", juce::Colours::black, 0, false);
        skarn::FullScreenState fullScreen (window);
        EXPECT_NE (program.createMainComponent (fullScreen, window), nullptr);
        ASSERT_NE (program.getEditor(), nullptr);
        EXPECT_EQ (program.getDocumentName(), "collection");
        EXPECT_TRUE (midi::MidiInputs::hasInstance());
        program.applyFirstRunDefaults();
        program.mainWindowShown();
        // "Security Mode" and "Always Ask Before Quitting" are on by default:
        // the quit asks, and is answered Yes.
        int asked = 0;
        program.getEditor()->setQuitQuestionRunner ([&asked] (juce::AlertWindow&) { ++asked; return 1; });
        EXPECT_TRUE (program.canQuit());
        EXPECT_EQ (asked, 1);
        program.shutdown();
        EXPECT_EQ (program.getEditor(), nullptr);
        EXPECT_EQ (druvo::getCollectionPort().getPointer(), nullptr);
        EXPECT_FALSE (midi::MidiInputs::hasInstance());
        // After shut-down it does not: it went with the engine, which let go of the settings.
        EXPECT_EQ (program.getEngine(), nullptr);
        EXPECT_EQ (druvo::RefreshManager::getInstanceIfExists(), nullptr);
        manager.setValue (druvo::SettingIds::refreshRate, settings::PropertyValue (20.0));
    }
    EXPECT_EQ (capture.steps.joinIntoString ("\n"), expectedSteps (true).joinIntoString ("\n"));

    // After shut-down every getter gives null and makes nothing.
    EXPECT_EQ (druvo::U46Manager::getInstance(), nullptr);
    EXPECT_EQ (druvo::U46Validator::getInstance(), nullptr);
    EXPECT_EQ (druvo::LayoutBuilder::getInstance(), nullptr);
    EXPECT_EQ (druvo::Engine::current(), nullptr);
    EXPECT_EQ (druvo::AudioIO::getInstance(), nullptr);
    EXPECT_EQ (druvo::MediaFormatManager::getInstance(), nullptr);
    EXPECT_EQ (druvo::AnalysisTaskOwner::getInstance(), nullptr);
    EXPECT_EQ (druvo::KnownAudioDevices::getInstance(), nullptr);
    EXPECT_EQ (midi::MidiPresetRegistry::getInstance(), nullptr);
    EXPECT_TRUE (control::KeyboardPresetRegistry::exists());
    EXPECT_EQ (control::KeyboardPresetRegistry::getInstance(), nullptr);
    EXPECT_EQ (druvo::SyncModes::getInstance(), nullptr);
    EXPECT_EQ (nolva::Module::getInstance(), nullptr);
    EXPECT_EQ (babylon::Localisation::getInstance(), nullptr);
    EXPECT_EQ (maquillage::GuiActionManager::getInstanceWithoutCreating(), nullptr);

    // The quit allowed the screen saver again, so the framework's shut-down
    // objects are deleted without one of them being made again (a checked
    // build fails the test when one is).
    EXPECT_TRUE (juce::Desktop::isScreenSaverEnabled());
    juce::DeletedAtShutdown::deleteAll();
    // The cards' validators went with them.
    EXPECT_EQ (druvo::Parvo44Validator::getInstance(), nullptr);
    EXPECT_EQ (druvo::BrastValidator::getInstance(), nullptr);
    EXPECT_EQ (druvo::FirstMIXValidator::getInstance(), nullptr);
}

// A beta build's modules make the crash folder and the crash writer.
TEST (StartupSequence, ChildBetaModules)
{
    if (! isChildProcess())
        GTEST_SKIP() << "runs only as a child process";
    ScopedHome home;
    TandroDjKvProgram beta ("Tandro DJ Kv", program::Version (2, 3, 0, "Beta2"));
    ASSERT_FALSE (beta.getVersion().isRelease());
    const auto crashes = beta.getApplicationDataDirectory().getChildFile ("Crashes");
    EXPECT_FALSE (crashes.exists());
    druvo::initialiseModules();
    EXPECT_TRUE (crashes.isDirectory());
    EXPECT_TRUE (crash::Dumper::exists());
    druvo::shutdownModules();
    // The modules filled the preset registries, which the program's quit
    // empties after the modules' shut-down.
    midi::MidiPresetRegistry::shutdown();
    control::KeyboardPresetRegistry::deleteInstance();
}

TEST (StartupSequence, ABetaBuildMakesTheCrashFolderAndItsWriter)
{
    EXPECT_EQ (runTestInChildProcess ("StartupSequence.ChildBetaModules"), 0);
}

TEST (StartupSequence, OneStartAndQuitRunsEveryStepInOrderAndLeavesNoObject)
{
    EXPECT_EQ (runTestInChildProcess ("StartupSequence.ChildRun"), 0);
}

// The program started by the framework's application object, as the entry
// point starts it: a control is reached by its name through the program's
// registry and the control centre.
TEST (StartupSequence, ChildApplicationRun)
{
    if (! isChildProcess())
        GTEST_SKIP() << "runs only as a child process";
    ScopedHome home;
    tandro::test::ScopedStandaloneProgram standalone;
    TandroDjKvReleaseProgram program;
    program::Program::MainWindowApplication application (program);
    application.initialise ({});
    auto* centre = program.getControlCenter();
    auto* names = program::getAliasTranslator();
    auto* graph = druvo::SessionComponent::getSessionAudioProcessor();
    ASSERT_NE (centre, nullptr);
    ASSERT_NE (names, nullptr);
    ASSERT_NE (graph, nullptr);

    control::ControlAddress volumeA;
    EXPECT_TRUE (names->translate ("fam(Mixer).VolumeA", volumeA));
    EXPECT_EQ (names->translate (volumeA), "fam(Mixer).VolumeA");
    using CA = control::ControlAction;
    EXPECT_TRUE (centre->perform (control::ControlCommand (volumeA, CA (CA::SetNormal, control::ControlValue::normal (0.25))),
                                  centre->getModifiers()));
    EXPECT_FLOAT_EQ (graph->getMixer().getChannelFader (1)->getLevel (false), 0.25f);
    EXPECT_NE (graph->getMixer().getChannelFader (2)->getLevel (false), 0.25f);

    // The editor's commands are declared once, as the controls the keys and
    // controllers reach (a second, different declaration fails the run).
    const auto* showFXs = centre->getCommandManager().getCommandForID (quorvel::CommandIds::showFXs);
    ASSERT_NE (showFXs, nullptr);
    EXPECT_EQ (showFXs->shortName, "ShowFXs");
    EXPECT_EQ (showFXs->categoryName, "Application");
    EXPECT_TRUE (centre->getCommandManager().getCommandsInCategory ("View").isEmpty());
    application.shutdown();
}

TEST (StartupSequence, AControlIsReachedByItsNameInTheStartedProgram)
{
    EXPECT_EQ (runTestInChildProcess ("StartupSequence.ChildApplicationRun"), 0);
}

namespace
{
// Answers the collection document's questions as a person pressing Return
// would: each warning is acknowledged, each proposed name taken.
struct AcceptingDialogs final : gorvi::DocumentDialogs
{
    bool askOkCancel (const juce::String&, const juce::String&) override { return true; }
    void showWarning (const juce::String& title, const juce::String& message) override { warnings.add (title + "|" + message); }
    int askMigrationChoice() override { return 0; }
    int askInterruptedMigration (const juce::String&) override { return 0; }
    int askOverwriteChoice() override { return 0; }
    int askDamagedChoice (const juce::String& message) override
    {
        warnings.add ("damaged|" + message);
        return 0;
    }
    int askName (const juce::String&, const juce::String&, juce::String& text) override
    {
        proposals.add (text);
        return 1;
    }
    juce::File chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, bool) override { return {}; }
    juce::File chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&) override { return {}; }
    juce::Array<juce::File> chooseItemsToImport (const juce::String&, const juce::File&, const juce::String&, bool) override { return {}; }

    juce::StringArray warnings, proposals;
};

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
}

// A start through the framework's application object with a damaged settings
// file and, named on the command line, a text file that only carries the
// collection extension; the default collection name is taken by another.
TEST (StartupSequence, ChildBadInputRun)
{
    if (! isChildProcess())
        GTEST_SKIP() << "runs only as a child process";
    ScopedHome home;
    AcceptingDialogs dialogs;
    druvo::test::ScopedBehaviour behaviour;
    behaviour->documentDialogs = &dialogs;

    const auto settingsFile = home.getFile().getChildFile (".config/Quorvel/Tandro DJ Kv/Tandro DJ Kv.settings");
    const char garbage[] = "PROP\0\0\0\2\377\376<VALUE name=\"maquillageLayout\" val=\"7\"";
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile.replaceWithData (garbage, sizeof (garbage)));
    const auto textFile = home.getFile().getChildFile ("main.tandrodb");
    ASSERT_TRUE (textFile.replaceWithText ("not a collection\n"));
    const auto folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Quorvel");
    ASSERT_TRUE (folder.createDirectory());
    const auto taken = folder.getChildFile ("collection.tandrodb");
    ASSERT_TRUE (taken.replaceWithText ("taken\n"));
    const auto textBytes = bytesOf (textFile), takenBytes = bytesOf (taken);
    {
        tandro::test::ScopedStandaloneProgram standalone;
        TandroDjKvReleaseProgram program;
        program.setRepositoriesToEdit ({ textFile.getFullPathName() });
        program::Program::MainWindowApplication application (program);
        application.initialise ({});

        // The settings have their defaults; the damaged file is kept aside as it was.
        ASSERT_NE (program.getSettings(), nullptr);
        EXPECT_EQ (program.getSettings()->getValue (quorvel::SettingIds::maquillageLayout).getInt(), 150);
        const auto backups = settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                                               settingsFile.getFileName() + ".bad-*");
        ASSERT_EQ (backups.size(), 1);
        EXPECT_EQ (bytesOf (backups[0]), juce::MemoryBlock (garbage, sizeof (garbage)));

        // The text file is reported once, and a new collection opens under the free name.
        ASSERT_EQ (dialogs.warnings.size(), 1);
        EXPECT_TRUE (dialogs.warnings[0].startsWith ("Collection opening failed|"));
        EXPECT_TRUE (dialogs.warnings[0].contains (textFile.getFullPathName()));
        EXPECT_EQ (dialogs.proposals, juce::StringArray ("collection_0"));
        auto* collection = druvo::getCollectionPort().getPointer();
        ASSERT_NE (collection, nullptr);
        EXPECT_EQ (collection->getFile(), folder.getChildFile ("collection_0.tandrodb"));
        EXPECT_EQ (program.getWindowTitle(), "collection_0 - Tandro DJ Kv 2.3.0");
        application.shutdown();
    }
    behaviour->documentDialogs = nullptr;
    EXPECT_EQ (bytesOf (textFile), textBytes);
    EXPECT_EQ (bytesOf (taken), takenBytes);
}

TEST (StartupSequence, BadFilesGiveDefaultsAndANewCollectionUnderAFreeName)
{
    EXPECT_EQ (runTestInChildProcess ("StartupSequence.ChildBadInputRun"), 0);
}
