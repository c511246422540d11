#include <tracks/tracks_SmartPlaylistContentEditor.h>

#include <babylon/babylon_Localisation.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueEditors.h>
#include <tracks/tracks_TrackValueTypes.h>

#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
namespace p = tracks::property;

/** Title (text), Genre (text), BPM (number) and Date Added (date). */
struct PanelColumns
{
    PanelColumns()
    {
        columns.add (lube::Id (p::name), lube::Value (juce::String()));
        columns.add (lube::Id (p::genre), lube::Value::of<tracks::GenreType> (juce::String()));
        columns.add (lube::Id (p::bpm), lube::Value::of<tracks::TempoType> (120.0));
        view.addColumn (std::make_unique<lube::ViewableColumn> (lube::Id (p::name), "Title"));
        view.addColumn (std::make_unique<lube::ViewableColumn> (lube::Id (p::genre), "Genre"));
        view.addColumn (std::make_unique<lube::ViewableColumn> (lube::Id (p::bpm), "BPM"));
        sort.add (new tracks::SmartPlaylistSortInfoItem ("Title", "titleAsc"));
        sort.add (new tracks::SmartPlaylistSortInfoItem ("Lowest BPM", "bpmAsc"));
    }
    lube::Columns columns;
    lube::ColumnsView view;
    tracks::SmartPlaylistSortInfo sort;
};

class PanelModel : public tracks::SmartPlaylistModel
{
public:
    explicit PanelModel (PanelColumns& c) : tracks::SmartPlaylistModel ("Smart", lube::Id (7), &c.columns), shared (c) {}
    tracks::SmartPlaylistSortInfo& getSortInfo() override { return shared.sort; }
    const lube::ColumnsView& getCriteriaColumns (bool) override { return shared.view; }
    void update() override { ++updates; }
    bool saveRules() override
    {
        ++saves;
        return true;
    }
    int updates = 0, saves = 0;

private:
    PanelColumns& shared;
};

juce::StringArray itemsOf (juce::ComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (juce::String (box.getItemId (i)) + "=" + box.getItemText (i));
    return items;
}
} // namespace

TEST (SmartPlaylistEditor, EditorVisibilityFollowsEveryOperatorCode)
{
    for (int code = 1; code <= 28; ++code)
    {
        const bool hidden = code == 7 || code == 8 || code == 17 || code == 18 || code >= 25;
        const bool range = code == 5 || code == 6 || code == 15 || code == 16;
        EXPECT_EQ (tracks::showsFirstValue (code), ! hidden) << code;
        EXPECT_EQ (tracks::showsSecondValue (code), range) << code;
    }
}

