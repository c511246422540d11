// The video plug-in host with the stand-in plug-in: what loads and what is
// refused, attaching only once the session is there, the menu descriptions'
// edits, command names, skipped skin patches and the settings text.

#include <druvo/session_view/druvo_PluginInterface.h>
#include <druvo/session_view/druvo_VideoPluginManager.h>
#include <druvo/settings/druvo_PluginSettings.h>

#include <gtest/gtest.h>

#include <cstdlib>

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
    EXPECT_EQ (manager.getCommandName (0x20101), "");
    EXPECT_FALSE (manager.isCommandTicked (0x20100));
    EXPECT_TRUE (manager.performCommand (0x20100));
    EXPECT_TRUE (manager.isCommandTicked (0x20100));
    EXPECT_FALSE (manager.performCommand (0x20105));

    // The stand-in's second record is marked skipped: only the first counts.
    auto* adapter = manager.getInterface (druvo::getVideoPluginFileName());
    ASSERT_NE (adapter, nullptr);
    ASSERT_EQ (adapter->getNumLayoutModifications(), 2);
    EXPECT_TRUE (adapter->getLayoutModification (1)->skip);
    EXPECT_EQ (adapter->getLayoutModification (2), nullptr);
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
} // namespace
