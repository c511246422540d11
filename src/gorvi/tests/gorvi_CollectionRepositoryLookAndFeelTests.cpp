#include <gorvi/gorvi_CollectionRepositoryLookAndFeel.h>

#include <gtest/gtest.h>

namespace
{
/** The smallest rectangle holding every pixel the toggle drew. */
juce::Rectangle<int> drawnArea (gorvi::CollectionRepositoryLookAndFeel& lf, juce::ToggleButton& button)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    {
        juce::Graphics g (image);
        lf.drawToggleButton (g, button, false, false);
    }
    juce::Rectangle<int> area;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    return area;
}
} // namespace

TEST (CollectionLookAndFeel, TheToggleBoxIsAtMostTwentyPixelsAndFilledWhileOn)
{
    gorvi::CollectionRepositoryLookAndFeel lf;
    juce::ToggleButton button;
    const struct { int height; juce::Rectangle<int> box; } cases[] = {
        { 10, { 4, 2, 6, 6 } }, { 22, { 4, 2, 18, 18 } }, { 40, { 4, 10, 20, 20 } },
    };
    for (const auto& c : cases)
    {
        button.setSize (200, c.height);
        button.setToggleState (false, juce::dontSendNotification);
        EXPECT_EQ (drawnArea (lf, button), c.box) << c.height;

        // On: the square 4 px inside the box, none in a box too small for it.
        button.setToggleState (true, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 200, c.height, true);
        {
            juce::Graphics g (image);
            lf.drawToggleButton (g, button, false, false);
        }
        const auto inner = image.getPixelAt (c.box.getX() + 4, c.box.getY() + 4);
        EXPECT_EQ (inner, c.box.getWidth() > 8 ? juce::Colour (gorvi::CollectionRepositoryLookAndFeel::textGrey) : juce::Colour())
            << c.height;
    }
}

TEST (CollectionLookAndFeel, TheDarkSchemeIsSetAndACloneCarriesItsColours)
{
    gorvi::CollectionRepositoryLookAndFeel lf;
    const struct { int id; juce::uint32 argb; } colours[] = {
        { juce::TreeView::backgroundColourId, 0xFF151515 },
        { juce::TextButton::buttonColourId, 0xFF555555 },
        { juce::ListBox::backgroundColourId, 0xFF151515 },
        { 0x20800100, 0xFF202020 }, // the smart playlist panel's background
        { 0x20800101, gorvi::CollectionRepositoryLookAndFeel::textGrey },
        { gorvi::RepositoryLookAndFeel::buttonOutlineColourId, 0xFFF08730 },
    };
    for (const auto& c : colours)
        EXPECT_EQ (lf.findColour (c.id), juce::Colour (c.argb)) << juce::String::toHexString (c.id);

    lf.setColour (juce::TreeView::backgroundColourId, juce::Colours::red);
    auto copy = lf.clone();
    auto* collection = dynamic_cast<gorvi::CollectionRepositoryLookAndFeel*> (copy.get());
    ASSERT_NE (collection, nullptr);
    EXPECT_EQ (collection->findColour (juce::TreeView::backgroundColourId), juce::Colours::red);
    EXPECT_EQ (collection->findColour (0x20800100), juce::Colour (0xFF202020));
}

TEST (CollectionLookAndFeel, TheCriteriaPanelGetsTheBrowsersDrawnButtons)
{
    gorvi::CollectionRepositoryLookAndFeel lf;
    std::unique_ptr<juce::Button> made[] = { lf.createAddCriterionButton(), lf.createClearCriteriaButton(),
                                             lf.createValidateButton(), lf.createRemoveCriterionButton() };
    for (const auto& button : made)
    {
        ASSERT_NE (button, nullptr);
        EXPECT_NE (dynamic_cast<juce::DrawableButton*> (button.get()), nullptr) << button->getName();
    }
}