TEST (SmartPlaylistEditor, LimitCountsAreClampedToZeroOrMore)
{
    const struct { const char* text; int32_t count; } cases[] = {
        { "60", 60 }, { "  +12x", 12 }, { "-5", 0 }, { "abc", 0 }, { "", 0 }, { "12345678901234567890", 2147483647 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tracks::parseLimitCount (c.text), c.count) << c.text;
}

TEST (SmartPlaylistEditor, ACriterionRowOffersItsFamilysOperatorsAndShowsItsEditors)
{
    PanelColumns columns;
    core::Ref<PanelModel> model (new PanelModel (columns));
    auto* criterion = model->addCriterion();
    tracks::SmartPlaylistCriterionComponent row;
    row.setSize (700, 22);
    row.setCriterion (criterion);

    EXPECT_EQ (itemsOf (row.getPropertyChoice()).joinIntoString ("|"), "10=BPM|5=Genre|2=Title");
    EXPECT_EQ (row.getPropertyChoice().getSelectedId(), (int) p::name);
    EXPECT_EQ (itemsOf (row.getOperatorChoice()).joinIntoString ("|"),
               "19=contains|20=does not contain|21=is|22=is not|23=starts with|24=ends with|25=is defined|26=is not defined");
    EXPECT_EQ (row.getOperatorChoice().getSelectedId(), 19);

    // Title to BPM: the numeric "is" and a number editor.
    row.getPropertyChoice().setSelectedId ((int) p::bpm, juce::sendNotificationSync);
    EXPECT_EQ (criterion->getOperator(), 11);
    EXPECT_EQ (row.getOperatorChoice().getItemText (0), "is");
    EXPECT_EQ (row.getOperatorChoice().getNumItems(), 8);
    EXPECT_EQ (row.getEditor (0).getShownEditor(), &row.getEditor (0).getNumericEditor());

    const struct { int code; bool first, second; } shown[] = { { 15, true, true }, { 17, false, false }, { 13, true, false } };
    for (const auto& s : shown)
    {
        row.getOperatorChoice().setSelectedId (s.code, juce::sendNotificationSync);
        EXPECT_EQ (criterion->getOperator(), s.code);
        EXPECT_EQ (row.getEditor (0).isVisible(), s.first) << s.code;
        EXPECT_EQ (row.getEditor (1).isVisible(), s.second) << s.code;
        EXPECT_EQ (row.getToLabel().isVisible(), s.second) << s.code;
    }
}

TEST (SmartPlaylistEditor, TypedValuesGoIntoTheCriterion)
{
    PanelColumns columns;
    core::Ref<PanelModel> model (new PanelModel (columns));
    auto* criterion = model->addCriterion();
    criterion->setColumn (lube::Id (p::genre));
    criterion->setOperator (21);
    tracks::SmartPlaylistCriterionComponent row;
    row.setBounds (0, 0, 700, 22);
    row.setCriterion (criterion);
    tandro::test::TestWindow window (row);
    // A genre is edited in the genre's own box, whose text is typed.
    auto* editable = dynamic_cast<lube::EditableValueEditor*> (row.getEditor (0).getShownEditor());
    ASSERT_NE (editable, nullptr);
    auto* genre = dynamic_cast<tracks::GenreEditor*> (editable->getChildEditor());
    ASSERT_NE (genre, nullptr);
    auto* text = genre->getChildComponent (0); // the box's label
    ASSERT_NE (text, nullptr);

    // A click into the field and typing, as a DJ does it.
    tandro::test::PeerInput input (row);
    input.click (row.getLocalArea (text, text->getLocalBounds()).getCentre());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return genre->hasKeyboardFocus (true); }));
    for (auto c : juce::String ("House"))
        input.key (juce::KeyPress (0, {}, c));
    input.key (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return criterion->getValue1().serialize() == "House"; }));
    EXPECT_TRUE (model->writeRules().contains ("genre,21,\"House\""));
}

TEST (SmartPlaylistEditor, APanelWithoutCriteriaShowsThreeRowsAndClearsOnlyWhenConfirmed)
{
    PanelColumns columns;
    core::Ref<PanelModel> model (new PanelModel (columns));
    tracks::RepositoryLookAndFeel lf;
    tracks::SmartPlaylistComponent panel;
    panel.setLookAndFeel (&lf);
    panel.setSize (700, 200);
    tandro::test::TestWindow window (panel);
    ASSERT_NE (panel.getAddButton(), nullptr);
    EXPECT_FALSE (panel.getAddButton()->isEnabled());
    EXPECT_EQ (panel.getList().getModel()->getNumRows(), 0);

    panel.modelInput.setReference (model.get());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return panel.getModel() == model.get(); }));
    EXPECT_TRUE (panel.getAddButton()->isEnabled());
    EXPECT_EQ (panel.getList().getModel()->getNumRows(), 3);
    EXPECT_EQ (panel.getMatchButton().getButtonText(), "Match ALL of the following search criteria");

    panel.getAddButton()->triggerClick();
    panel.getAddButton()->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return model->getNumCriteria() == 2; }));
    EXPECT_EQ (panel.getList().getModel()->getNumRows(), 5);

    // A row's remove button takes its criterion out; the row goes with it.
    auto* row = dynamic_cast<tracks::SmartPlaylistCriterionComponent*> (panel.getList().getComponentForRowNumber (4));
    ASSERT_NE (row, nullptr);
    ASSERT_NE (row->getRemoveButton(), nullptr);
    EXPECT_EQ (row->getCriterion(), model->getCriterion (1));
    row->getRemoveButton()->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return model->getNumCriteria() == 1; }));
    tandro::test::runPendingMessages();
    EXPECT_EQ (panel.getList().getModel()->getNumRows(), 4);
    panel.getAddButton()->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return model->getNumCriteria() == 2; }));

    bool answer = false;
    int asked = 0;
    tracks::SmartPlaylistComponent::setClearQuestion ([&] (std::function<void (bool)> reply) { ++asked; reply (answer); });
    panel.getClearButton()->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return asked == 1; }));
    EXPECT_EQ (model->getNumCriteria(), 2);
    answer = true;
    panel.getClearButton()->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return asked == 2; }));
    EXPECT_EQ (model->getNumCriteria(), 0);
    tracks::SmartPlaylistComponent::setClearQuestion (nullptr);

    panel.getMatchButton().triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return model->isMatchAny(); }));
    EXPECT_EQ (panel.getMatchButton().getButtonText(), "Match ANY of the following search criteria");
    model->setEditing (true);
    panel.getValidateButton()->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! model->isEditing(); }));
    panel.setLookAndFeel (nullptr);
}

