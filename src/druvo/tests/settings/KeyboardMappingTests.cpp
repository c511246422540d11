#include <druvo/base/druvo_SettingIds.h>
#include <druvo/settings/druvo_KeyboardMapping.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>

#include <control/control_ControllerFactory.h>
#include <control/control_ControllerList.h>
#include <services/services_Services.h>
#include <settings/settings_ControllerMappingPropertyValue.h>
#include <settings/settings_SettingsManager.h>

#include "ScopedEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Two small keyboard layouts, built in for this test program.
const char* const firstLayout = R"(<main><version major="1" minor="0"/><controller kind="keyboard"><id ID="11"/>)"
                                R"(<properties Model="First"/><icon/><mappings><input-mappings/><output-mappings/></mappings></controller></main>)";
const char* const secondLayout = R"(<main><version major="1" minor="0"/><controller kind="keyboard"><id ID="22"/>)"
                                 R"(<properties Model="Second"/><icon/><mappings><input-mappings/><output-mappings/></mappings></controller></main>)";

struct Writes : settings::SettingsListener
{
    void settingChanged (settings::SettingsManager&, int32_t id) override { count += id == druvo::SettingIds::keyboardControllerMapping; }
    int count = 0;
};

void storeLayout (settings::SettingsManager& manager, int id)
{
    manager.setValue (druvo::SettingIds::keyboardControllerMapping,
                      settings::PropertyValue (settings::ControllerMappingPropertyValue ({}, {}, id, false, false)));
}

int storedLayout (settings::SettingsManager& manager)
{
    const auto* value = manager.getValue (druvo::SettingIds::keyboardControllerMapping).getCustomAs<settings::ControllerMappingPropertyValue>();
    return value != nullptr ? value->controllerId : -1;
}

int layoutInUse()
{
    auto* mapping = druvo::getKeyboardControllerMapping();
    auto controller = mapping != nullptr ? mapping->getController() : core::Ref<control::Controller>();
    return controller != nullptr ? controller->getId() : 0;
}

void storedLayoutIsAppliedAndOnlyLaterChangesAreWritten()
{
    druvo::test::ScopedEngine engine;
    druvo::QuorvelSettingsProvider provider (1, true);
    settings::SettingsManager manager;
    manager.addProvider (provider);
    control::ControlCenter centre;
    program::setSettings (&manager);
    program::setControlCenter (&centre);
    auto* factory = control::ControllerFactory::getInstance();
    ASSERT_NE (factory, nullptr);
    factory->setBuiltinKeyboardLayouts ({ { firstLayout, (int) std::strlen (firstLayout) }, { secondLayout, (int) std::strlen (secondLayout) } });
    auto* list = control::KeyboardControllerList::getInstance();
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->getNumControllers (false), 2);

    Writes writes;
    manager.addListener (&writes);
    // An id that no layout has: the mapping has none, yet the centre has it.
    storeLayout (manager, 99);
    writes.count = 0;
    druvo::applyKeyboardMapping (nullptr);
    ASSERT_NE (druvo::getKeyboardControllerMapping(), nullptr);
    EXPECT_EQ (layoutInUse(), 0);
    EXPECT_EQ (centre.getControllerMappingCount (control::ControllerMapping::KeyboardKind), 1);
    EXPECT_EQ (writes.count, 0); // the first load writes nothing
    EXPECT_EQ (storedLayout (manager), 99);

    // A reload takes the list's first layout, and the change is written.
    druvo::reloadKeyboardMapping();
    EXPECT_EQ (layoutInUse(), 11);
    EXPECT_EQ (storedLayout (manager), 11);
    EXPECT_EQ (writes.count, 1);

    // A known id is kept by a reload and taken by the next apply.
    storeLayout (manager, 22);
    druvo::reloadKeyboardMapping();
    EXPECT_EQ (layoutInUse(), 11);
    auto* made = druvo::getKeyboardControllerMapping();
    druvo::applyKeyboardMapping (nullptr);
    EXPECT_EQ (druvo::getKeyboardControllerMapping(), made);
    EXPECT_EQ (layoutInUse(), 22);
    druvo::retranslateKeyboardAliases (-2);

    manager.removeListener (&writes);
    centre.clearControllerMappings();
    druvo::releaseKeyboardControllerMapping();
    EXPECT_EQ (druvo::getKeyboardControllerMapping(), nullptr);
    druvo::retranslateKeyboardAliases (-2); // nothing to do without the mapping
    program::setControlCenter (nullptr);
    program::setSettings (nullptr);
    manager.removeProvider (provider);

    const int before = druvo::KeyboardSettings::getNumLiveInstances();
    {
        druvo::KeyboardSettings group;
        EXPECT_EQ (druvo::KeyboardSettings::getNumLiveInstances(), before + 1);
        EXPECT_TRUE (group.hasEditor());
        auto page = group.createEditor();
        EXPECT_NE (dynamic_cast<druvo::KeyboardSettingsComponent*> (page.get()), nullptr);
    }
    EXPECT_EQ (druvo::KeyboardSettings::getNumLiveInstances(), before);
}
} // namespace

TEST (KeyboardMappingGlue, TheStoredLayoutIsAppliedAndOnlyLaterChangesAreWritten)
{
    // In a child process started afresh: the keyboard list takes the
    // factory's built-in layouts when it is made, once a run, and another
    // test of this program may have made it before these layouts were set.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            storedLayoutIsAppliedAndOnlyLaterChangesAreWritten();
            const bool failed = ::testing::Test::HasFailure();
            juce::DeletedAtShutdown::deleteAll();
            std::exit (failed ? 1 : 0);
        },
        ::testing::ExitedWithCode (0), "");
}

TEST (KeyboardPage, EditsTheCentresKeyboardMappingAndLeavesItRegistered)
{
    druvo::test::ScopedEngine engine;
    control::ControlCenter centre;
    program::setControlCenter (&centre);
    const int pages = druvo::KeyboardSettingsComponent::getNumLiveInstances();
    {
        // No keyboard mapping yet: the editor shows none.
        druvo::KeyboardSettingsComponent page;
        EXPECT_EQ (page.getEditor().getEventMappingEditor().getMapping(), nullptr);
        EXPECT_EQ (druvo::KeyboardSettingsComponent::getNumLiveInstances(), pages + 1);
    }
    core::Ref<control::KeyboardControllerMapping> mapping (new control::KeyboardControllerMapping (centre, nullptr));
    centre.addControllerMapping (core::Ref<control::ControllerMapping> (mapping.get()));
    {
        druvo::KeyboardSettingsComponent page;
        page.setBounds (0, 0, 600, 500);
        EXPECT_EQ (page.getEditor().getBounds(), page.getLocalBounds());
        EXPECT_EQ (page.getEditor().getEventMappingEditor().getMapping(), mapping.get());
    }
    EXPECT_EQ (druvo::KeyboardSettingsComponent::getNumLiveInstances(), pages);
    EXPECT_EQ (centre.getControllerMapping (control::ControllerMapping::KeyboardKind, 0).get(), mapping.get());
    centre.clearControllerMappings();
    program::setControlCenter (nullptr);
}
