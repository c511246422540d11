#include <settings/settings_PatternEditorTooltip.h>
#include <settings/settings_PropertyEditor.h>
#include <settings/settings_PropertyEditorComponents.h>
#include <settings/settings_PropertyPage.h>
#include <babylon/babylon_BuiltInTranslations.h>
#include <babylon/babylon_Localisation.h>

#include <gtest/gtest.h>

#include <memory>

using namespace settings;

namespace
{
template <class T>
std::unique_ptr<T> make (PropertyEditor& editor, PropertyValue& value)
{
    auto* c = editor.createComponent (value).release();
    auto* typed = dynamic_cast<T*> (c);
    EXPECT_NE (typed, nullptr);
    return std::unique_ptr<T> (typed);
}

TEST (PropertyEditors, CanEditAndClone)
{
    EXPECT_TRUE (BoolPropertyEditor ("x", false, false).canEdit (PropertyValue ((int32_t) 1)));
    EXPECT_FALSE (BoolPropertyEditor ("x", false, false).canEdit (PropertyValue()));
    EXPECT_TRUE (IntPropertyEditor (0, 10).canEdit (PropertyValue (1.0)));
    EXPECT_FALSE (IntPropertyEditor (0, 10).canEdit (PropertyValue ("1")));
    EXPECT_TRUE (StringPropertyEditor().canEdit (PropertyValue ("1")));
    EXPECT_FALSE (FilePropertyEditor ("Browse...", true, "", "*").canEdit (PropertyValue (true)));
    EXPECT_TRUE (ListPropertyEditor (juce::StringArray ("a")).canEdit (PropertyValue ((int32_t) 0)));

    IntPropertyEditor e (1, 9, 5, 2.0);
    std::unique_ptr<PropertyEditor> clone (e.clone());
    auto* c = dynamic_cast<IntPropertyEditor*> (clone.get());
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->doubleClickValue, 5);
    EXPECT_EQ (c->scale, 2.0);

    FilePropertyEditor f ("Browse...", true, "kept", "*.db");
    std::unique_ptr<PropertyEditor> fc (f.clone());
    EXPECT_EQ (dynamic_cast<FilePropertyEditor*> (fc.get())->extraText, "kept");
}

TEST (PropertyEditors, IntSliderScalesAndHasNoDoubleClickByDefault)
{
    IntPropertyEditor plain (0, 100);
    EXPECT_EQ (plain.doubleClickValue, -1);
    PropertyValue v ((int32_t) 10);
    auto noDoubleClick = make<IntPropertyEditorComponent> (plain, v);
    EXPECT_FALSE (noDoubleClick->getSlider().isDoubleClickReturnEnabled());

    IntPropertyEditor scaled (0, 100, 50, 0.5);
    auto c = make<IntPropertyEditorComponent> (scaled, v);
    EXPECT_TRUE (c->getSlider().isDoubleClickReturnEnabled());
    EXPECT_EQ (c->getSlider().getValue(), 5.0);
    c->getSlider().setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (v.getInt(), 14);

    v.setInt (40);
    EXPECT_EQ (c->getSlider().getValue(), 20.0);
}

TEST (PropertyEditors, DoubleSliderRoundsHalvesToEvenForIntegers)
{
    DoublePropertyEditor editor (0.0, 10.0, 0.5);
    PropertyValue number ((int32_t) 1);
    auto c = make<DoublePropertyEditorComponent> (editor, number);
    EXPECT_TRUE (c->getSlider().isDoubleClickReturnEnabled());
    EXPECT_EQ (c->getSlider().getDoubleClickReturnValue(), 5.0);

    c->getSlider().setValue (2.5, juce::sendNotificationSync);
    EXPECT_EQ (number.getInt(), 2);
    c->getSlider().setValue (3.5, juce::sendNotificationSync);
    EXPECT_EQ (number.getInt(), 4);

    PropertyValue real (1.0);
    auto r = make<DoublePropertyEditorComponent> (editor, real);
    r->getSlider().setValue (2.5, juce::sendNotificationSync);
    EXPECT_EQ (real.getDouble(), 2.5);
}

TEST (PropertyEditors, BoolButtonFollowsAndWritesTheFlag)
{
    BoolPropertyEditor editor ("Autoplay", false, true);
    PropertyValue flag (true);
    auto c = make<BoolPropertyEditorComponent> (editor, flag);
    EXPECT_FALSE (c->getButton().getToggleState()); // inverted
    c->getButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (flag.getBool());
    flag.setBool (true);
    EXPECT_FALSE (c->getButton().getToggleState());

    BoolPropertyEditor empty ("", true, false);
    auto small = make<BoolPropertyEditorComponent> (empty, flag);
    EXPECT_EQ (small->getWidth(), 30);
    EXPECT_EQ (small->getHeight(), 30);
}

