#include <stuff/stuff_RatingType.h>

#include <lube/text/lube_TextSearch.h>
#include <lube/types/lube_ColumnWidths.h>
#include <lube/types/lube_Types.h>

#include <gtest/gtest.h>

using stuff::RatingType;

namespace
{
lube::Value rating (int v) { return lube::Value::of<RatingType> (v); }

juce::MouseEvent mouseAt (juce::Component& c, int x, int y)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent (source, { (float) x, (float) y }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             juce::Time::getCurrentTime(), { (float) x, (float) y }, juce::Time::getCurrentTime(), 1, false);
}

struct RatingEditsCounter : lube::ValueEditorListener
{
    void editFinished (lube::ValueEditor*) override { ++count; }
    int count = 0;
};
}

TEST (RatingType, DotsTextSearchAndStars)
{
    struct Case { int v, dots, stars; const char* text; };
    const Case cases[] = { { 0, 0, 0, "....." }, { 25, 0, 0, "....." }, { 26, 0, 1, "....." }, { 50, 0, 1, "....." },
                           { 51, 1, 1, "*...." }, { 101, 1, 2, "*...." }, { 102, 2, 2, "**..." }, { 153, 3, 3, "***.." },
                           { 229, 4, 4, "****." }, { 230, 4, 5, "****." }, { 254, 4, 5, "****." }, { 255, 5, 5, "*****" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.v);
        EXPECT_EQ (RatingType::dotsOf (c.v), c.dots);
        EXPECT_EQ (RatingType::starsOf (c.v), c.stars);
        EXPECT_EQ (rating (c.v).getPresentationText(), c.text);
        EXPECT_EQ (rating (c.v).serialize(), juce::String (c.v));
    }
    const int written[] = { 0, 51, 102, 153, 204, 255 };
    for (int stars = 0; stars <= 5; ++stars)
        EXPECT_EQ (RatingType::ratingOf (stars), written[stars]);

    const lube::TextSearch zero ("0", lube::TextSearch::contains, false, false);
    for (int v = 0; v <= 255; ++v)
        EXPECT_EQ (rating (v).matches (zero), v <= 50) << v;

    lube::ColumnWidths widths;
    rating (0).getWidths (widths, lube::Style());
    EXPECT_EQ (widths.getPreferred(), 64);
    EXPECT_TRUE (rating (3).isEditable());
    EXPECT_FALSE (rating (3).isClassifiable());

    RatingType::registerType();
    EXPECT_EQ (lube::Types::getInstance()->getType ("Rating"), &RatingType::instance());
    EXPECT_EQ (lube::Types::getInstance()->getType (lube::Id (2001)), &RatingType::instance());
}

TEST (RatingType, StarAreas)
{
    const juce::Rectangle<int> area (10, 5, 100, 20);
    EXPECT_EQ (stuff::getRatingEditorBounds (area, juce::Justification::left, 5), juce::Rectangle<int> (14, 5, 68, 20));
    EXPECT_EQ (stuff::getRatingEditorBounds (area, juce::Justification::centred, 5), juce::Rectangle<int> (26, 5, 68, 20));
    EXPECT_EQ (stuff::getRatingEditorBounds (area, juce::Justification::right, 5), juce::Rectangle<int> (32, 0, 68, 20));
}

TEST (RatingType, TheEditorPicksStarsWithTheMouse)
{
    std::unique_ptr<lube::ValueEditor> made (rating (0).createEditor());
    auto* editor = dynamic_cast<RatingType::Editor*> (made.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (rating (0).isOwnEditor (editor));
    editor->setBounds (0, 0, 104, 20);
    auto& slider = editor->getSlider();
    EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (4, 0, 68, 20));

    lube::ValueRef value (new lube::Value (rating (230)));
    EXPECT_TRUE (editor->setValue (value));
    EXPECT_EQ (slider.getStars(), 5) << "rounded in the editor";
    RatingEditsCounter edits;
    editor->addEditorListener (&edits);

    // The second fifth: 102, told also when it already was.
    for (int round = 0; round < 2; ++round)
    {
        slider.mouseDown (mouseAt (slider, 68 * 1 / 5 + 2, 10));
        slider.mouseUp (mouseAt (slider, 68 * 1 / 5 + 2, 10));
        EXPECT_EQ (value->getNumeric(), 102.0);
        EXPECT_EQ (edits.count, round + 1);
    }

    // Dragged off to the left: 0.
    slider.mouseDown (mouseAt (slider, 30, 10));
    slider.mouseDrag (mouseAt (slider, -20, 10));
    slider.mouseUp (mouseAt (slider, -20, 10));
    EXPECT_EQ (value->getNumeric(), 0.0);
    slider.mouseDrag (mouseAt (slider, 500, 10));
    slider.mouseUp (mouseAt (slider, 500, 10));
    EXPECT_EQ (value->getNumeric(), 255.0);

    // Hover only after beginEditing; written on release.
    const int before = edits.count;
    slider.mouseMove (mouseAt (slider, 5, 10));
    EXPECT_EQ (slider.getStars(), 5);
    made->beginEditing(); // the value-editor operation that the cell editor calls
    slider.mouseMove (mouseAt (slider, 5, 10));
    EXPECT_EQ (slider.getStars(), 1);
    EXPECT_EQ (value->getNumeric(), 255.0) << "a preview";
    slider.mouseUp (mouseAt (slider, 5, 10));
    EXPECT_EQ (value->getNumeric(), 51.0);
    EXPECT_EQ (edits.count, before + 1);

    // A value of another type becomes a rating.
    lube::ValueRef plain (new lube::Value ((int32_t) 7));
    editor->setValue (plain);
    slider.mouseDown (mouseAt (slider, 67, 10));
    slider.mouseUp (mouseAt (slider, 67, 10));
    EXPECT_TRUE (plain->is<RatingType>());
    EXPECT_EQ (plain->getNumeric(), 255.0);
    editor->removeEditorListener (&edits);

    // An owner shows a value without handing it over: the stars follow, the
    // value held does not.
    made->showValue (rating (51));
    EXPECT_EQ (slider.getStars(), 1);
    EXPECT_EQ (plain->getNumeric(), 255.0);

    // The slider paints with the style it inherits from the editor and
    // follows it without a copy of its own.
    lube::Style red;
    red.setTextColour (juce::Colours::red);
    editor->setStyle (red);
    EXPECT_FALSE (slider.hasOwnStyle());
    EXPECT_EQ (slider.getStyle().getTextColour(), juce::Colours::red);

    // Stars of no width pick none.
    stuff::RatingStarsComponent flat (5);
    EXPECT_EQ (flat.starsAt (3), 0);
}
