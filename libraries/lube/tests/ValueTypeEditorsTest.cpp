#include <lube/objects/lube_ValueTypeEditors.h>
#include <lube/table/lube_TableEditor.h>
#include <lube/types/lube_BytesType.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_PrettyBoolSelectorType.h>
#include <lube/types/lube_RelativeTimeMsecType.h>
#include <lube/types/lube_Style.h>

#include "CaseTable.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
lube::ValueRef refOf (const lube::Value& v) { return lube::ValueRef (new lube::Value (v)); }

struct EditCounter : lube::ValueListener, lube::ValueEditorListener
{
    void valueTypeChanged (lube::Value*) override {}
    void valueChanged (lube::Value*) override { ++changes; }
    void editFinished (lube::ValueEditor*) override { ++finished; }
    int changes = 0, finished = 0;
};
} // namespace

TEST (PrettyBoolSelector, ShowsYesOrNoAndStoresTheChoice)
{
    EXPECT_EQ (lube::Value::of<lube::PrettyBoolSelectorType> (true).getPresentationText(), "Yes");
    EXPECT_EQ (lube::Value::of<lube::PrettyBoolSelectorType> (false).getPresentationText(), "No");

    lube::PrettyBoolSelectorEditor editor;
    EXPECT_EQ (editor.getItemText (0), "No");
    EXPECT_EQ (editor.getItemId (0), 1);
    EXPECT_EQ (editor.getItemText (1), "Yes");
    EXPECT_EQ (editor.getItemId (1), 2);
    EXPECT_FALSE (editor.setValue (refOf (lube::Value (true))));

    auto value = refOf (lube::Value::of<lube::PrettyBoolSelectorType> (false));
    ASSERT_TRUE (editor.setValue (value));
    EXPECT_EQ (editor.getSelectedId(), 1);
    EditCounter counter;
    editor.addEditorListener (&counter);
    editor.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (value->getLogic());
    EXPECT_TRUE (value->is<lube::PrettyBoolSelectorType>());
    EXPECT_EQ (counter.finished, 1);
    editor.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (value->getLogic());
    editor.removeEditorListener (&counter);

    // The type makes it and knows it.
    auto made = value->createEditor();
    EXPECT_NE (dynamic_cast<lube::PrettyBoolSelectorEditor*> (made.get()), nullptr);
    EXPECT_TRUE (value->isOwnEditor (made.get()));
}

TEST (PrettyBool, ItsEditorRefusesPlainBooleansAndItPaintsACheckBox)
{
    lube::PrettyBoolType::Editor editor;
    EXPECT_FALSE (editor.setValue (refOf (lube::Value (true))));
    EXPECT_TRUE (editor.setValue (refOf (lube::Value::of<lube::PrettyBoolType> (true))));
    lube::LogicValueEditor logic;
    EXPECT_TRUE (logic.setValue (refOf (lube::Value (true))));
    EXPECT_EQ (lube::Value::of<lube::PrettyBoolType> (true).getPresentationText(), "true");

    struct Case
    {
        int height;
        juce::Rectangle<int> outline, fill;
    };
    const Case cases[] = { { 24, { 4, 2, 20, 20 }, { 8, 6, 12, 12 } }, { 10, { 4, 2, 6, 6 }, {} } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        juce::Image image (juce::Image::ARGB, 40, c.height, true);
        {
            juce::Graphics g (image);
            lube::PrettyBoolType::instance().paint (lube::Value::of<lube::PrettyBoolType> (true).getData(), g,
                                                   { 0, 0, 40, c.height }, lube::Style::getDefault());
        }
        EXPECT_EQ (image.getPixelAt (c.outline.getX(), c.outline.getY()).getAlpha(), 0x22);
        EXPECT_EQ (image.getPixelAt (c.outline.getRight() - 1, c.outline.getBottom() - 1).getAlpha(), 0x22);
        EXPECT_EQ (image.getPixelAt (c.outline.getRight(), c.outline.getBottom()).getAlpha(), 0);
        if (c.fill.isEmpty())
        {
            EXPECT_EQ (image.getPixelAt (8, c.height / 2).getAlpha(), 0);
            continue;
        }
        EXPECT_EQ (image.getPixelAt (c.fill.getX(), c.fill.getY()), juce::Colour (230, 230, 230));
        EXPECT_EQ (image.getPixelAt (c.fill.getRight() - 1, c.fill.getBottom() - 1), juce::Colour (230, 230, 230));
        EXPECT_NE (image.getPixelAt (c.fill.getRight(), c.fill.getBottom()), juce::Colour (230, 230, 230));
    }
}

