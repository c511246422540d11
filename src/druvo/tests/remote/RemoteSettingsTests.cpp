// The remote-control settings group and its page over the substitute
// remote-control library: the switch's one-second gathering, a library that
// cannot be loaded, which devices connect, and the DJ's answer on the page.
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/remote/druvo_NolvaSettings.h>
#include <druvo/settings/druvo_NolvaDevicesPropertyValue.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>

#include <SubstituteLibrary.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include "ScopedEngine.h"

namespace tandro::test
{
const char* nolvaSubstituteFolderPath() noexcept;
}

namespace
{
using namespace druvo;
using settings::PropertyValue;

struct RemoteSettingsFixture : ::testing::Test
{
    RemoteSettingsFixture()
    {
        QuorvelSettingsProvider::Options options;
        options.collectionFolder = [this] { return folder.getFile(); };
        options.outputConfigurationCount = [] { return 1; };
        options.remoteControlFeature = true;
        provider = std::make_unique<QuorvelSettingsProvider> (1, true, options);
        manager.addProvider (*provider);
    }

    ~RemoteSettingsFixture() override
    {
        group.reset();
        juce::String error;
        module.setEnabled (false, error);
        tandro::test::runMessageLoopUntil ([&] { return ! module.isEnabled(); }, 5000);
        manager.removeProvider (*provider);
    }

    void setSwitch (bool on) { manager.setValue (SettingIds::nolvaEnabled, PropertyValue (on)); }
    bool switchOn() const { return manager.getValue (SettingIds::nolvaEnabled).getBool(); }
    void setDevices (const juce::StringArray& ids)
    {
        manager.setValue (SettingIds::nolvaAuthorizedDevices, PropertyValue (NolvaDevicesPropertyValue (ids)));
    }
    juce::StringArray devices() const
    {
        auto* list = manager.getValue (SettingIds::nolvaAuthorizedDevices).getCustomAs<NolvaDevicesPropertyValue>();
        return list != nullptr ? list->devices : juce::StringArray();
    }
    void enableLink()
    {
        setSwitch (true);
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return module.isEnabled(); }, 5000));
    }

    druvo::test::ScopedEngine engine;
    tandro::test::TempFolder folder;
    std::unique_ptr<QuorvelSettingsProvider> provider;
    settings::SettingsManager manager;
    nolva::test::Substitute substitute { tandro::test::nolvaSubstituteFolderPath() };
    nolva::Module module { juce::File (tandro::test::nolvaSubstituteFolderPath()) };
    std::unique_ptr<NolvaSettings> group = std::make_unique<NolvaSettings> (manager, &module);
};
} // namespace

TEST_F (RemoteSettingsFixture, QuickTogglesMakeOneCallAndNoneWhenTheyEndWhereTheyBegan)
{
    ASSERT_TRUE (substitute.isValid());
    setSwitch (true);
    setSwitch (false);
    setSwitch (true);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return module.isEnabled(); }, 5000));
    EXPECT_EQ (substitute.count ("initNolva"), 1);
    EXPECT_EQ (substitute.count ("waitForIPadConnection"), 1);

    setSwitch (false);
    setSwitch (true);
    tandro::test::runMessageLoopUntil ([] { return false; }, 1600);
    EXPECT_EQ (substitute.count ("disconnectNolva"), 0);
    EXPECT_TRUE (module.isEnabled());
}

TEST_F (RemoteSettingsFixture, ASwitchWhoseLibraryIsMissingTurnsItselfOff)
{
    tandro::test::TempFolder empty;
    nolva::Module missing (empty.getFile());
    group = std::make_unique<NolvaSettings> (manager, &missing);
    setSwitch (true);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! switchOn(); }, 5000));
    EXPECT_TRUE (group->getLastError().startsWith ("Can't find ")) << group->getLastError();
    group.reset();
}

TEST_F (RemoteSettingsFixture, OnlyListedDevicesConnectWithThePageClosed)
{
    ASSERT_TRUE (substitute.isValid());
    setDevices ({ "id-1" });
    enableLink();
    manager.setValue (SettingIds::fxTweakDepth, PropertyValue (true));
    substitute.setDevice ("Tablet", "id-1", 0);
    EXPECT_EQ (substitute.connect(), 1);
    tandro::test::runPendingMessages();
    EXPECT_EQ (group->getConnectedId(), "id-1");
    EXPECT_EQ (group->getConnectedName(), "Tablet");
    // A connected device starts from the first catalogue of the mini effects.
    EXPECT_FALSE (manager.getValue (SettingIds::fxTweakDepth).getBool());
    substitute.play (2);
    tandro::test::runPendingMessages();
    EXPECT_EQ (group->getConnectedId(), "");

    for (const char* id : { "id-2", "" })
    {
        substitute.setDevice ("Phone", id, 0);
        EXPECT_EQ (substitute.connect(), 0) << id;
    }
    EXPECT_EQ (devices(), juce::StringArray ({ "id-1" }));
}

TEST_F (RemoteSettingsFixture, TheOpenPageAsksTheDjAndStoresOnlyWhatIsAllowed)
{
    ASSERT_TRUE (substitute.isValid());
    enableLink();
    auto page = group->createEditor();
    auto* remotePage = dynamic_cast<NolvaSettingsComponent*> (page.get());
    ASSERT_NE (remotePage, nullptr);
    page->setSize (400, 200);
    EXPECT_EQ (remotePage->getStatus(), "Disconnected");

    const struct
    {
        const char* id;
        int answer;
        int connected;
        juce::StringArray stored;
    } cases[] = {
        { "id-5", 1, 1, { "id-5" } },
        // A device without id is admitted, never stored.
        { "", 1, 1, { "id-5" } },
        { "id-6", 0, 0, { "id-5" } },
    };
    for (const auto& c : cases)
    {
        substitute.setDevice ("Tablet", c.id, 0);
        juce::String question;
        juce::Timer::callAfterDelay (300, [&question, answer = c.answer] {
            if (auto* modal = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
            {
                question = modal->getName();
                modal->exitModalState (answer);
            }
        });
        EXPECT_EQ (substitute.connect(), c.connected) << c.id;
        EXPECT_EQ (question, NolvaSettingsComponent::questionTitle) << c.id;
        tandro::test::runPendingMessages();
        EXPECT_EQ (devices(), c.stored) << c.id;
        if (c.connected == 1)
        {
            EXPECT_EQ (remotePage->getStatus(), "Connected") << c.id;
            substitute.play (2);
            tandro::test::runPendingMessages();
            EXPECT_EQ (remotePage->getStatus(), "Disconnected") << c.id;
        }
    }
    // A question nobody answers refuses the device.
    NolvaSettingsComponent::setAnswerTimeoutMs (700);
    substitute.setDevice ("Tablet", "id-8", 0);
    EXPECT_EQ (substitute.connect(), 0);
    NolvaSettingsComponent::setAnswerTimeoutMs (30000);
    EXPECT_EQ (devices(), juce::StringArray ({ "id-5" }));

    // A listed device is not asked about.
    substitute.setDevice ("Tablet", "id-5", 0);
    EXPECT_EQ (substitute.connect(), 1);
    substitute.play (2);
    tandro::test::runPendingMessages();
    page.reset();
}
