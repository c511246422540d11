#include <plugin_registrator/plugin_registrator_PluginRegistrator.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace plugin_registrator;

namespace
{
juce::File writeRegistry (const tandro::test::TempFolder& temp, const juce::String& body)
{
    auto file = temp.getChildFile ("Quorvel/Plugins/pluginLocationRegistry.xml");
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\"?>\n<plugins>" + body + "</plugins>");
    return file;
}

const char* entries =
    "<PluginEntry file=\"/opt/video/Ondrix.dll\"><d name=\"Ondrix\" productId=\"ONDRIX\" version=\"1.2\" versionString=\"1.2 beta\" api=\"9\" tandroVersion=\"2.3.0\"/></PluginEntry>"
    "<PluginEntry file=\"/opt/video/Ondrix.dll\"><d name=\"Second\" api=\"3\"/></PluginEntry>"
    "<Other file=\"/opt/x/Ondrix.dll\"><d api=\"20\"/></Other>"
    "<PluginEntry file=\"/opt/new/Ondrix.dll\"><d name=\"New\" api=\"12\" tandroVersion=\"2.4.0\"/></PluginEntry>"
    "<PluginEntry file=\"/opt/tie/Ondrix.dll\"><d name=\"Tie\" api=\"12\" tandroVersion=\"9.9.9\"/></PluginEntry>"
    "<PluginEntry file=\"/opt/other/Other.dll\"><d name=\"Other\" api=\"40\"/></PluginEntry>"
    "<PluginEntry file=\"C:\\Program Files\\Ondrix\\Ondrix.dll\"><d name=\"Win\" api=\"9\"/></PluginEntry>"
    "<PluginEntry file=\"/opt/noapi/Thing.dll\"><d name=\"NoApi\"/></PluginEntry>";
}

TEST (XmlRegistry, Lookup)
{
    tandro::test::TempFolder temp;
    XmlRegistry registry (writeRegistry (temp, entries));
    EXPECT_EQ (registry.getNumEntries(), 7);

    juce::String name, productId, version, versionText;
    int api = 0;
    registry.lookup (juce::File ("/opt/video/Ondrix.dll"), name, productId, version, versionText, api);
    EXPECT_EQ (name, "Ondrix");                 // the first entry for a file wins
    EXPECT_EQ (productId, "ONDRIX");
    EXPECT_EQ (version, "1.2");
    EXPECT_EQ (versionText, "1.2 beta");
    EXPECT_EQ (api, 9);

    registry.lookup (juce::File ("/opt/noapi/Thing.dll"), name, productId, version, versionText, api);
    EXPECT_EQ (name, "NoApi");
    EXPECT_EQ (api, 0);                         // no "api": interface 0
    EXPECT_TRUE (version.isEmpty());

    registry.lookup (juce::File ("/nowhere/Ondrix.dll"), name, productId, version, versionText, api);
    EXPECT_EQ (name, "unregistered");
    EXPECT_EQ (version, "unregistered");
    EXPECT_EQ (api, -1);
}

TEST (XmlRegistry, VideoPluginFiles)
{
    tandro::test::TempFolder temp;
    XmlRegistry registry (writeRegistry (temp, entries));
    EXPECT_EQ (registry.getPluginFiles (9), juce::StringArray ({ "/opt/video/Ondrix.dll", "C:\\Program Files\\Ondrix\\Ondrix.dll" }));
    EXPECT_EQ (registry.getPluginFile (9), "/opt/video/Ondrix.dll");
    EXPECT_TRUE (registry.getPluginFile (40).isEmpty());    // not the video plug-in
    juce::String tandroVersion;
    EXPECT_EQ (registry.getHighestApi (tandroVersion), 12);
    EXPECT_EQ (tandroVersion, "2.4.0");                    // the first of a tie
}

TEST (XmlRegistry, MissingOrBrokenFileGivesAnEmptyRegistry)
{
    tandro::test::TempFolder temp;
    for (const juce::String& content : { juce::String(), juce::String ("<plugins><PluginEntry") })
    {
        auto file = temp.getChildFile ("Plugins/pluginLocationRegistry.xml");
        if (content.isNotEmpty())
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithText (content);
        }
        XmlRegistry registry (file);
        EXPECT_TRUE (file.getParentDirectory().isDirectory());   // the folder is made
        EXPECT_EQ (registry.getNumEntries(), 0);
        juce::String text;
        EXPECT_EQ (registry.getHighestApi (text), -1);
        EXPECT_TRUE (registry.getPluginFile (9).isEmpty());
    }
}

namespace tandro::test
{
const char* testPluginPath() noexcept; // written by the build
}

TEST (PluginRegistrator, TextFunctions)
{
    tandro::test::TempFolder temp;
    const auto workingDirectory = juce::File::getCurrentWorkingDirectory();
    PluginRegistrator registrator (temp.getChildFile ("registry.xml"));
    EXPECT_TRUE (registrator.getVersionText().isEmpty());       // nothing loaded

    EXPECT_FALSE (registrator.load (temp.getChildFile ("missing.so")));
    ASSERT_TRUE (registrator.load (juce::File (tandro::test::testPluginPath())));
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingDirectory);   // left as it was
    EXPECT_TRUE (registrator.load (temp.getChildFile ("missing.so")));       // a failed load keeps the library

    EXPECT_EQ (registrator.getVersionText(), "Ondrix 9.1.2 (test)");
    EXPECT_EQ (registrator.callTextFunction ("pluginLiar"), "abc");          // only the announced length is read
    EXPECT_TRUE (registrator.callTextFunction ("pluginHuge").isEmpty());     // refused, not allocated
    EXPECT_TRUE (registrator.callTextFunction ("pluginEmpty").isEmpty());
    EXPECT_TRUE (registrator.callTextFunction ("noSuchExport").isEmpty());
}
