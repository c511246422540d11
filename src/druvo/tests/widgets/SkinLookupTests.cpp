#include "SessionLayoutSupport.h"
#include "TestSupport.h"

#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/widgets/druvo_SkinLookup.h>

#include <maquillage/maquillage_StylableImageButtonComponent.h>
#include <settings/settings_Setting.h>

#include <gtest/gtest.h>


TEST (SkinLookup, FindsTheWidgetOfTheWantedKindOnly)
{
    druvo::DruvoSlider slider ("Pitch");
    maquillage::LayoutManager::getInstance()->registerNativeComponent (&slider, "pitchSliderA");
    struct Withdrawal // the widget leaves the process-wide layout before it goes, as the program's do
    {
        ~Withdrawal() { maquillage::LayoutManager::getInstance()->getFactory().unregisterNativeComponent (widget); }
        juce::Component* widget;
    } withdrawal { &slider };
    druvo::test::SessionLayoutFixture skin ("<application><head><style><w width='40' height='20'/></style></head><body>"
                                            "<block id='pitchSliderA' class='w'/><block id='emptyBlock' class='w'/></body></application>");
    ASSERT_EQ (skin.loaded, 0);

    juce::Slider* asSlider = nullptr;
    EXPECT_TRUE (druvo::findSkinComponent (asSlider, "pitchSliderA"));
    EXPECT_EQ (asSlider, &slider);

    auto* keep = reinterpret_cast<maquillage::StylableImageButtonComponent*> (0x10);
    auto* asButton = keep;
    EXPECT_FALSE (druvo::lookupSkinComponent (asButton, juce::String ("pitchSliderA")));
    EXPECT_EQ (asButton, nullptr); // another kind: false and null

    asButton = keep;
    EXPECT_FALSE (druvo::findSkinComponent (asButton, "missing"));
    EXPECT_EQ (asButton, keep); // no such id: left as it was

    // A block of the layout's own holds its content widget, of another kind.
    asButton = keep;
    EXPECT_FALSE (druvo::findSkinComponent (asButton, "emptyBlock"));
    EXPECT_EQ (asButton, nullptr);
}

TEST (PluginSettingsManager, SavesAsPropertiesAndKeepsOnlyTheLastElement)
{
    druvo::PluginSettingsManager manager;
    settings::Setting record (0x7001);
    record.define ("pluginOpacity", settings::PropertyValue (0.5));
    manager.watchSetting (record);
    manager.setValue (0x7001, settings::PropertyValue (0.25));

    auto* first = manager.saveSettings();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->hasTagName ("PROPERTIES"));
    const auto text = first->toString();
    auto* second = manager.saveSettings();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->toString(), text); // a new element with the same content

    manager.setValue (0x7001, settings::PropertyValue (0.75));
    manager.loadSettings (text);
    EXPECT_DOUBLE_EQ (manager.getValue (0x7001).getDouble(), 0.25);

    struct Case { const char* name; const char* text; };
    for (const Case c : { Case { "empty", "" }, Case { "not XML", "<PROPERTIES><VALUE" }, Case { "plain text", "volume=1" } })
    {
        SCOPED_TRACE (c.name);
        manager.setValue (0x7001, settings::PropertyValue (0.6));
        manager.loadSettings (c.text);
        EXPECT_DOUBLE_EQ (manager.getValue (0x7001).getDouble(), 0.6);
    }
}