TEST (BytesEditor, ShowsWholeUnitsAndStoresWhatTheUserTyped)
{
    struct Case
    {
        int64_t bytes;
        const char* number;
        const char* unit;
    };
    const Case cases[] = { { 1023, "1023", "Bytes" }, { 1024, "1", "KB" }, { 5000000, "4", "MB" }, { 3000000000LL, "2", "GB" } };
    lube::BytesEditor editor;
    editor.setSize (200, 20);
    EXPECT_EQ (editor.getUnitBox().getNumItems(), 4);
    EXPECT_EQ (editor.getNumberField().getBounds(), juce::Rectangle<int> (0, 0, 135, 20));
    EXPECT_EQ (editor.getUnitBox().getBounds(), juce::Rectangle<int> (140, 0, 60, 20));
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        ASSERT_TRUE (editor.setValue (refOf (lube::Value::of<lube::BytesType> (c.bytes))));
        EXPECT_EQ (editor.getNumberField().getText(), c.number);
        EXPECT_EQ (editor.getUnitBox().getText(), c.unit);
    }

    auto value = refOf (lube::Value::of<lube::BytesType> ((int64_t) 1572864));
    editor.setValue (value);
    // Leaving the field unchanged keeps the exact count.
    editor.commit();
    EXPECT_EQ (value->get<lube::BytesType>(), 1572864);
    // Text that is no number keeps the value and puts the field back.
    editor.getNumberField().setText ("abc", juce::dontSendNotification);
    editor.commit();
    EXPECT_EQ (value->get<lube::BytesType>(), 1572864);
    EXPECT_EQ (editor.getNumberField().getText(), "1");
    // Escape puts the held count back.
    editor.getNumberField().setText ("77", juce::dontSendNotification);
    editor.getNumberField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor.getNumberField().getText() == "1"; }));
    // 2 GB typed and Return.
    editor.getUnitBox().setSelectedId (4, juce::dontSendNotification);
    editor.getNumberField().setText ("2", juce::dontSendNotification);
    editor.getNumberField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return value->get<lube::BytesType>() == 2147483648LL; }));

    // A value of another type shows 0.
    editor.setValue (refOf (lube::Value (juce::String ("x"))));
    EXPECT_EQ (editor.getNumberField().getText(), "0");
}

