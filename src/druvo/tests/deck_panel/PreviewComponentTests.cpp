// The preview panel over a preview player whose previewer the tests render:
// its parts and layout, the selection it previews, the states it publishes
// and the seek slider's mute and stored position.

#include <druvo/deck_panel/druvo_PreviewComponent.h>
#include <druvo/session_parts/druvo_SkinDressing.h>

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

TEST_F (PreviewPanelFixture, TheTwoLooksAndTheButtonsPictureSets)
{
    // The normal look is orange, the remote one in the remote blue (7, 132,
    // 201): the meter's colours brightened by 0.5, plain and darkened by 1.
    auto& normal = panel->getLook (false);
    auto& remote = panel->getLook (true);
    EXPECT_EQ (normal.findColour (DruvoLookAndFeel::meterStartColourId), juce::Colour (255, 30, 0));
    EXPECT_EQ (normal.findColour (DruvoLookAndFeel::meterEndColourId), juce::Colour (250, 250, 124));
    EXPECT_EQ (remote.findColour (DruvoLookAndFeel::meterStartColourId), juce::Colour (90, 173, 219));
    EXPECT_EQ (remote.findColour (DruvoLookAndFeel::meterMiddleColourId), juce::Colour (7, 132, 201));
    EXPECT_EQ (remote.findColour (DruvoLookAndFeel::meterEndColourId), juce::Colour (4, 66, 101));
    // The knob turns through the 65 frames of 29 x 30 of its look.
    EXPECT_EQ (normal.getFrameCount(), 65);
    EXPECT_EQ (remote.getFrameCount(), 65);
    EXPECT_EQ (&panel->getGainKnob().getLookAndFeel(), &normal);
    EXPECT_FLOAT_EQ (panel->getGainKnob().getRotaryParameters().endAngleRadians, juce::MathConstants<float>::twoPi * 64.0f / 65.0f);

    // Untoggled, the 40 x 18 faces of the normal set; switched on, the
    // toggled value 0 face is C and value 1's D (lit both).
    auto& button = panel->getOnOffButton();
    const auto unlit = button.getImage (0, false, false, false);
    ASSERT_TRUE (unlit.isValid());
    EXPECT_EQ (unlit.getWidth(), 40);
    EXPECT_EQ (unlit.getHeight(), 18);
    auto lit = [] (const juce::Image& face) { return face.getPixelAt (20, 9).getSaturation() > 0.5f; };
    EXPECT_FALSE (lit (unlit));
    EXPECT_TRUE (lit (button.getImage (1, false, false, false)));
    panel->switchPreview (true);
    EXPECT_TRUE (lit (button.getImage (0, false, false, false)));
    EXPECT_TRUE (lit (button.getImage (1, false, false, false)));
    panel->switchPreview (false);
    EXPECT_FALSE (lit (button.getImage (0, false, false, false)));

    // Remote mode: the remote set (value 1 22 pixels wide, blue) on every part.
    panel->setRemoteMode (true);
    EXPECT_EQ (&panel->getGainKnob().getLookAndFeel(), &remote);
    EXPECT_EQ (&panel->getSeekSlider().getLookAndFeel(), &remote);
    EXPECT_EQ (&panel->getCaption().getLookAndFeel(), &remote);
    const auto remoteLit = button.getImage (1, false, false, false);
    EXPECT_EQ (remoteLit.getWidth(), 22);
    EXPECT_GT (remoteLit.getPixelAt (11, 9).getBlue(), remoteLit.getPixelAt (11, 9).getRed() + 100);
    EXPECT_EQ (button.getImage (0, false, false, false).getWidth(), 40);
    EXPECT_EQ (panel->findColour (skin::tooltipTextColourId), juce::Colour (7, 132, 201));
    panel->setRemoteMode (false);
    EXPECT_EQ (&panel->getGainKnob().getLookAndFeel(), &normal);
}