TEST (PropertyEditors, TextFieldsCommitThroughTheirMode)
{
    PropertyValue number ((int32_t) 3);
    DefaultPropertyEditor textForm;
    auto c = make<StringPropertyEditorComponent> (textForm, number);
    EXPECT_EQ (c->getTextEditor().getText(), "3");
    c->getTextEditor().setText ("42", false);
    c->commit();
    EXPECT_EQ (number.getInt(), 42);

    PropertyValue text ("hello");
    StringPropertyEditor plain;
    auto s = make<StringPropertyEditorComponent> (plain, text);
    s->getTextEditor().setText ("world", false);
    s->commit();
    EXPECT_EQ (text.getString(), "world");
    text.setString ("again");
    EXPECT_EQ (s->getTextEditor().getText(), "again");
}

TEST (PropertyEditors, ListInTextModeKeepsTheSelectionForAnUnknownString)
{
    ListPropertyEditor editor (juce::StringArray ("Low", "Medium", "High"));
    PropertyValue text ("Medium");
    auto c = make<ListPropertyEditorComponent> (editor, text);
    EXPECT_EQ (c->getComboBox().getName(), "ListPropertyEditorComponent:comboBox");
    EXPECT_EQ (c->getComboBox().getSelectedId(), 2);
    text.setString ("Extreme");
    EXPECT_EQ (c->getComboBox().getSelectedId(), 2);
    c->getComboBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (text.getString(), "High");

    PropertyValue index ((int32_t) 0);
    auto i = make<ListPropertyEditorComponent> (editor, index);
    EXPECT_EQ (i->getComboBox().getSelectedId(), 1);
    i->getComboBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (index.getInt(), 2);
}

TEST (PropertyEditors, AListWithAnUnnamedChoiceLeavesItOutAndKeepsTheOtherIds)
{
    // The framework's box refuses an empty text (an assertion in checked builds).
    ListPropertyEditor editor (juce::StringArray ("Low", "", "High"));
    PropertyValue index ((int32_t) 2);
    auto i = make<ListPropertyEditorComponent> (editor, index);
    EXPECT_EQ (i->getComboBox().getNumItems(), 2);
    EXPECT_EQ (i->getComboBox().getSelectedId(), 3);
    EXPECT_EQ (i->getComboBox().getText(), "High");
    i->getComboBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (index.getInt(), 0);

    PropertyValue text ("High");
    auto t = make<ListPropertyEditorComponent> (editor, text);
    EXPECT_EQ (t->getComboBox().getSelectedId(), 3);
}