TEST (RelativeTimeEditor, ShowsAndStoresHoursMinutesAndSeconds)
{
    struct Case
    {
        double seconds;
        const char *h, *m, *s;
    };
    const Case cases[] = { { 3725, "1", "2", "5" }, { 90000, "25", "0", "0" }, { 59.5, "0", "0", "59" } };
    lube::RelativeTimeEditor editor;
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        ASSERT_TRUE (editor.setValue (refOf (lube::Value::of<lube::RelativeTimeType> (c.seconds))));
        EXPECT_EQ (editor.getHoursField().getText(), c.h);
        EXPECT_EQ (editor.getMinutesField().getText(), c.m);
        EXPECT_EQ (editor.getSecondsField().getText(), c.s);
    }

    auto value = refOf (lube::Value::of<lube::RelativeTimeType> (12.5));
    editor.setValue (value);
    editor.commit();
    EXPECT_DOUBLE_EQ (value->getNumeric(), 12.5); // untouched fields keep the fraction

    editor.getHoursField().setText ("0", juce::dontSendNotification);
    editor.getMinutesField().setText ("90", juce::dontSendNotification);
    editor.getSecondsField().setText ("0", juce::dontSendNotification);
    editor.getSecondsField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return value->getNumeric() == 5400.0; }));

    editor.getHoursField().setText ("2", juce::dontSendNotification);
    editor.getMinutesField().setText ("xy", juce::dontSendNotification);
    editor.getSecondsField().setText ("7", juce::dontSendNotification);
    editor.commit();
    EXPECT_DOUBLE_EQ (value->getNumeric(), 7207.0);

    // A value of another type: shown as 0, stored as a duration.
    auto other = refOf (lube::Value ((int64_t) 5));
    editor.setValue (other);
    EXPECT_EQ (editor.getHoursField().getText(), "0");
    editor.getHoursField().setText ("1", juce::dontSendNotification);
    editor.commit();
    EXPECT_TRUE (other->is<lube::RelativeTimeType>());
    EXPECT_DOUBLE_EQ (other->getNumeric(), 3600.0);

    // Laid out in at most 248 pixels.
    editor.setSize (300, 20);
    EXPECT_EQ (editor.getHoursLabel().getX(), 0);
    EXPECT_EQ (editor.getMinutesLabel().getX(), 83);
    EXPECT_EQ (editor.getSecondsLabel().getX(), 166);
    EXPECT_EQ (editor.getHoursField().getBounds(), juce::Rectangle<int> (16, 0, 67, 20));
    EXPECT_EQ (editor.getMinutesField().getBounds(), juce::Rectangle<int> (99, 0, 67, 20));
    EXPECT_EQ (editor.getSecondsField().getBounds(), juce::Rectangle<int> (182, 0, 66, 20));

    auto made = lube::Value::of<lube::RelativeTimeMsecType> (1.0).createEditor();
    EXPECT_NE (dynamic_cast<lube::RelativeTimeEditor*> (made.get()), nullptr);
}

struct DateEditing : testing::Test
{
    void SetUp() override
    {
        editor = std::make_unique<lube::DateEditor>();
        editor->setSize (160, 20);
        window = std::make_unique<tandro::test::TestWindow> (*editor);
    }
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        tandro::test::runMessageLoopFor (50);
        window.reset();
        editor.reset();
    }
    std::unique_ptr<lube::DateEditor> editor;
    std::unique_ptr<tandro::test::TestWindow> window;
};

TEST_F (DateEditing, PickingADayStoresItAtNoonAndADateOfZeroOpensOnToday)
{
    auto value = refOf (lube::Value::of<lube::DateType> ((int64_t) 0));
    ASSERT_TRUE (editor->setValue (value));
    editor->showCalendar();
    ASSERT_TRUE (editor->isCalendarShown());
    const auto today = juce::Time::getCurrentTime();
    EXPECT_EQ (editor->getCalendar()->getShownMonth(), today.getMonth());
    EXPECT_EQ (editor->getCalendar()->getShownYear(), today.getYear());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor->getCalendar()->isShowing(); }));
    tandro::test::saveSnapshot (*editor->getCalendar(), "calendar");

    const auto day = skarn::CalendarData::makeDate (2024, 2, 15);
    editor->getCalendar()->setDate (juce::Time (2024, 2, 15, 23, 59, 0, 0, true), true);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor->isCalendarShown(); }));
    EXPECT_TRUE (value->is<lube::DateType>());
    EXPECT_EQ (value->getDate().toMilliseconds(), day.toMilliseconds());
}

TEST_F (DateEditing, DismissingWritesTheUnchangedCopyBackAndADeletedEditorWritesNothing)
{
    const auto held = juce::Time (2020, 5, 3, 8, 30, 0, 0, true).toMilliseconds();
    auto value = refOf (lube::Value::of<lube::DateType> (held));
    EditCounter counter;
    value->addListener (&counter);
    editor->setValue (value);
    editor->showCalendar();
    EXPECT_EQ (editor->getCalendar()->getShownMonth(), 5);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor->isCalendarShown(); }));
    EXPECT_EQ (value->getDate().toMilliseconds(), held);
    EXPECT_EQ (counter.changes, 1);

    editor->showCalendar();
    editor->getCalendar()->setDate (juce::Time (2021, 1, 1, 12, 0, 0, 0, true), true);
    window.reset();
    editor.reset();
    tandro::test::runMessageLoopFor (100);
    EXPECT_EQ (value->getDate().toMilliseconds(), held);
    value->removeListener (&counter);
}

