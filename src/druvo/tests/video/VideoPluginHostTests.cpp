// The video plug-in host with the stand-in plug-in: what loads and what is
// refused, attaching only once the session is there, the menu descriptions'
// edits, command names, skipped skin patches and the settings text.

#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/mixer/druvo_ChannelFaderWithVuMeterAudioProcessor.h>
#include <druvo/mixer/druvo_MiniFx.h>
#include <druvo/session/druvo_PlayerSessionDeck.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/video/druvo_PluginInterface.h>
#include <druvo/video/druvo_PluginSettings.h>
#include <druvo/video/druvo_VideoPluginManager.h>

#include <control/control_ControlCenter.h>
#include <control/control_ControllerList.h>
#include <midi/midi_MidiSetup.h>
#include <midi/midi_MidiInputs.h>
#include <control/control_StateChangeListener.h>
#include <services/services_Services.h>
#include <settings/settings_PropertyEditor.h>
#include <task/task_Task.h>
#include <tracks/tracks_CueLoop.h>

#include "EngineTestSupport.h"
#include "ScopedEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <limits>
#include <thread>

namespace tandro::test { const char* ondrixStandinFolderPath() noexcept; }

namespace
{
juce::File standinFolder (const char* variant)
{
    return juce::File (tandro::test::ondrixStandinFolderPath()).getChildFile (variant);
}

class VideoPluginHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        journal = juce::File::createTempFile ("journal");
        ::setenv ("ONDRIX_STANDIN_JOURNAL", journal.getFullPathName().toRawUTF8(), 1);
        manager.showWarning = [this] (const juce::String& title, const juce::String& text) { warnings.add (title + ": " + text); };
    }

    void TearDown() override
    {
        manager.unloadAll();
        ::unsetenv ("ONDRIX_STANDIN_JOURNAL");
        ::unsetenv ("TANDRO_VIDEO_PLUGIN_FOLDER");
        journal.deleteFile();
    }

    juce::String load (const char* variant)
    {
        const auto folder = standinFolder (variant);
        ::setenv ("TANDRO_VIDEO_PLUGIN_FOLDER", folder.getFullPathName().toRawUTF8(), 1);
        const auto path = folder.getChildFile (druvo::getVideoPluginFileName()).getFullPathName();
        manager.loadPlugin (path, {}, false);
        return path;
    }

    juce::StringArray lines() const
    {
        juce::StringArray result;
        result.addLines (journal.loadFileAsString());
        result.removeEmptyStrings();
        return result;
    }

    juce::File journal;
    druvo::VideoPluginManager manager;
    juce::StringArray warnings;
};

TEST_F (VideoPluginHost, TheStandInLoadsOnceAndWaitsForTheSession)
{
    load ("full");
    ASSERT_TRUE (manager.isLoaded (druvo::getVideoPluginFileName()));
    EXPECT_TRUE (lines().contains ("initPluginInstance \"\""));
    EXPECT_TRUE (lines().contains ("attachShell"));
    EXPECT_FALSE (lines().contains ("setControlFamily 9")) << "attached before the session was built";

    // A second load of the name does nothing.
    const int before = lines().size();
    load ("full");
    EXPECT_EQ (manager.getNumLoadedPlugins(), 1);
    EXPECT_EQ (lines().size() - before, 0);

    manager.setAllPluginsActive();
    EXPECT_TRUE (lines().contains ("setControlFamily 9"));
    EXPECT_TRUE (lines().contains ("activated"));
    EXPECT_EQ (manager.getFpsText (druvo::getVideoPluginFileName()), "24.5 fps");

    manager.unloadAll();
    const auto all = lines();
    EXPECT_EQ (all[all.size() - 2], "destructor");
    EXPECT_EQ (all[all.size() - 1], "shutdownPlugin");
    EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
}

TEST_F (VideoPluginHost, AnAttachedPluginHearsWhenTheDisplaysChange)
{
    juce::String displays = "0 0 1920 1080;";
    manager.describeDisplays = [&displays] { return displays; };
    load ("full");
    displays = "0 0 1280 720;";
    manager.checkDisplays();
    EXPECT_FALSE (lines().contains ("displaysChanged")) << "heard before it was attached";

    manager.setAllPluginsActive();
    manager.checkDisplays();
    EXPECT_FALSE (lines().contains ("displaysChanged")) << "the displays it was attached with are no change";
    displays = "0 0 1280 720;1280 0 1920 1080;";
    manager.checkDisplays();
    manager.checkDisplays();
    const auto heard = [this] { const auto all = lines(); return std::count (all.begin(), all.end(), juce::String ("displaysChanged")); };
    EXPECT_EQ (heard(), 1);

    manager.detachAll();
    displays = "0 0 800 600;";
    manager.checkDisplays();
    EXPECT_EQ (heard(), 1) << "heard after it was detached";
}

TEST_F (VideoPluginHost, AnAttachedPluginSuppliesCoversFromTheTaggersThread)
{
    const juce::File covered ("/music/standin-cover.mov"), other ("/music/plain.mov");
    auto& extractors = *tracks::ArtworkExtractors::getInstance();
    const int before = extractors.size();
    load ("full");
    EXPECT_TRUE (extractors.extract (covered).isNull()) << "asked before it was attached";

    manager.setAllPluginsActive();
    EXPECT_EQ (extractors.size(), before + 1);
    juce::Image fromWorker;
    std::thread tagger ([&] { fromWorker = extractors.extract (covered); });
    tagger.join();
    ASSERT_TRUE (fromWorker.isValid());
    EXPECT_EQ (fromWorker.getWidth(), 8);
    EXPECT_EQ (fromWorker.getPixelAt (3, 3), juce::Colour (0xffff8000));
    EXPECT_TRUE (extractors.extract (other).isNull());

    manager.detachAll();
    EXPECT_EQ (extractors.size(), before);
    EXPECT_TRUE (extractors.extract (covered).isNull()) << "asked after it was detached";
}

TEST_F (VideoPluginHost, AnAttachedPluginHearsWhatTheDecksLoad)
{
    load ("full");
    manager.forwardTrackLoaded (1, "/music/early.wav");
    EXPECT_FALSE (lines().joinIntoString ("\n").contains ("trackLoaded")) << "heard before it was attached";

    manager.setAllPluginsActive();
    manager.forwardTrackLoaded (1, juce::String::fromUTF8 ("/music/caf\xc3\xa9.wav"));
    manager.forwardTrackLoaded (2, {});
    manager.forwardTrackLoaded (0, "/music/nodeck.wav");
    EXPECT_TRUE (lines().contains (juce::String::fromUTF8 ("trackLoaded 1 /music/caf\xc3\xa9.wav")));
    EXPECT_TRUE (lines().contains ("trackLoaded 2 "));
    EXPECT_FALSE (lines().joinIntoString ("\n").contains ("nodeck"));

    manager.detachAll();
    const int before = lines().size();
    manager.forwardTrackLoaded (1, "/music/late.wav");
    EXPECT_EQ (lines().size(), before) << "heard after it was detached";
}

TEST_F (VideoPluginHost, ABrokenPluginIsDiscardedAndSwitchesTheSettingOff)
{
    struct Case { const char* variant; bool warned; };
    for (const auto& c : { Case { "noEntry", false }, Case { "null", false }, Case { "throw", true } })
    {
        SCOPED_TRACE (c.variant);
        warnings.clear();
        const auto path = load (c.variant);
        EXPECT_FALSE (manager.isLoaded (druvo::getVideoPluginFileName()));
        EXPECT_EQ (manager.getPendingRequest(), druvo::VideoPluginManager::switchOff);
        EXPECT_TRUE (lines().contains ("shutdownPlugin")) << "the library was not released";
        if (c.warned)
            EXPECT_EQ (warnings, juce::StringArray ("Load failed: Failed to load plugin " + path));
        else
            EXPECT_TRUE (warnings.isEmpty());
        journal.deleteFile();
    }
}