TEST (PropertyEditors, FileChooserShowsAndWritesThePath)
{
    FilePropertyEditor editor ("Browse...", true, "", "*");
    PropertyValue path (juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    auto c = make<FilePropertyEditorComponent> (editor, path);
    EXPECT_EQ (c->getChooser().getName(), "peakDirectory");
    EXPECT_EQ (c->getChooser().getCurrentFile().getFullPathName(), path.getString());
    c->setSize (200, 40);
    EXPECT_EQ (c->getChooser().getHeight(), 25);
    EXPECT_EQ (c->getChooser().getY(), 7);

    const auto other = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    c->getChooser().setCurrentFile (other, false, juce::sendNotificationSync);
    EXPECT_EQ (path.getString(), other.getFullPathName());
}

//==============================================================================
struct PageFixture : ::testing::Test
{
    PropertyValue a { true }, b { (int32_t) 1 }, c { "x" }, d { 0.5 };

    void fill (PropertyPage& page)
    {
        BoolPropertyEditor flag ("", false, false);
        IntPropertyEditor number (0, 10);
        StringPropertyEditor text;
        DoublePropertyEditor real (0, 1, 0.1);
        page.addProperty ("MIDI Out Device", "", flag.createComponent (a), 32);
        page.addProperty ("Midi input", "Where notes come from", number.createComponent (b), 32);
        page.addProperty ("Clock", "Sends the clock to the midi OUT port", text.createComponent (c), 32);
        page.addProperty ("Audio out", "", real.createComponent (d), 32);
    }
};

TEST_F (PageFixture, SearchablePageFiltersMidiOut)
{
    SearchablePropertyPage page;
    fill (page);
    page.setSize (400, 300);
    EXPECT_EQ (page.getSearchEditor().getTextToShowWhenEmpty(), "Search");

    for (int i = 0; i < page.getNumRows(); ++i)
        EXPECT_FALSE (page.getRowLabel (i)->isVisible());

    page.setSearchText ("midi out");
    EXPECT_EQ (page.getSearchText(), "midi out");
    EXPECT_TRUE (page.getRowLabel (0)->isVisible());
    EXPECT_FALSE (page.getRowLabel (1)->isVisible());
    EXPECT_TRUE (page.getRowLabel (2)->isVisible()); // through its tooltip
    EXPECT_FALSE (page.getRowLabel (3)->isVisible());
    EXPECT_FALSE (page.getRowComponent (3)->isVisible());

    EXPECT_EQ (page.getRowLabel (0)->getY(), 40);
    EXPECT_EQ (page.getRowLabel (2)->getY(), 72);
    EXPECT_EQ (page.getRowLabel (2)->getWidth(), 190);
    EXPECT_EQ (page.getRowComponent (2)->getX(), 190);
    EXPECT_EQ (page.getRowComponent (2)->getWidth(), 190);

    page.setSearchText ("OUT");
    EXPECT_TRUE (page.getRowLabel (3)->isVisible());
    page.setSearchText ("");
    EXPECT_FALSE (page.getRowLabel (0)->isVisible());
}

TEST_F (PageFixture, RowsAreLaidOutInPitchesOfTwiceTheRowHeight)
{
    PropertyPage page;
    fill (page);
    page.setSize (420, 300);

    auto* label = page.getRowLabel (1);
    EXPECT_EQ (label->getName(), "Midi input");
    EXPECT_EQ (label->getText(), "Midi input:");
    EXPECT_EQ (label->getTooltip(), "Where notes come from");
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (10, 50, 200, 40));

    // The 30 by 30 toggle is fitted into (200, 20, 200, 20), keeping its proportions.
    EXPECT_EQ (page.getRowComponent (0)->getBounds(), juce::Rectangle<int> (380, 20, 20, 20));
}

TEST_F (PageFixture, ANarrowPagePlacesOnlyTheLabels)
{
    PropertyPage page;
    fill (page);
    page.getRowComponent (0)->setBounds (1, 2, 30, 30);
    page.setSize (20, 300);
    EXPECT_EQ (page.getRowComponent (0)->getBounds(), juce::Rectangle<int> (1, 2, 30, 30));
    EXPECT_EQ (page.getRowLabel (0)->getBounds(), juce::Rectangle<int> (10, 10, 0, 40));
}

TEST_F (PageFixture, FrenchRowTitlesHaveABlankBeforeTheColon)
{
    auto& l = *babylon::Localisation::getInstance();
    for (const auto& t : babylon::getBuiltInTranslations())
        l.registerLanguage (t.languageId, t.bytes, t.size);
    l.setLanguage (1);

    PropertyPage page;
    fill (page);
    EXPECT_EQ (page.getRowLabel (0)->getText(), "MIDI Out Device :");

    SearchablePropertyPage searchable;
    EXPECT_EQ (searchable.getSearchEditor().getTextToShowWhenEmpty(), "Rechercher");

    BoolPropertyEditor editor ("Cancel", true, false);
    PropertyValue flag (false);
    auto button = make<BoolPropertyEditorComponent> (editor, flag);
    EXPECT_EQ (button->getButton().getButtonText(), "Annuler");
    l.setLanguage (2);
    EXPECT_EQ (button->getButton().getButtonText(), "Abbrechen");
    l.setLanguage (0);
    EXPECT_EQ (button->getButton().getButtonText(), "Cancel");
}

TEST (PatternEditorTooltip, SizesItselfToItsText)
{
    PropertyValue text ("x");
    StringPropertyEditorComponent field (text, false);
    PatternEditorTooltip tip ("Use %artist% and %title%", field);
    EXPECT_EQ (tip.getName(), "PatternEditorTooltip:Use %artist% and %title%");
    EXPECT_GT (tip.getWidth(), 14);
    EXPECT_GT (tip.getHeight(), 6);

    const auto oneLine = tip.getHeight();
    tip.setTooltipText (juce::String::repeatedString ("long words ", 80));
    EXPECT_LE (tip.getWidth(), 414);
    EXPECT_GT (tip.getHeight(), oneLine);
}
} // namespace
