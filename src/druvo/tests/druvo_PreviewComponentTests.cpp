// The preview panel over a preview player whose previewer the tests render:
// its parts and layout, the selection it previews, the states it publishes
// and the seek slider's mute and stored position.

#include <druvo/panels/druvo_PreviewComponent.h>

#include "EngineTestSupport.h"
#include "PreviewTestSupport.h"

#include <control/control_ControlValue.h>
#include <stuff/stuff_FilteredRows.h>

using namespace druvo;

namespace
{
struct PreviewPanelFixture : ::testing::Test, druvo::test::PreviewRig
{
    PreviewPanelFixture() : PreviewRig (0.0)
    {
        player = std::make_unique<PreviewPlayer> (previewer, &manager);
        panel = std::make_unique<PreviewComponent> (player.get());
        window.setSize (200, 400);
        window.addAndMakeVisible (*panel);
        panel->setBounds (0, 0, 52, 300);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~PreviewPanelFixture() override
    {
        panel = nullptr;
        player = nullptr;
    }

    /** The collection's music rows, holding one new track of the test signal. */
    core::Ref<stuff::Rows> selectionOf (const char* name, bool keepFile = true)
    {
        track (name);
        if (! keepFile)
            druvo::test::fileIn (folder, name).deleteFile();
        return core::Ref<stuff::Rows> (new stuff::FilteredRows (rows));
    }

    void renderAndDeliver (int blocks = 1)
    {
        render (blocks);
        druvo::test::deliverPendingChanges();
    }

    std::unique_ptr<PreviewPlayer> player;
    juce::Component window;
    std::unique_ptr<PreviewComponent> panel;
};
} // namespace

TEST_F (PreviewPanelFixture, ThePartsAreNamedAndLaidOut)
{
    EXPECT_EQ (panel->getName(), "PreviewComponent");
    EXPECT_EQ (panel->getPortHolderName(), "PreviewComponent");
    EXPECT_EQ (panel->getCaption().getText(), "Preview");
    EXPECT_EQ (panel->getOnOffButton().getName(), "ON/OFF");
    EXPECT_EQ (panel->getOnOffButton().getNumStates(), 3);
    EXPECT_EQ (panel->getGainKnob().getName(), "gainKnob");
    EXPECT_EQ (panel->getSeekSlider().getName(), "seekSlider");
    EXPECT_TRUE (panel->getSeekSlider().isReversed());
    EXPECT_EQ (panel->getSeekSlider().getMaximum(), 10.0);
    EXPECT_EQ (panel->getGainKnob().getInterval(), 0.01);
    EXPECT_EQ (panel->getGainKnob().getDoubleClickReturnValue(), 0.5);
    EXPECT_EQ (panel->getGainKnob().getBounds(), juce::Rectangle<int> (11, 6, 29, 30));
    EXPECT_EQ (panel->getCaption().getBounds(), juce::Rectangle<int> (5, 36, 42, 8));
    EXPECT_EQ (panel->getOnOffButton().getBounds(), juce::Rectangle<int> (5, 50, 42, 18));
    EXPECT_EQ (panel->getSeekSlider().getBounds(), juce::Rectangle<int> (29, 72, 20, 224));
    EXPECT_FALSE (panel->isEnabled()); // until a selection arrives
    control::ControlValue value;
    EXPECT_TRUE (panel->getStateValue (value));
    EXPECT_EQ (value.getInteger(), -1); // construction publishes nothing
}

TEST_F (PreviewPanelFixture, TheSelectionIsPreviewedAndTheStateFollowsThePlayer)
{
    panel->selectionRows.setReference (selectionOf ("one.wav"));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return panel->isEnabled(); }));
    ASSERT_NE (player->getTrack(), nullptr);

    panel->switchPreview (true);
    EXPECT_EQ (panel->getState(), PreviewComponent::onNotPlaying);
    EXPECT_TRUE (panel->getOnOffButton().getToggleState());
    renderAndDeliver (2);
    EXPECT_TRUE (player->isPlaying());
    EXPECT_EQ (panel->getState(), PreviewComponent::playing);
    // While it plays, the button blinks between its lit value and the other.
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return panel->getOnOffButton().getState() == 1; }));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return panel->getOnOffButton().getState() == 2; }));

    panel->switchPreview (false);
    renderAndDeliver (1);
    EXPECT_EQ (panel->getState(), PreviewComponent::off);
    EXPECT_EQ (panel->getOnOffButton().getState(), 0);
}

TEST_F (PreviewPanelFixture, AVanishedFileDisablesThePanelUntilTheNextSelection)
{
    panel->selectionRows.setReference (selectionOf ("gone.wav", false));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! panel->selectionRows.isWaiting(); }));
    tandro::test::runPendingMessages();
    EXPECT_FALSE (panel->isEnabled());
    panel->selectionRows.setReference (nullptr);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return panel->isEnabled(); }));
}

TEST_F (PreviewPanelFixture, DraggingTheSeekSliderMutesAndItsReleaseStoresThePosition)
{
    panel->selectionRows.setReference (selectionOf ("one.wav"));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return panel->isEnabled(); }));
    panel->sliderDragStarted (&panel->getSeekSlider());
    EXPECT_TRUE (previewer.isMuted());
    panel->getSeekSlider().setValue (5.0, juce::dontSendNotification);
    panel->sliderDragEnded (&panel->getSeekSlider());
    EXPECT_FALSE (previewer.isMuted());
    EXPECT_DOUBLE_EQ (manager.getValue (PreviewPlayer::positionSettingId).getDouble(), 0.5);

    panel->getGainKnob().setValue (0.3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (player->getGain(), 0.3f);
    panel->previewPositionChanged (0.25);
    EXPECT_DOUBLE_EQ (panel->getSeekSlider().getValue(), 2.5);
}