TEST_F (VideoPluginHost, NothingLoadsFromOutsideThePluginFolderOrAMissingFile)
{
    // A copy elsewhere: refused without being opened.
    juce::TemporaryFile elsewhere;
    ASSERT_TRUE (elsewhere.getFile().createDirectory());
    const auto copy = elsewhere.getFile().getChildFile (druvo::getVideoPluginFileName());
    ASSERT_TRUE (standinFolder ("full").getChildFile (druvo::getVideoPluginFileName()).copyFileTo (copy));
    manager.loadPlugin (copy.getFullPathName(), {}, false);
    EXPECT_FALSE (manager.isLoaded (druvo::getVideoPluginFileName()));
    EXPECT_FALSE (journal.existsAsFile()) << journal.loadFileAsString();
    elsewhere.getFile().deleteRecursively();

    // A missing file: nothing, and the setting stays.
    druvo::VideoPluginManager fresh;
    fresh.loadPlugin ("/nowhere/" + druvo::getVideoPluginFileName(), {}, false);
    EXPECT_EQ (fresh.getPendingRequest(), druvo::VideoPluginManager::none);
    EXPECT_FALSE (druvo::isLoadableVideoPluginPath ("Ondrix.so"));
}

//==============================================================================
struct MenuCase
{
    const char* name;
    const char* description;
    std::vector<int> expectedIds;
    std::vector<juce::String> expectedTexts;
};