TEST (SmartPlaylistEditor, TheLimitRowStoresTypedCountsClampedAndEscapeRestores)
{
    PanelColumns columns;
    core::Ref<PanelModel> model (new PanelModel (columns));
    tracks::SmartPlaylistLimitCriterionComponent row;
    row.setModel (model.get());
    EXPECT_FALSE (row.getCount().isEnabled());
    row.getToggle().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (model->isLimited());
    EXPECT_TRUE (row.getCount().isEnabled());

    const struct { const char* typed; int32_t stored; } cases[] = { { "60", 60 }, { "-5", 0 }, { "12345678901234567890", 2147483647 } };
    for (const auto& c : cases)
    {
        row.getCount().setText (c.typed, juce::dontSendNotification);
        row.getCount().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return model->getLimitValue() == c.stored; })) << c.typed;
        EXPECT_EQ (row.getCount().getText(), juce::String (c.stored)) << c.typed;
    }
    row.getCount().setText ("7", juce::dontSendNotification);
    row.getCount().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return row.getCount().getText() == "2147483647"; }));
    EXPECT_EQ (model->getLimitValue(), 2147483647);

    row.getUnit().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (model->getLimitUnit(), 4);
    EXPECT_EQ (row.getUnit().getText(), "Minutes");
}

TEST (SmartPlaylistEditor, TheSortRowShowsTheFirstChoiceWhenNoneIsStored)
{
    PanelColumns columns;
    core::Ref<PanelModel> model (new PanelModel (columns));
    tracks::SmartPlaylistSortCriterionComponent row;
    row.setModel (model.get());
    EXPECT_EQ (row.getChoice().getText(), "Title");
    EXPECT_FALSE (row.getChoice().isEnabled());
    row.getToggle().setToggleState (true, juce::sendNotificationSync);
    row.getChoice().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (model->isSorted());
    EXPECT_EQ (model->getSortIndex(), 2);
}