namespace
{
/** One row: a date (1), a yes/no value (2) and a text (3), all editable. */
struct TrackLikeTable : lube::Table
{
    TrackLikeTable()
    {
        columns.add (1, lube::Value::of<lube::DateType> ((int64_t) 0));
        columns.add (2, lube::Value::of<lube::PrettyBoolSelectorType> (false));
        columns.add (3, lube::Value (juce::String()));
        row = { lube::Value::of<lube::DateType> ((int64_t) 0), lube::Value::of<lube::PrettyBoolSelectorType> (false),
                lube::Value (juce::String ("text")) };
    }
    lube::Index getNumRows() const override { return lube::Index (1); }
    const lube::Columns& getColumns() const override { return columns; }
    bool isCellEditable (lube::Index, lube::Id) const override { return true; }
    bool setValue (lube::Index r, lube::Id column, const lube::Value& value) override
    {
        row[(size_t) column.get() - 1] = value;
        ++writes;
        notifyCellChanged (r, column);
        return true;
    }
    const lube::Value& getValue (lube::Index, lube::Id column) const override
    {
        return column.get() >= 1 && column.get() <= 3 ? row[(size_t) column.get() - 1] : empty;
    }
    lube::Columns columns;
    std::array<lube::Value, 3> row;
    lube::Value empty;
    int writes = 0;
};
} // namespace

TEST (CellEditor, ValuesWithTheirOwnEditorAreEditedThroughItAndEachChangeIsStored)
{
    lube::TableEditor editor;
    editor.setSize (500, 200);
    core::Ref<TrackLikeTable> table (new TrackLikeTable());
    editor.setTable (table.get());
    for (int c = 1; c <= 3; ++c)
        editor.getHeader().addColumn ("c" + juce::String (c), c, 150);
    tandro::test::TestWindow window (editor);

    auto& cellEditor = editor.getCellEditor();
    editor.sendCellClick (0, 2, {}, 1000);
    editor.sendCellClick (0, 2, {}, 1100);
    ASSERT_STREQ (editor.getState().getName(), "cell edition");
    ASSERT_TRUE (cellEditor.isUsingValueEditor());
    EXPECT_FALSE (cellEditor.getTextEditor().isVisible());
    auto* child = dynamic_cast<lube::PrettyBoolSelectorEditor*> (cellEditor.getValueEditor().getEditableEditor().getChildEditor());
    ASSERT_NE (child, nullptr);
    child->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (table->row[1].getLogic());
    EXPECT_EQ (table->writes, 1);
    EXPECT_FALSE (cellEditor.isVisible()); // the choice ends the edit

    editor.sendCellClick (0, 1, {}, 3000);
    editor.sendCellClick (0, 1, {}, 3100);
    ASSERT_STREQ (editor.getState().getName(), "cell edition");
    auto* date = dynamic_cast<lube::DateEditor*> (cellEditor.getValueEditor().getEditableEditor().getChildEditor());
    ASSERT_NE (date, nullptr);
    date->showCalendar();
    ASSERT_TRUE (date->isCalendarShown());
    date->getCalendar()->setDate (skarn::CalendarData::makeDate (2023, 6, 15), true);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return table->writes == 2; }));
    EXPECT_EQ (table->row[0].getDate().toMilliseconds(), skarn::CalendarData::makeDate (2023, 6, 15).toMilliseconds());

    // Plain texts keep the text box.
    editor.sendCellClick (0, 3, {}, 5000);
    editor.sendCellClick (0, 3, {}, 5100);
    ASSERT_STREQ (editor.getState().getName(), "cell edition");
    EXPECT_FALSE (cellEditor.isUsingValueEditor());
    EXPECT_TRUE (cellEditor.getTextEditor().isVisible());
    editor.sendBackgroundClick();
}
