#include <gorvi/gorvi_ITracksTreeViewHeaderComponent.h>

#include <itracks/itracks_SettingsProvider.h>

#include <settings/settings_SettingsManager.h>

#include <gtest/gtest.h>

TEST (ITracksTreeViewHeader, FieldFillsTheStripUpToTheRefreshButton)
{
    settings::SettingsManager manager;
    itracks_settings::ItracksSettingsProvider provider;
    manager.addProvider (provider);
    struct Case { int height, y; };
    for (auto c : { Case { 30, 6 }, Case { 25, 4 }, Case { 18, 0 } })
    {
        gorvi::ITracksTreeViewHeaderComponent header (&manager);
        header.setSize (300, c.height);
        ASSERT_NE (header.getLibraryFileField(), nullptr);
        EXPECT_EQ (header.getLibraryFileField()->getBounds(), juce::Rectangle<int> (1, c.y, 254, 18)) << c.height;
        EXPECT_EQ (header.getRefreshButton().getBounds(), juce::Rectangle<int> (270, c.y, 25, 18)) << c.height;
        header.getRefreshButton().triggerClick();
        EXPECT_EQ (header.getBrowser(), nullptr);
    }
}

TEST (ITracksTreeViewHeader, WithoutTheSettingThereIsNoField)
{
    settings::SettingsManager manager;
    gorvi::ITracksTreeViewHeaderComponent header (&manager);
    gorvi::ITracksTreeViewHeaderComponent alone (nullptr);
    header.setSize (200, 25);
    EXPECT_EQ (header.getLibraryFileField(), nullptr);
    EXPECT_EQ (alone.getLibraryFileField(), nullptr);
    EXPECT_EQ (header.getRefreshButton().getBounds(), juce::Rectangle<int> (170, 4, 25, 18));
}