namespace
{
/** The text of the row's first label. */
juce::String labelOf (juce::Component* row)
{
    if (row != nullptr)
        for (auto* child : row->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label->getText();
    return "<no label>";
}

/** Every text the panel shows, with the chosen item of each choice. */
juce::String panelTexts (tracks::SmartPlaylistComponent& panel)
{
    auto& list = panel.getList();
    auto* limit = dynamic_cast<tracks::SmartPlaylistLimitCriterionComponent*> (list.getComponentForRowNumber (1));
    auto* sort = dynamic_cast<tracks::SmartPlaylistSortCriterionComponent*> (list.getComponentForRowNumber (2));
    auto* criterion = dynamic_cast<tracks::SmartPlaylistCriterionComponent*> (list.getComponentForRowNumber (3));
    if (limit == nullptr || sort == nullptr || criterion == nullptr)
        return "<rows missing>";
    return juce::StringArray { panel.getMatchButton().getButtonText(), labelOf (list.getComponentForRowNumber (0)),
                               labelOf (limit), itemsOf (limit->getUnit()).joinIntoString (","), limit->getUnit().getText(),
                               labelOf (sort), itemsOf (sort->getChoice()).joinIntoString (","), sort->getChoice().getText(),
                               criterion->getOperatorChoice().getText(), criterion->getToLabel().getText() }
        .joinIntoString (" | ");
}
} // namespace

TEST (SmartPlaylistEditor, ASwitchOfLanguageRebuildsThePanelsTextsAndKeepsItsChoices)
{
    babylon::Localisation::deleteInstance();
    PanelColumns columns;
    core::Ref<PanelModel> model (new PanelModel (columns));
    model->setLimit (true, 60, 4);
    model->setSort (true, 2);
    auto* criterion = model->addCriterion();
    criterion->setColumn (lube::Id (p::bpm));
    criterion->setOperator (15);
    tracks::RepositoryLookAndFeel lf;
    tracks::SmartPlaylistComponent panel;
    panel.setLookAndFeel (&lf);
    panel.setSize (700, 200);
    tandro::test::TestWindow window (panel);
    panel.modelInput.setReference (model.get());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return panel.getList().getModel()->getNumRows() == 4; }));
    tandro::test::runPendingMessages();
    const juce::String english = "Match ALL of the following search criteria | Auto Refresh | Limit to | 1=Tracks,2=MB,3=GB,4=Minutes,5=Hours | "
                                 "Minutes | Ordered by | 1=Title,2=Lowest BPM | Lowest BPM | is in the range | to";
    EXPECT_EQ (panelTexts (panel), english);

    static const char german[] = "language: German\ncountries: de\n\n"
                                 "\"Match ALL of the following search criteria\" = \"Alle folgenden Suchkriterien erfuellen\"\n"
                                 "\"Auto Refresh\" = \"Automatisch aktualisieren\"\n\"Limit to\" = \"Begrenzen auf\"\n"
                                 "\"Tracks\" = \"Titel\"\n\"Minutes\" = \"Minuten\"\n\"Hours\" = \"Stunden\"\n"
                                 "\"Ordered by\" = \"Sortiert nach\"\n\"Title\" = \"Titel\"\n\"Lowest BPM\" = \"Niedrigste BPM\"\n"
                                 "\"is in the range\" = \"liegt im Bereich\"\n\"to\" = \"bis\"\n";
    auto& localisation = *babylon::Localisation::getInstance();
    localisation.registerLanguage (7, german, (int32_t) sizeof (german) - 1);
    localisation.setLanguage (7);
    tandro::test::runPendingMessages();
    EXPECT_EQ (panelTexts (panel), "Alle folgenden Suchkriterien erfuellen | Automatisch aktualisieren | Begrenzen auf | "
                                   "1=Titel,2=MB,3=GB,4=Minuten,5=Stunden | Minuten | Sortiert nach | 1=Titel,2=Niedrigste BPM | "
                                   "Niedrigste BPM | liegt im Bereich | bis");
    EXPECT_EQ (model->getLimitUnit(), 4) << "a translation changes no rule";
    EXPECT_EQ (model->getSortIndex(), 2);
    EXPECT_EQ (criterion->getOperator(), 15);

    localisation.setLanguage (0);
    tandro::test::runPendingMessages();
    EXPECT_EQ (panelTexts (panel), english);
    panel.setLookAndFeel (nullptr);
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    babylon::Localisation::deleteInstance();
}

TEST (SmartPlaylistEditor, RulesOfManyConditionsReadBackWhole)
{
    // Fields that escape their separators, in tens of thousands of conditions.
    tracks::registerTrackPropertyNames();
    PanelColumns columns;
    PanelModel model (columns);
    juce::MemoryOutputStream text;
    text << "ANY;ON;ON;bpmAsc;ON;25;LMN;";
    constexpr int count = 70'000;
    for (int i = 0; i < count; ++i)
        text << (i == 0 ? juce::String ("name,0,\"a\\,b\\;0\",\"\";")
                        : i % 2 == 0 ? "name,0,\"a" + juce::String (i) + "\",\"\";" : "bpm,15," + juce::String (100 + i % 50) + ",130;");
    const auto rules = text.toUTF8();
    model.parseRules (rules);
    ASSERT_EQ (model.getNumCriteria(), count);
    EXPECT_EQ (model.getCriterion (0)->getValue1().serialize(), "a,b;0");
    EXPECT_EQ (model.getCriterion (count - 1)->getColumn(), lube::Id (p::bpm));
    // What is written reads back the same (compared whole, not printed).
    model.getCriterion (0)->setValue (lube::Value (juce::String ("a0")));
    const auto written = model.writeRules();
    PanelModel again (columns);
    again.parseRules (written);
    EXPECT_EQ (again.getNumCriteria(), count);
    EXPECT_TRUE (again.writeRules() == written);
}