TEST (VideoPluginMenu, DescriptionsEditTheList)
{
    // View-like list: 1, 2, a "Players" sub-menu gathering 3, then 4.
    juce::PopupMenu top, sub;
    const auto base = [&]
    {
        druvo::MenuItemList list;
        list.push_back (druvo::MenuItemEntry::command (&top, 1, "One"));
        list.push_back (druvo::MenuItemEntry::command (&top, 2, "Two"));
        list.push_back (druvo::MenuItemEntry::command (&sub, 3, "Three"));
        list.push_back (druvo::makeSubMenuEntry (&top, "Players", &sub));
        list.push_back (druvo::MenuItemEntry::command (&top, 4, "Four"));
        return list;
    };
    const std::vector<MenuCase> cases {
        { "no menu index changes nothing", "<m><AddEntry CommandID=\"9\" Name=\"N\" AfterCommandID=\"1\"/></m>", { 1, 2, 3, 0, 4 }, {} },
        { "an entry without anchor is ignored", "<m><AddEntry TopLevelMenuIndex=\"1\" CommandID=\"9\" Name=\"N\"/></m>", { 1, 2, 3, 0, 4 }, {} },
        { "an unknown anchor inserts nothing", "<m><AddEntry TopLevelMenuIndex=\"1\" CommandID=\"9\" Name=\"N\" AfterCommandID=\"77\"/></m>", { 1, 2, 3, 0, 4 }, {} },
        { "after wins over before", "<m><AddEntry TopLevelMenuIndex=\"1\" CommandID=\"9\" Name=\"N\" BeforeCommandID=\"1\" AfterCommandID=\"2\"/></m>", { 1, 2, 9, 3, 0, 4 }, {} },
        { "before the anchor", "<m><AddEntry TopLevelMenuIndex=\"1\" CommandID=\"9\" Name=\"N\" BeforeCommandID=\"2\"/></m>", { 1, 9, 2, 3, 0, 4 }, {} },
        { "another menu's edit is skipped", "<m><AddEntry TopLevelMenuIndex=\"0\" CommandID=\"9\" Name=\"N\" AfterCommandID=\"1\"/></m>", { 1, 2, 3, 0, 4 }, {} },
        { "a separator and a header", "<m><AddSeparator TopLevelMenuIndex=\"1\" AfterCommandID=\"4\"/><AddSectionHeader TopLevelMenuIndex=\"1\" Name=\"Video\" BeforeCommandID=\"1\"/></m>", { 0, 1, 2, 3, 0, 4, 0 }, { "Video" } },
        { "a new sub-menu gathers two entries in order",
          "<m><AddEntry TopLevelMenuIndex=\"1\" SubMenu=\"Screens\" AfterCommandID=\"4\"/>"
          "<AddEntry TopLevelMenuIndex=\"1\" SubMenu=\"Screens\" CommandID=\"10\" Name=\"A\"/>"
          "<AddEntry TopLevelMenuIndex=\"1\" SubMenu=\"Screens\" CommandID=\"11\" Name=\"B\"/></m>", { 1, 2, 3, 0, 4, 10, 11, 0 }, {} },
        { "removing both entries of a menu takes its sub-menu entry", "<m><RemoveEntry TopLevelMenuIndex=\"1\" CommandID=\"3\"/></m>", { 1, 2, 4 }, {} },
        { "no XML changes nothing", "this is < not xml", { 1, 2, 3, 0, 4 }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto list = base();
        druvo::VideoPluginManager::applyMenuDescription (c.description, list, 1);
        std::vector<int> ids;
        for (const auto& e : list)
            ids.push_back (e.commandId);
        EXPECT_EQ (ids, c.expectedIds);
        for (const auto& text : c.expectedTexts)
            EXPECT_TRUE (std::any_of (list.begin(), list.end(), [&] (const druvo::MenuItemEntry& e)
                                      { return e.kind == druvo::MenuItemEntry::SectionHeader && e.text == text; }));
    }
}

TEST_F (VideoPluginHost, CommandNamesTicksAndPatchesComeFromThePlugin)
{
    load ("full");
    EXPECT_EQ (manager.getCommandName (0x20100), "Stand-in Screen");
    EXPECT_EQ (manager.getCommandName (0x20103), "Stand-in Shell");
    EXPECT_EQ (manager.getCommandName (0x20104), "");
    EXPECT_FALSE (manager.isCommandTicked (0x20100));
    EXPECT_TRUE (manager.performCommand (0x20100));
    EXPECT_TRUE (manager.isCommandTicked (0x20100));
    EXPECT_FALSE (manager.performCommand (0x20105));

    // The stand-in's second record is marked skipped and its third is of a
    // kind the host does not know: only the first counts.
    auto* adapter = manager.getInterface (druvo::getVideoPluginFileName());
    ASSERT_NE (adapter, nullptr);
    ASSERT_EQ (adapter->getNumLayoutModifications(), 3);
    EXPECT_TRUE (adapter->getLayoutModification (1)->skip);
    EXPECT_EQ (adapter->getLayoutModification (2)->kind, 9);
    EXPECT_EQ (adapter->getLayoutModification (3), nullptr);
    EXPECT_EQ (adapter->getLayoutModification (-1), nullptr);
}

TEST_F (VideoPluginHost, TheSettingsTextRoundTripsAndABrokenOneChangesNothing)
{
    load ("full");
    auto* adapter = manager.getInterface (druvo::getVideoPluginFileName());
    ASSERT_NE (adapter, nullptr);
    auto* store = adapter->getPluginSettings();
    ASSERT_TRUE (store->hasSetting (2));
    EXPECT_EQ (store->getValue (2).getInt(), 4242);
    // The hidden setting is stored, not shown.
    EXPECT_TRUE (store->findSetting (2)->isAdvanced());
    EXPECT_EQ (store->findSetting (1)->group, "Video");

    store->setValue (2, settings::PropertyValue ((int32_t) 77));
    const auto text = adapter->saveSettingsText();
    EXPECT_TRUE (text.contains ("PROPERTIES")) << text;
    for (const auto& line : juce::StringArray::fromLines (text))
        EXPECT_LE (line.length(), 80) << line;

    store->setValue (2, settings::PropertyValue ((int32_t) 5));
    EXPECT_FALSE (adapter->restoreSettingsText ("<PROPERTIES><VALUE name="));
    EXPECT_EQ (store->getValue (2).getInt(), 5);
    EXPECT_TRUE (adapter->restoreSettingsText (text));
    EXPECT_EQ (store->getValue (2).getInt(), 77);
}

TEST (VideoPluginPage, AnOutdatedPluginOrProgramIsToldApart)
{
    // A registered file missing on disk counts as one to update.
    struct Case { int api; const char* status; };
    for (const auto& c : { Case { 9, "Plugin needs to be updated." },
                           Case { 10, "TandroDeck needs to be updated to version 2.4.0." } })
    {
        SCOPED_TRACE (c.api);
        juce::TemporaryFile folder;
        const auto registry = folder.getFile().getChildFile ("pluginLocationRegistry.xml");
        ASSERT_TRUE (folder.getFile().createDirectory());
        ASSERT_TRUE (registry.replaceWithText ("<plugins><PluginEntry file=\"/nowhere/Ondrix.so\"><d name=\"Video\" api=\""
                                               + juce::String (c.api) + "\" tandroVersion=\"2.4.0\"/></PluginEntry></plugins>"));
        settings::SettingsManager programSettings;
        druvo::VideoPluginManager manager;
        druvo::PluginSettings group (programSettings, manager, registry);
        auto page = group.createEditor();
        auto* videoPage = dynamic_cast<druvo::PluginSettingsComponent*> (page.get());
        ASSERT_NE (videoPage, nullptr);
        EXPECT_EQ (druvo::PluginSettingsComponent::getOpenPage(), videoPage);
        EXPECT_FALSE (videoPage->isPluginFileFound());
        ASSERT_NE (videoPage->getStatusLabel(), nullptr);
        EXPECT_EQ (videoPage->getStatusLabel()->getName(), "teasingLabel");
        EXPECT_EQ (videoPage->getStatusLabel()->getText(), c.status);
        EXPECT_EQ (videoPage->getFooter(), nullptr);
        EXPECT_TRUE (druvo::isInstalledPluginIncompatible (registry));
        videoPage->showLoadingLabel();
        ASSERT_NE (videoPage->getLoadingLabel(), nullptr);
        EXPECT_EQ (videoPage->getLoadingLabel()->getName(), "OndrixLoading");
        EXPECT_EQ (videoPage->getLoadingLabel()->getText(), "Loading plugin...");
        page.reset();
        EXPECT_EQ (druvo::PluginSettingsComponent::getOpenPage(), nullptr);
        folder.getFile().deleteRecursively();
    }
    druvo::pluginPath() = {};
}

TEST (VideoPluginPage, AFooterWithoutADescriptionReadsNA)
{
    druvo::VideoPluginManager manager;
    druvo::VersionFooter footer ("/nowhere/" + druvo::getVideoPluginFileName(), manager);
    const juce::StringArray expected { "N/A", "N/A", "", "N/A", "N/A" };
    for (int row = 0; row < druvo::VersionFooter::numRows; ++row)
        EXPECT_EQ (footer.getValueLabel (row).getText(), expected[row]) << row;
    EXPECT_EQ (footer.getKeyLabel (2).getText(), "Minimal TandroDeck version:");
    EXPECT_EQ (footer.getWantedHeight(), 180);

    footer.setSize (400, footer.getWantedHeight());
    EXPECT_TRUE (footer.getKeyLabel (0).isVisible());
    EXPECT_FALSE (footer.getKeyLabel (1).isVisible()) << "collapsed, only the name row shows";
    EXPECT_FALSE (footer.isTimerRunning());
    footer.getExpandButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (footer.isExpanded());
    EXPECT_EQ (footer.getExpandButton().getButtonText(), "-");
    EXPECT_EQ (footer.getExpandButton().getTooltip(), "Less infos");
    EXPECT_TRUE (footer.getKeyLabel (4).isVisible());
    EXPECT_EQ (footer.getKeyLabel (4).getY(), footer.getHeight() - 40);
    EXPECT_EQ (footer.getKeyLabel (0).getY(), footer.getHeight() - 40 - 4 * druvo::VersionFooter::rowHeight);
    EXPECT_TRUE (footer.isTimerRunning());
}

TEST (VideoPluginText, TextsOverTheLimitAreRefused)
{
    const std::string big ((size_t) druvo::PluginInterface::maximumTextLength + 1, 'x');
    EXPECT_EQ (druvo::PluginInterface::boundedText (big.c_str()), "");
    EXPECT_EQ (druvo::PluginInterface::boundedText (nullptr), "");
    EXPECT_EQ (druvo::PluginInterface::boundedText ("<m/>"), "<m/>");
}

//==============================================================================
// The plug-in following and driving the mixer and the decks, through the
// adapter, with a plug-in object that records what reaches it.
class RecordingPlugin final : public pluginsdk::PluginObjectWithoutControls
{
public:

    bool getCrossfaderGains (float& left, float& right) override
    {
        if (! supplyGains)
            return false;
        left = gains[0];
        right = gains[1];
        return true;
    }
    void filterChannelLevel (int channel, float* level) override
    {
        calls.add ("filterChannelLevel " + juce::String (channel));
        *level = filtered;
    }
    bool setChannelLevel (int channel, float level) override
    {
        calls.add ("setChannelLevel " + juce::String (channel) + " " + juce::String (level, 2));
        return takeLevels;
    }
    bool setCrossfader (float, float, float position, int) override
    {
        calls.add ("setCrossfader " + juce::String (position, 2));
        return takeCrossfader;
    }
    void crossfaderAssignmentChanged (int side, int channel) override { calls.add ("assignment " + juce::String (side) + " " + juce::String (channel)); }
    void fxStateChanged (int section, int selection, bool on, double depth, double amount) override
    {
        calls.add ("65 " + juce::String (section) + " " + juce::String (selection) + " " + juce::String ((int) on) + " "
                   + juce::String (depth, 2) + " " + juce::String (amount, 2));
    }
    void fxInputChanged (int input, int section) override { calls.add ("64 " + juce::String (input) + " " + juce::String (section)); }
    void channelFaderMoved (int channel, float level) override { calls.add ("channelFaderMoved " + juce::String (channel) + " " + juce::String (level, 2)); }

    void notify78() override { calls.add ("78"); }
    void notify79() override { calls.add ("79"); }
    void notify80() override { calls.add ("80"); }
    void notify81() override { calls.add ("81"); }
    void notify94() override { calls.add ("94"); }
    void notify116() override { calls.add ("116"); }
    void notify117() override { calls.add ("117"); }
    void notify118() override { calls.add ("118"); }
    void notify119() override { calls.add ("119"); }
    void notify120() override { calls.add ("120"); }
    void notify121() override { calls.add ("121"); }
    void notify122() override { calls.add ("122"); }
    void notify123() override { calls.add ("123"); }
    void notify124() override { calls.add ("124"); }
    void notify125() override { calls.add ("125"); }
    void notify126() override { calls.add ("126"); }
    void notify127() override { calls.add ("127"); }
    void notify128() override { calls.add ("128"); }
    void notify129() override { calls.add ("129"); }
    void notify130() override { calls.add ("130"); }
    void notify131() override { calls.add ("131"); }
    void notify132() override { calls.add ("132"); }
    void notify133() override { calls.add ("133"); }
    void notify137() override { calls.add ("137"); }
    void notify140() override { calls.add ("140"); }
    void notify142() override { calls.add ("142"); }
    void beatClockChanged (bool flag, double beatRatio, double barRatio) override
    {
        calls.add ("141 " + juce::String ((int) flag) + " " + juce::String (beatRatio, 2) + " " + juce::String (barRatio, 2));
    }
    void notify82() override { calls.add ("82"); }
    void notify86() override { calls.add ("86"); }
    void notify87() override { calls.add ("87"); }
    void notify88() override { calls.add ("88"); }
    void notify90() override { calls.add ("90"); }
    void notify91() override { calls.add ("91"); }
    void notify95() override { calls.add ("95"); }
    void notify96() override { calls.add ("96"); }
    void notify98() override { calls.add ("98"); }
    void notify99() override { calls.add ("99"); }
    void notify100() override { calls.add ("100"); }
    void notify101() override { calls.add ("101"); }
    void notify102() override { calls.add ("102"); }
    void notify103() override { calls.add ("103"); }
    void notify107() override { calls.add ("107"); }
    void notify109() override { calls.add ("109"); }
    void notify110() override { calls.add ("110"); }
    void notify111() override { calls.add ("111"); }
    void notify112() override { calls.add ("112"); }
    void notify113() override { calls.add ("113"); }
    void notify114() override { calls.add ("114"); }
    void notify115() override { calls.add ("115"); }
    void notify134() override { calls.add ("134"); }
    void notify135() override { calls.add ("135"); }
    void notify139() override { calls.add ("139"); }
    void cueStateChanged (juce::uint8 deck, int state) override { calls.add ("85 " + juce::String ((int) deck) + " " + juce::String (state)); }
    void cuePointChanged (juce::uint8 deck, double position, int valid) override
    {
        calls.add ("84 " + juce::String ((int) deck) + " " + juce::String (position, 0) + " " + juce::String (valid));
    }
    void locatorChanged (juce::uint8 deck, int locator, double position) override
    {
        calls.add ("93 " + juce::String ((int) deck) + " " + juce::String (locator) + " " + juce::String (position, 0));
    }
    void activeLoopChanged (juce::uint8 deck, bool valid) override { calls.add ("104 " + juce::String ((int) deck) + " " + juce::String ((int) valid)); }
    void loopFlagsChanged (juce::uint8 deck, bool valid) override { calls.add ("105 " + juce::String ((int) deck) + " " + juce::String ((int) valid)); }
    void loopOff (juce::uint8 deck, bool valid) override { calls.add ("106 " + juce::String ((int) deck) + " " + juce::String ((int) valid)); }

    juce::AudioFormat** getMediaFormats (int& count) override
    {
        count = formatCount;
        return formats;
    }

    juce::AudioFormat* formats[20] {};
    int formatCount = 0;
    juce::StringArray calls;
    bool supplyGains = false, takeLevels = false, takeCrossfader = false;
    float gains[2] { 0.0f, 0.0f };
    float filtered = 0.0f;
};

struct ActiveAdapter
{
    ActiveAdapter() : plugin (new RecordingPlugin()), adapter (plugin) { adapter.setActive (true); }
    RecordingPlugin* plugin;
    druvo::PluginInterface adapter;
};

TEST (VideoPluginMixer, CrossfaderGainsAreCheckedAndClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case { float left, right; bool taken; float wantLeft, wantRight; };
    const Case cases[] = {
        { 0.0f, 1.0f, true, 0.0f, 1.0f },
        { 0.25f, 0.75f, true, 0.25f, 0.75f },
        { -0.5f, 2.0f, true, 0.0f, 1.0f },
        { nan, 0.5f, false, 0.9f, 0.9f },
        { 0.5f, inf, false, 0.9f, 0.9f },
        { -inf, 0.5f, false, 0.9f, 0.9f },
    };
    for (const auto& c : cases)
    {
        ActiveAdapter a;
        a.plugin->supplyGains = true;
        a.plugin->gains[0] = c.left;
        a.plugin->gains[1] = c.right;
        float left = 0.9f, right = 0.9f;
        EXPECT_EQ (a.adapter.queryCrossfaderGains (left, right), c.taken) << c.left << " " << c.right;
        EXPECT_EQ (left, c.wantLeft);
        EXPECT_EQ (right, c.wantRight);
    }

    // Inactive, or the plug-in supplies nothing: no take-over.
    ActiveAdapter a;
    float left = 0.9f, right = 0.9f;
    EXPECT_FALSE (a.adapter.queryCrossfaderGains (left, right));
    a.plugin->supplyGains = true;
    a.adapter.setActive (false);
    EXPECT_FALSE (a.adapter.queryCrossfaderGains (left, right));
}

TEST (VideoPluginMixer, OnlyTheKeptFadersAreOfferedToThePlugin)
{
    ActiveAdapter a;
    druvo::ChannelFaderWithVuMeterAudioProcessor kept (2, druvo::ChannelFaderWithVuMeterAudioProcessor::preFader);
    druvo::ChannelFaderWithVuMeterAudioProcessor other (2, druvo::ChannelFaderWithVuMeterAudioProcessor::preFader);
    a.adapter.setChannelFader (2, &kept);
    EXPECT_EQ (a.adapter.channelIndexOf (&kept), 2);
    EXPECT_EQ (a.adapter.channelIndexOf (&other), -1);
    EXPECT_EQ (a.adapter.channelIndexOf (nullptr), -1);

    float level = 0.8f;
    EXPECT_FALSE (a.adapter.filterChannelLevel (&other, level));
    EXPECT_EQ (level, 0.8f);
    a.plugin->filtered = 0.3f;
    EXPECT_TRUE (a.adapter.filterChannelLevel (&kept, level));
    EXPECT_FLOAT_EQ (level, 0.3f);
    a.plugin->filtered = 7.0f;
    EXPECT_TRUE (a.adapter.filterChannelLevel (&kept, level));
    EXPECT_EQ (level, 1.0f);
    a.plugin->filtered = std::numeric_limits<float>::quiet_NaN();
    level = 0.4f;
    EXPECT_FALSE (a.adapter.filterChannelLevel (&kept, level));
    EXPECT_EQ (level, 0.4f);

    EXPECT_FALSE (a.adapter.offerChannelLevel (&other, 0.5f));
    a.plugin->takeLevels = true;
    EXPECT_TRUE (a.adapter.offerChannelLevel (&kept, 0.5f));
    EXPECT_TRUE (a.plugin->calls.contains ("setChannelLevel 2 0.50"));

    // The shell sets the level without the plug-in's hook, and reads it through it.
    a.plugin->calls.clear();
    a.adapter.setChannelFaderLevel (2, 0.6f, 0);
    EXPECT_FLOAT_EQ (kept.getLevel (true), 0.6f);
    EXPECT_FALSE (a.plugin->calls.joinIntoString ("|").contains ("setChannelLevel"));
    a.plugin->filtered = 0.2f;
    float read = -1.0f;
    a.adapter.getChannelFaderLevel (2, read);
    EXPECT_FLOAT_EQ (read, 0.2f) << "read past the plug-in's hook";
    a.adapter.getChannelFaderLevel (7, read);
    EXPECT_EQ (read, 0.0f);
    a.adapter.getChannelFaderLevel (-1, read);
    EXPECT_EQ (read, 0.0f);
    a.adapter.setChannelFaderLevel (5, 0.1f, 0); // no such channel: nothing
    a.adapter.setChannelFader (2, nullptr);
}

TEST (VideoPluginMixer, ANullObjectAnswersFalseEverywhere)
{
    druvo::PluginInterface adapter (nullptr);
    adapter.setActive (true);
    druvo::ChannelFaderWithVuMeterAudioProcessor fader (2, druvo::ChannelFaderWithVuMeterAudioProcessor::preFader);
    adapter.setChannelFader (0, &fader);
    float left = 0.5f, right = 0.5f, level = 0.5f;
    EXPECT_FALSE (adapter.queryCrossfaderGains (left, right));
    EXPECT_FALSE (adapter.filterChannelLevel (&fader, level));
    EXPECT_FALSE (adapter.offerChannelLevel (&fader, 0.1f));
    EXPECT_FALSE (adapter.offerCrossfader (0.0f, 1.0f, 1.0f, 0));
    EXPECT_FALSE (adapter.wantsNotifications ("Mixer"));
    EXPECT_EQ (adapter.getNumLayoutModifications(), 0);
    EXPECT_EQ (adapter.getCrossfaderSideLevel (0), 0.0f);
    EXPECT_EQ (adapter.getDeckPosition (0), -1.0);
    adapter.crossfaderAssignmentChanged (-1, 1);
    adapter.playbackStateChanged (nullptr, 0, true);
    adapter.setChannelFader (0, nullptr);
}

TEST (VideoPluginDecks, EachDeckNotificationReachesItsPlace)
{
    ActiveAdapter a;
    auto& l = a.adapter;
    struct Case { std::function<void()> call; const char* expected; };
    const Case cases[] = {
        { [&] { l.trackChanged (nullptr); }, "109" },
        { [&] { l.positionChanged (nullptr, 10.0); }, "113" },
        { [&] { l.directionChanged (nullptr, false); }, "86" },
        { [&] { l.playbackStateChanged (nullptr, 0, true); }, "112" },
        { [&] { l.pitchChanged (nullptr, 0.0, 1.0, true); }, "110" },
        { [&] { l.pitchModeChanged (nullptr, 1); }, "111" },
        { [&] { l.pitchRangeChanged (nullptr, 1); }, "95" },
        { [&] { l.vinylModeChanged (nullptr, 1); }, "139" },
        { [&] { l.cueStateChanged (nullptr, 2); }, "85 0 2" },
        { [&] { l.cuePointChanged (nullptr, 1500.0, true); }, "84 0 1500 1" },
        { [&] { l.locatorChanged (nullptr, 3, tracks::CueLoop (2500.0, -1.0), true); }, "93 0 3 2500" },
        { [&] { l.loopEngaged (nullptr); }, "105 0 0" },
        { [&] { l.loopDisengaged (nullptr); }, "106 0 0" },
        { [&] { druvo::LoopRange r; r.set (0.0, 500.0); l.activeLoopChanged (nullptr, r); }, "104 0 1" },
        { [&] { l.tempoChanged (nullptr, 120.0); }, "99" },
        { [&] { l.bendStateChanged (nullptr, true, false); }, "82" },
        { [&] { l.pitchStepStateChanged (nullptr, true, false, false); }, "96" },
        { [&] { l.endOfTrackAlarmChanged (nullptr, true); }, "101" },
        { [&] { l.beatFlashChanged (nullptr, true); }, "79" },
        { [&] { l.trackModified (nullptr); }, "107" },
        { [&] { l.externallyControlledChanged (nullptr, true); }, "87" },
        { [&] { l.externalControlStateChanged (nullptr, 1, false, true); }, "88" },
        { [&] { l.leadInOutChanged (nullptr, 0.0, 1.0); }, "102" },
        { [&] { l.keylockChanged (nullptr, true); }, "90" },
        { [&] { l.gainChanged (nullptr, -3.0f); }, "115" },
        { [&] { l.loadProgressChanged (nullptr, nullptr); }, "100" },
        { [&] { l.audioPlaybackSettingsChanged (nullptr, 44100.0, 512); }, "98" },
        { [&] { l.smartSeekLengthChanged (nullptr, 2); }, "135" },
        { [&] { l.smartSeekChanged (nullptr, false, true); }, "134" },
        { [&] { l.loadingStateChanged (nullptr, false, true); }, "103" },
        { [&] { l.slipStateChanged (nullptr, true, true); }, "91" },
        { [&] { l.duplicateRequested (nullptr); }, "114" },
    };
    for (const auto& c : cases)
    {
        a.plugin->calls.clear();
        c.call();
        EXPECT_EQ (a.plugin->calls.joinIntoString ("|"), c.expected);
    }

    // Those not passed on reach nothing.
    a.plugin->calls.clear();
    l.trackChanging (nullptr);
    l.slipPositionChanged (nullptr, 5.0);
    l.waitQuantizeChanged (nullptr, true);
    l.loopAdjustModeChanged (nullptr, 1);
    l.artworkChanged (nullptr);
    l.peaksChanged (nullptr);
    l.safelyBreakableChanged (nullptr, true);
    EXPECT_TRUE (a.plugin->calls.isEmpty()) << a.plugin->calls.joinIntoString ("|");
}

TEST (VideoPluginShell, MessagesNameTheProgram)
{
    EXPECT_EQ (druvo::PluginInterface::messageText ("Tandro needs the video plug-in; restart Tandro.", "TandroDeck"),
               "TandroDeck needs the video plug-in; restart TandroDeck.");
    ActiveAdapter a;
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
    juce::String title, text;
    a.adapter.showAlert = [&] (juce::MessageBoxIconType i, const juce::String& t, const juce::String& m) { icon = i; title = t; text = m; };
    a.adapter.showMessage (2, "Video", "Tandro lost the screen");
    EXPECT_EQ (icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (title, "Video");
    EXPECT_TRUE (text.endsWith (" lost the screen"));
    EXPECT_FALSE (text.startsWith ("Tandro ")) << text;
    a.adapter.showMessage (9, nullptr, nullptr);
    EXPECT_EQ (icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_TRUE (title.isEmpty() && text.isEmpty());

    std::unique_ptr<settings::BoolPropertyEditor> boolEditor (a.adapter.createBoolEditor());
    EXPECT_NE (boolEditor, nullptr);
    std::unique_ptr<settings::ListPropertyEditor> listEditor (a.adapter.createListEditor ({ "one", "two" }));
    EXPECT_NE (listEditor, nullptr);
}

TEST_F (VideoPluginHost, TheStandInTakesTheCrossfaderOverByItsCommand)
{
    load ("full");
    manager.setAllPluginsActive();
    float left = 0.5f, right = 0.5f;
    EXPECT_FALSE (manager.queryCrossfaderGains (&left, &right));
    EXPECT_EQ (manager.getCommandName (0x20101), "Stand-in Crossfader");
    ASSERT_TRUE (manager.performCommand (0x20101));
    EXPECT_TRUE (manager.isCommandTicked (0x20101));
    ASSERT_TRUE (manager.queryCrossfaderGains (&left, &right));
    EXPECT_EQ (left, 0.0f);
    EXPECT_EQ (right, 1.0f);
    EXPECT_FALSE (manager.queryCrossfaderGains (nullptr, &right));

    manager.notifyCrossfaderAssignment (1, 3);
    EXPECT_TRUE (lines().contains ("crossfaderAssignmentChanged 1 3"));
    EXPECT_FALSE (manager.interceptCrossfader (0.0f, 1.0f, 1.0f, 0));
    EXPECT_TRUE (lines().contains ("setCrossfader 1.00"));

    // Detached, the audio side no longer reaches it.
    manager.detachAll();
    EXPECT_FALSE (manager.queryCrossfaderGains (&left, &right));
}

TEST_F (VideoPluginHost, TheAudioSideAsksWhileThePluginIsAttachedAndDetached)
{
    load ("full");
    manager.setAllPluginsActive();
    ASSERT_TRUE (manager.performCommand (0x20101));
    std::atomic<bool> stop { false };
    std::atomic<int> taken { 0 }, asked { 0 };
    std::thread audio ([&]
    {
        while (! stop.load())
        {
            float left = 0.5f, right = 0.5f;
            if (manager.queryCrossfaderGains (&left, &right))
            {
                if (left != 0.0f || right != 1.0f)
                    taken = -1000000;
                ++taken;
            }
            ++asked;
        }
    });
    for (int i = 0; i < 20; ++i)
    {
        manager.detachAll();
        manager.setAllPluginsActive();
    }
    // Attached now: on a loaded machine the thousand questions can all have
    // come while it was detached, so it asks on (within a deadline) until
    // the plug-in has answered one.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (asked.load() < 1000 || (taken.load() == 0 && juce::Time::getMillisecondCounter() < deadline))
        std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_GT (taken.load(), 0);
}
TEST (VideoPluginFormats, FormatsAreBoundedAndNullsSkipped)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    struct Case { std::vector<juce::AudioFormat*> given; int count; int expected; };
    const Case cases[] = {
        { {}, 0, 0 },
        { { &wav }, -3, 0 },
        { { &wav, nullptr, &aiff }, 3, 2 },
        { { &wav, &wav }, 2, 1 },
        { std::vector<juce::AudioFormat*> (20, &wav), 20, 1 },
    };
    for (const auto& c : cases)
    {
        ActiveAdapter a;
        for (size_t i = 0; i < c.given.size(); ++i)
            a.plugin->formats[i] = c.given[i];
        a.plugin->formatCount = c.count;
        EXPECT_EQ (a.adapter.getMediaFormats().size(), c.expected) << c.count;
    }
    druvo::PluginInterface none (nullptr);
    EXPECT_TRUE (none.getMediaFormats().isEmpty());
    EXPECT_FALSE (none.ownsReader (nullptr));
}

TEST_F (VideoPluginHost, TheStandInsFormatIsAddedAtAttachAndRemovedAtDetach)
{
    druvo::test::ScopedEngine engine;
    auto* formats = druvo::MediaFormatManager::getInstance();
    ASSERT_NE (formats, nullptr);
    load ("full");
    EXPECT_FALSE (formats->getFormatNames().contains ("Stand-in Video")) << "added before the attach";
    manager.setAllPluginsActive();
    EXPECT_TRUE (formats->getFormatNames().contains ("Stand-in Video")) << formats->getFormatNames().joinIntoString ("|");
    auto* adapter = manager.getInterface (druvo::getVideoPluginFileName());
    ASSERT_NE (adapter, nullptr);
    ASSERT_EQ (adapter->getRegisteredFormats().size(), 1);
    EXPECT_TRUE (manager.isPluginFormat (adapter->getRegisteredFormats()[0]));
    juce::WavAudioFormat wav;
    EXPECT_FALSE (manager.isPluginFormat (&wav));
    EXPECT_FALSE (manager.isPluginFormat (nullptr));
    manager.detachAll();
    EXPECT_FALSE (formats->getFormatNames().contains ("Stand-in Video"));
    EXPECT_TRUE (adapter->getRegisteredFormats().isEmpty());
}
TEST (VideoPluginFx, SelectionsWrapAndPickTheirEffect)
{
    struct Case { int selection, count, wrapped; };
    const Case cases[] = { { 1, 4, 1 }, { 0, 4, 4 }, { 5, 4, 1 }, { -5, 4, 3 }, { 4, 4, 4 }, { 3, 0, 3 }, { 2, 1, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (druvo::VideoPluginManager::wrapSelection (c.selection, c.count), c.wrapped) << c.selection << " of " << c.count;

    const std::pair<int, int> picks[] = { { 0, 0 }, { 1, 0 }, { 3, 2 }, { -2, 0 } };
    for (const auto& [selection, index] : picks)
        EXPECT_EQ (druvo::PluginInterface::effectIndexForSelection (selection), index) << selection;

    // Without a session there is no section: nothing is set, the state reads empty.
    druvo::PluginInterface adapter (nullptr);
    adapter.setFxState (0, 3, true, 0.5, 0.5);
    bool on = true;
    int selection = 9;
    double depth = 1.0, amount = 1.0;
    adapter.getFxState (0, on, selection, depth, amount);
    EXPECT_FALSE (on);
    EXPECT_EQ (selection, 0);
    adapter.getFxState (7, on, selection, depth, amount);
    EXPECT_EQ (depth, 0.0);
}

TEST_F (VideoPluginHost, TheStandInTakesTheEffectChoiceWrapped)
{
    EXPECT_FALSE (manager.forwardFxOption (0, 1, 4)) << "no plug-in yet";
    load ("full");
    EXPECT_FALSE (manager.forwardFxOption (0, 1, 4)) << "taken before the attach";
    manager.setAllPluginsActive();
    EXPECT_TRUE (manager.forwardFxOption (0, 0, 4));
    EXPECT_TRUE (lines().contains ("setFxSelection 0 4"));
    EXPECT_TRUE (manager.forwardFxOption (1, 6, 4));
    EXPECT_TRUE (lines().contains ("setFxSelection 1 2"));
    EXPECT_FALSE (manager.forwardFxOption (2, 1, 4)) << "no third section";
    EXPECT_FALSE (manager.switchFx (0, true));
    EXPECT_FALSE (manager.controlsFxSection (0));
    EXPECT_FALSE (manager.queryFxDisplayState (0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE (manager.performFxControl (0, nullptr));
}
} // namespace

//==============================================================================
TEST (VideoPluginSamplers, EachSamplerNotificationReachesItsPlace)
{
    ActiveAdapter a;
    auto& l = a.adapter.getSamplePlayerListener();
    struct Case { std::function<void()> call; const char* expected; };
    const Case cases[] = {
        { [&] { l.sampleChanged (nullptr); }, "127" },
        { [&] { l.sampleAboutToChange (nullptr); }, "126" },
        { [&] { l.playPositionChanged (nullptr, 5.0); }, "131" },
        { [&] { l.playbackStateChanged (nullptr, 0, true); }, "130" },
        { [&] { l.pitchChanged (nullptr, 0.0f, 1.0); }, "128" },
        { [&] { l.pitchModeChanged (nullptr, 1); }, "129" },
        { [&] { l.loopSwitchedOn (nullptr); }, "123" },
        { [&] { l.loopSwitchedOff (nullptr); }, "124" },
        { [&] { l.activeLoopChanged (nullptr, druvo::LoopRange()); }, "122" },
        { [&] { l.tempoChanged (nullptr, 120.0); }, "117" },
        { [&] { l.endWarningChanged (nullptr, true); }, "119" },
        { [&] { l.sampleInfoChanged (nullptr); }, "125" },
        { [&] { l.loopRangeChanged (nullptr, 0.0, 500.0); }, "120" },
        { [&] { l.gainChanged (nullptr, -3.0f); }, "133" },
        { [&] { l.readyRangeChanged (nullptr, core::TimeRange()); }, "118" },
        { [&] { l.audioSettingsChanged (nullptr, 44100.0, 512); }, "116" },
        { [&] { l.loadingChanged (nullptr, true, false); }, "121" },
        { [&] { l.notified (nullptr); }, "132" },
        { [&] { l.volumeChanged (nullptr, 0.5f); }, "140" },
        { [&] { l.muteChanged (nullptr, true); }, "94" },
        { [&] { l.syncChanged (nullptr, true); }, "137" },
        // Not passed on.
        { [&] { l.bendChanged (nullptr, true, false); }, "" },
        { [&] { l.playModeChanged (nullptr, 1); }, "" },
        { [&] { l.loopSizeChanged (nullptr, 4); }, "" },
    };
    for (const auto& c : cases)
    {
        a.plugin->calls.clear();
        c.call();
        EXPECT_EQ (a.plugin->calls.joinIntoString ("|"), c.expected);
    }

    // Without an object nothing is reached and nothing breaks.
    druvo::PluginInterface empty (nullptr);
    empty.getSamplePlayerListener().sampleChanged (nullptr);
}

namespace
{
class FixedClock final : public druvo::BeatClock
{
public:
    double msToPreviousBeat (int resolution, double) const override { return resolution == tracks::BeatGridBase::oneBar ? barBack : sixteenBack; }
    double msToNextBeat (int resolution, double) const override { return resolution == tracks::BeatGridBase::oneBar ? barAhead : 0.0; }
    double msToNearestBeat (int, double) const override { return 0.0; }
    double getTempo (bool) const override { return 120.0; }
    bool isRunning() const override { return true; }
    bool hasTempoChanged() const override { return false; }
    double barBack = 0.0, barAhead = 0.0, sixteenBack = 0.0;
};
} // namespace

TEST (VideoPluginDecks, TheBeatClockGivesItsPlaceInTheBarAndInSixteenBeats)
{
    struct Case { double back, ahead, sixteen, beat, bar; };
    const Case cases[] = {
        { -500.0, 1500.0, -4500.0, 25.0, 56.25 },
        { 0.0, 2000.0, 0.0, 0.0, 0.0 },
        { -2000.0, 0.0, -8000.0, 100.0, 100.0 },
        { 0.0, 0.0, -300.0, 0.0, 0.0 }, // no bar: no division by zero
        { std::numeric_limits<double>::quiet_NaN(), 1.0, 0.0, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        FixedClock clock;
        clock.barBack = c.back;
        clock.barAhead = c.ahead;
        clock.sixteenBack = c.sixteen;
        const auto [beat, bar] = druvo::PluginInterface::beatClockRatios (clock);
        EXPECT_DOUBLE_EQ (beat, c.beat) << c.back << " " << c.ahead;
        EXPECT_DOUBLE_EQ (bar, c.bar) << c.back << " " << c.ahead;
    }

    ActiveAdapter a;
    FixedClock clock;
    clock.barBack = -1000.0;
    clock.barAhead = 1000.0;
    clock.sixteenBack = -6000.0;
    a.adapter.beatClockChanged (clock, 1);
    a.adapter.beatClockTicked (clock, 1, 1.0, 0.0);
    a.adapter.beatClockValue (clock, 0.5);
    a.adapter.editorShownChanged (nullptr, true);
    a.adapter.beatRangeChanged (nullptr);
    a.adapter.gridChanged (nullptr);
    EXPECT_EQ (a.plugin->calls.joinIntoString ("|"), "141 1 50.00 75.00|142|81|78|80");
}

namespace
{
struct StateRecorder final : public control::StateChangeListener
{
    void stateChanged (const control::ControlState& state) override { states.add (state.toString()); }
    juce::StringArray states;
};

// The program's control centre, heard, for the shell's calls.
class VideoPluginShellCentre : public ::testing::Test
{
protected:
    VideoPluginShellCentre()
    {
        program::setControlCenter (&centre);
        centre.addStateChangeListener (&recorder);
    }
    ~VideoPluginShellCentre() override
    {
        centre.removeStateChangeListener (&recorder);
        program::setControlCenter (nullptr);
    }
    control::ControlCenter centre;
    StateRecorder recorder;
};
} // namespace

TEST_F (VideoPluginShellCentre, BroadcastsAndTakeOverRecordsGoThroughTheControlCentre)
{
    {
        ActiveAdapter a;
        a.adapter.broadcastLogicState (9, 1, 7, true);
        a.adapter.broadcastIntegerState (9, 1, 8, 3);
        a.adapter.broadcastLogicState (300, 1, 7, true); // no such family: nothing
        a.adapter.broadcastIntegerState (9, -1, 8, 3);
        ASSERT_EQ (recorder.states.size(), 2) << recorder.states.joinIntoString ("|");
        EXPECT_EQ (recorder.states[0], control::ControlState (control::ControlAddress (9, 1, 7), control::ControlValue::logic (true)).toString());
        EXPECT_EQ (recorder.states[1], control::ControlState (control::ControlAddress (9, 1, 8), control::ControlValue::integer (3)).toString());

        const control::ControlAddress address (9, 1, 7);
        void* first = a.adapter.getTakeOverState (address);
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (a.adapter.getTakeOverState (address), first) << "the record is made once";
        centre.setTakeOverToken (address, 5);
        EXPECT_EQ (*static_cast<int*> (first), 5);
        EXPECT_NE (a.adapter.getTakeOverState (control::ControlAddress (9, 1, 9)), first);

        // Without a collection or a session: empty answers, nothing done.
        const char* location = a.adapter.getTrackLocation (42);
        ASSERT_NE (location, nullptr);
        EXPECT_STREQ (location, "");
        a.adapter.markTrackPlayed (42);
        a.adapter.setCrossfaderPosition (0.25, true, true);
        a.adapter.notifyFxChanged (0);
        a.adapter.notifyFxChanged (-3);
        EXPECT_NE (a.adapter.getDataSourceRegistry(), nullptr);
    }
}

TEST_F (VideoPluginShellCentre, CallsOffTheMessageThreadAreRefused)
{
    {
        ActiveAdapter a;
        druvo::ChannelFaderWithVuMeterAudioProcessor fader (2, druvo::ChannelFaderWithVuMeterAudioProcessor::preFader);
        fader.setLevel (0.7f, true);
        a.adapter.setChannelFader (1, &fader);
        double position = 0.0;
        float side = -1.0f, level = -1.0f;
        const char* location = nullptr;
        void* record = &position;
        bool condition = true;
        std::thread other ([&]
        {
            position = a.adapter.getDeckPosition (0);
            side = a.adapter.getCrossfaderSideLevel (0);
            location = a.adapter.getTrackLocation (1);
            record = a.adapter.getTakeOverState (control::ControlAddress (9, 1, 7));
            a.adapter.getChannelFaderLevel (1, level);
            a.adapter.setChannelFaderLevel (1, 0.1f, 0);
            a.adapter.broadcastLogicState (9, 1, 7, true);
            condition = a.adapter.evaluateCondition ("true", 0);
        });
        other.join();
        EXPECT_EQ (position, -1.0);
        EXPECT_EQ (side, 0.0f);
        ASSERT_NE (location, nullptr);
        EXPECT_STREQ (location, "");
        EXPECT_EQ (record, nullptr);
        EXPECT_EQ (level, 0.0f);
        EXPECT_FLOAT_EQ (fader.getLevel (true), 0.7f) << "a refused call changed the fader";
        EXPECT_FALSE (condition);
        EXPECT_TRUE (recorder.states.isEmpty()) << recorder.states.joinIntoString ("|");
        a.adapter.setChannelFader (1, nullptr);
    }
}

// Inside the namespace of its fixture, whose name the engine's class shares.
namespace
{
TEST_F (VideoPluginHost, TheUnloadPurgesTheMessageMemoryBeforeTheLibraryGoes)
{
    load ("full");
    manager.setAllPluginsActive();
    int purges = 0;
    bool destroyedFirst = false;
    manager.purgeMessageMemory = [&]
    {
        ++purges;
        destroyedFirst = lines().contains ("destructor");
    };
    manager.askToContinue = [] (const juce::String&, const juce::String&, std::function<void (bool)> answer) { answer (true); };
    manager.unloadPluginNamed (druvo::getVideoPluginFileName(), false);
    for (int i = 0; i < 5 && manager.getPendingRequest() != druvo::VideoPluginManager::none; ++i)
        manager.runPendingRequest();
    EXPECT_FALSE (manager.isLoaded (druvo::getVideoPluginFileName()));
    EXPECT_EQ (purges, 1);
    EXPECT_FALSE (destroyedFirst) << "the pool was purged after the plug-in went";
    EXPECT_TRUE (lines().contains ("destructor"));
}
} // namespace

namespace
{
TEST (VideoPluginFx, TheKeptSectionsTellTheirStateAndTheMixerTheirInputs)
{
    druvo::test::EngineSettings settings;
    druvo::SessionAudioProcessor session (druvo::PlayerSessionDeck::createFactory(), &settings.manager);
    auto* first = session.getFxSlot (0);
    auto* second = session.getFxSlot (1);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    ActiveAdapter a;

    a.adapter.setFxSection (0, first);
    ASSERT_EQ (a.plugin->calls.size(), 1) << "the section announces itself when handed over";
    EXPECT_TRUE (a.plugin->calls[0].startsWith ("65 0 ")) << a.plugin->calls[0];
    a.plugin->calls.clear();
    first->setDepth (0.25);
    ASSERT_FALSE (a.plugin->calls.isEmpty());
    const auto expected = "65 0 " + juce::String (first->getSelection() + 1) + " " + juce::String ((int) first->isOn()) + " 0.25 "
                          + juce::String (first->getAmount(), 2);
    EXPECT_EQ (a.plugin->calls[a.plugin->calls.size() - 1], expected);
    a.plugin->calls.clear();
    second->setDepth (0.75);
    EXPECT_TRUE (a.plugin->calls.isEmpty()) << "a section the adapter does not keep: " << a.plugin->calls.joinIntoString ("|");

    session.addFxInputListener (&a.adapter);
    session.setFxInput (1, 2);
    session.setFxInput (1, 2);
    EXPECT_EQ (a.plugin->calls, juce::StringArray ("64 2 2")) << "told once, with the section's number";
    a.plugin->calls.clear();
    session.sendFxInputs (a.adapter);
    EXPECT_EQ (a.plugin->calls, juce::StringArray ("64 0 1", "64 2 2"));
    session.removeFxInputListener (&a.adapter);

    a.plugin->calls.clear();
    a.adapter.setFxSection (0, nullptr);
    a.adapter.setFxSection (7, second);
    first->setDepth (0.5);
    second->setDepth (0.5);
    session.setFxInput (0, 3);
    EXPECT_TRUE (a.plugin->calls.isEmpty()) << a.plugin->calls.joinIntoString ("|");

    // Deactivated, the adapter lets go of its sections.
    a.adapter.setFxSection (1, second);
    a.adapter.setActive (false);
    a.plugin->calls.clear();
    second->setDepth (0.1);
    EXPECT_TRUE (a.plugin->calls.isEmpty()) << a.plugin->calls.joinIntoString ("|");
}

TEST (VideoPluginFx, AStoredSelectionPicksItsEffectWrapped)
{
    struct Case { int stored, count, index; };
    const Case cases[] = { { 1, 4, 0 }, { 0, 4, 3 }, { 2, 4, 1 }, { 5, 4, 0 }, { -1, 4, 2 }, { 3, 0, 0 }, { 1, 1, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (druvo::PluginInterface::storedSelectionIndex (c.stored, c.count), c.index) << c.stored << " of " << c.count;
}

TEST_F (VideoPluginHost, TheCoversAndTheAnalysisGoToTheAttachedPlugin)
{
    int covers = 7;
    EXPECT_FALSE (manager.forwardDeckEvent (1));
    EXPECT_FALSE (manager.queryCoversState (covers));
    EXPECT_EQ (covers, 7);
    load ("full");
    EXPECT_FALSE (manager.hasAttachedPlugin());
    manager.analyseTrack ("/music/standin-analyse.mov", nullptr, 0.0, 20.0);
    EXPECT_FALSE (lines().joinIntoString ("\n").contains ("analyse ")) << "analysed before it was attached";

    manager.setAllPluginsActive();
    EXPECT_TRUE (manager.hasAttachedPlugin());
    // The stand-in hears the covers and leaves them to the deck panel.
    EXPECT_FALSE (manager.forwardDeckEvent (5));
    EXPECT_TRUE (lines().contains ("setCoversState 1"));
    EXPECT_FALSE (manager.queryCoversState (covers));

    struct Analysis final : task::Task
    {
        Analysis() : task::Task ("Analysis") {}
        bool run() override { return true; }
    } task;
    std::thread pool ([&]
    {
        manager.analyseTrack ("/music/standin-analyse.mov", &task, 0.0, 20.0);
        manager.analyseTrack ("/music/plain.mov", &task, 0.0, 20.0);
        manager.analyseTrack ("/music/standin-analyse.mov", &task, 0.0, std::numeric_limits<double>::quiet_NaN());
    });
    pool.join();
    const auto all = lines().joinIntoString ("\n");
    EXPECT_TRUE (lines().contains ("analyse standin-analyse.mov task 0 20")) << all;
    EXPECT_FALSE (all.contains ("plain.mov"));
    EXPECT_EQ (task.getProgress(), 20.0f) << "the plug-in drives the task through its share";
    EXPECT_EQ (manager.getRunningAnalyses(), 0);

    // Its patches are not in place (no skin): a relayout is not its business.
    manager.refreshPlugins();
    EXPECT_FALSE (lines().contains ("layoutChanged"));

    manager.detachAll();
    EXPECT_FALSE (manager.hasAttachedPlugin());
    const int before = lines().size();
    manager.analyseTrack ("/music/standin-analyse.mov", &task, 0.0, 20.0);
    EXPECT_EQ (lines().size(), before) << "analysed after it was detached";
}
} // namespace

namespace
{
TEST (VideoPluginDocuments, OnlyUsableDocumentsAreRead)
{
    const char* text = "<main/>";
    const pluginsdk::ControllerDocument documents[] = { { text, 7 }, { nullptr, 7 }, { text, 0 }, { text, -3 },
                                                        { text, druvo::PluginInterface::maximumDocumentBytes + 1 }, { text, 7 } };
    const pluginsdk::ControllerDocumentList list { documents, documents + 6 };
    EXPECT_EQ (druvo::PluginInterface::usableDocuments (&list).size(), 2u);
    EXPECT_TRUE (druvo::PluginInterface::usableDocuments (nullptr).empty());
    const pluginsdk::ControllerDocumentList backwards { documents + 6, documents };
    EXPECT_TRUE (druvo::PluginInterface::usableDocuments (&backwards).empty());
    const pluginsdk::ControllerDocumentList none { nullptr, nullptr };
    EXPECT_TRUE (druvo::PluginInterface::usableDocuments (&none).empty());
    std::vector<pluginsdk::ControllerDocument> many ((size_t) druvo::PluginInterface::maximumDocuments + 10, { text, 7 });
    const pluginsdk::ControllerDocumentList tooMany { many.data(), many.data() + many.size() };
    EXPECT_EQ ((int) druvo::PluginInterface::usableDocuments (&tooMany).size(), druvo::PluginInterface::maximumDocuments);

    druvo::PluginInterface none2 (nullptr);
    none2.addControllerDocuments();
    EXPECT_TRUE (none2.getMidiControllers().empty());
}

TEST_F (VideoPluginHost, TheControllerDocumentsJoinTheListsFromAttachToDetach)
{
    druvo::test::ScopedEngine engine;
    manager.remakeMappings = false;
    auto* keyboards = control::KeyboardControllerList::getInstance();
    auto* midiList = midi::MidiControllerList::getInstance();
    const auto countOf = [] (control::ControllerListBase* list) { return list != nullptr ? list->getNumControllers (true) : 0; };
    const int keyboardsBefore = countOf (keyboards), midiBefore = countOf (midiList);
    load ("full");
    EXPECT_FALSE (lines().contains ("getMidiMappingDocuments")) << "read before the attach";
    manager.setAllPluginsActive();
    auto* adapter = manager.getInterface (druvo::getVideoPluginFileName());
    ASSERT_NE (adapter, nullptr);
    if (keyboards != nullptr)
    {
        ASSERT_EQ (adapter->getKeyboardControllers().size(), 1u);
        EXPECT_EQ (countOf (keyboards), keyboardsBefore + 1);
        EXPECT_EQ (adapter->getKeyboardControllers()[0]->getProperty (control::ControllerInfo::model), "Stand-in Video Keys");
    }
    if (midiList != nullptr)
    {
        ASSERT_EQ (adapter->getMidiControllers().size(), 1u);
        EXPECT_EQ (countOf (midiList), midiBefore + 1);
        EXPECT_EQ (adapter->getMidiControllers()[0]->getProperty (control::ControllerInfo::model), "Stand-in Video Pad");
    }
    EXPECT_TRUE (keyboards != nullptr || midiList != nullptr) << "no list to join";

    manager.detachAll();
    EXPECT_TRUE (adapter->getMidiControllers().empty());
    EXPECT_TRUE (adapter->getKeyboardControllers().empty());
    EXPECT_EQ (countOf (keyboards), keyboardsBefore);
    EXPECT_EQ (countOf (midiList), midiBefore);
}

/** Names the controls it is given, as the program's registry does. */
struct NamingRegistry final : control::AliasTranslator
{
    bool translate (const juce::String& alias, control::ControlAddress& out) override
    {
        const auto it = names.find (alias);
        if (it == names.end())
            return false;
        out = it->second;
        return true;
    }
    juce::String translate (const control::ControlAddress&) override { return {}; }
    void registerControls (control::Controllable& target) override
    {
        events.add ("controls");
        for (int i = 0; i < target.getNumControls(); ++i)
            if (control::ControlInfo info; target.getControlInfo (i, info))
                names[info.name] = info.address;
    }
    void addAlias (const juce::String& alias, const control::ControlAddress& address) override { names[alias] = address; }
    void addSynonym (const juce::String&, const juce::String&) override {}
    void registerBuiltinSynonyms() override { events.add ("synonyms"); }
    void clear() override
    {
        names.clear();
        events.add ("clear");
    }
    std::map<juce::String, control::ControlAddress> names;
    juce::StringArray events;
};

TEST_F (VideoPluginHost, TheControlNamesAreBuiltAgainWithThePluginsControlsAndWithout)
{
    control::ControlCenter centre;
    program::setControlCenter (&centre);
    NamingRegistry registry;
    registry.addAlias ("app(Gone)", control::ControlAddress::application (0x1234));
    manager.aliasRegistry = [&registry] { return &registry; };
    load ("full");
    EXPECT_TRUE (registry.events.isEmpty()) << "built again before the plug-in was attached";

    manager.setAllPluginsActive();
    EXPECT_EQ (registry.events, juce::StringArray ("clear", "controls", "synonyms"));
    EXPECT_EQ (registry.names.count ("StandinScreen"), 1u) << "the attached plug-in's control has no name";
    EXPECT_EQ (registry.names.count ("app(Gone)"), 0u) << "the registry was filled on top of the old one";
    EXPECT_TRUE (lines().contains ("setAliasRegistry set"));
    // The mappings are asked to resolve the names they could not, later.
    EXPECT_EQ (manager.getPendingRequest(), druvo::VideoPluginManager::retranslateAliases);
    manager.runPendingRequest();
    EXPECT_EQ (manager.getPendingRequest(), druvo::VideoPluginManager::none);
    // The program owns the MIDI set-up the request reached, and the inputs
    // it opened; here the test does.
    midi::MidiSetup::deleteInstance();
    midi::MidiInputs::deleteInstance();

    registry.events.clear();
    manager.detachAll();
    EXPECT_EQ (registry.events, juce::StringArray ("clear", "controls", "synonyms"));
    EXPECT_EQ (registry.names.count ("StandinScreen"), 0u) << "a detached plug-in's control is still named";
    EXPECT_EQ (manager.getPendingRequest(), druvo::VideoPluginManager::none) << "a detach asked the mappings again";

    manager.unloadAll();
    program::setControlCenter (nullptr);
}
} // namespace
