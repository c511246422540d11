#include <skarn/skarn_CalendarComponent.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using skarn::CalendarComponent;
using skarn::CalendarData;

struct Veto : skarn::CalendarComponentListener
{
    bool monthWillChange (CalendarComponent*, juce::Time) override { return allowMonth; }
    bool yearWillChange (CalendarComponent*, juce::Time) override { return allowYear; }
    void selectedDateChanged (CalendarComponent*) override { ++selections; }
    bool allowMonth = true, allowYear = true;
    int selections = 0;
};

bool sameDay (juce::Time t, int year, int month, int day)
{
    return t.getYear() == year && t.getMonth() == month && t.getDayOfMonth() == day;
}
} // namespace

TEST (CalendarComponent, TheGridStartsOnTheFirstDayOfTheWeekOnOrBeforeTheFirst)
{
    struct Case
    {
        int year, month;
        int firstYear, firstMonth, firstDay;
    };
    // June 2025 begins on a Sunday, February 2025 on a Saturday.
    const Case cases[] = { { 2025, 5, 2025, 5, 1 }, { 2025, 1, 2025, 0, 26 }, { 2024, 8, 2024, 8, 1 } };
    CalendarData data;
    CalendarComponent calendar ("c", data);
    calendar.setSize (200, 150);
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        calendar.setDate (CalendarData::makeDate (c.year, c.month, 10), true);
        EXPECT_TRUE (sameDay (calendar.getDayCell (0).getDate(), c.firstYear, c.firstMonth, c.firstDay));
        EXPECT_EQ (calendar.getDayCell (0).getDate().getHours(), 12);
        EXPECT_EQ (calendar.getWeekdayLabel (0).getText(), "Sun");
        EXPECT_EQ (calendar.getWeekdayLabel (6).getText(), "Sat");
        EXPECT_EQ (calendar.getMonthLabel().getText(), data.getMonthName (c.month));
        // The selected day carries the outline.
        ASSERT_NE (calendar.getSelectedCell(), nullptr);
        EXPECT_EQ (calendar.getSelectedCell()->getText(), "10");
        EXPECT_TRUE (calendar.getSelectedCell()->isOutlineShown());
    }
}

TEST (CalendarComponent, DaysOfOtherMonthsAreFadedAndPressingOneShowsItsMonth)
{
    CalendarData data;
    data.setWeekdayColours (6, juce::Colours::red, juce::Colours::blue);
    CalendarComponent calendar ("c", data);
    calendar.setSize (200, 150);
    calendar.setDate (CalendarData::makeDate (2025, 1, 10), true);
    auto& first = calendar.getDayCell (0); // Sunday 26 January
    EXPECT_FLOAT_EQ (first.getTextColour().getFloatAlpha(), 0.2f);
    auto& saturday = calendar.getDayCell (6); // Saturday 1 February
    EXPECT_EQ (saturday.getTextColour(), juce::Colours::red);
    EXPECT_EQ (saturday.getBackgroundColour(), juce::Colours::blue);

    Veto listener;
    calendar.addListener (&listener);
    first.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                       0.0f, &first, &first, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1,
                                       false));
    EXPECT_EQ (calendar.getShownMonth(), 0);
    EXPECT_TRUE (sameDay (calendar.getSelectedDate(), 2025, 0, 26));
    EXPECT_EQ (listener.selections, 1);
    calendar.removeListener (&listener);
}

TEST (CalendarComponent, YearsWrapBetween1600And3000AndVetoesHold)
{
    CalendarData data;
    CalendarComponent calendar ("c", data);
    calendar.setSize (200, 150);
    calendar.setDate (CalendarData::makeDate (3000, 3, 5), true);
    calendar.getYearPlusButton().triggerClick();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return calendar.getShownYear() == 1600; }));
    calendar.setShownYear (1599);
    EXPECT_EQ (calendar.getShownYear(), 3000);
    calendar.setShownMonth (12);
    EXPECT_EQ (calendar.getShownMonth(), 0);
    calendar.setShownMonth (-1);
    EXPECT_EQ (calendar.getShownMonth(), 11);
    EXPECT_EQ (calendar.getShownYear(), 3000);

    Veto veto;
    veto.allowMonth = false;
    calendar.addListener (&veto);
    calendar.setShownMonth (4);
    EXPECT_EQ (calendar.getShownMonth(), 11);
    calendar.setDate (CalendarData::makeDate (3000, 2, 1), true);
    EXPECT_EQ (calendar.getShownMonth(), 11);
    EXPECT_EQ (veto.selections, 0);
    veto.allowMonth = true;
    veto.allowYear = false;
    calendar.setShownYear (2020);
    EXPECT_EQ (calendar.getShownYear(), 3000);
    calendar.removeListener (&veto);

    // A typed year outside the range wraps: 123 shows 3000.
    calendar.setShownYear (2000);
    calendar.getYearEditor().setText ("123", juce::dontSendNotification);
    calendar.getYearEditor().setVisible (true);
    calendar.getYearEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return calendar.getShownYear() == 3000; }));
    EXPECT_FALSE (calendar.getYearEditor().isVisible());
}

TEST (CalendarData, SpecialDaysAndRangesColourAndDescribeDays)
{
    CalendarData data;
    data.setWeekdayColours (7, juce::Colours::red, juce::Colours::red); // ignored
    data.addSpecialDay (CalendarData::makeDate (1000, 11, 25), "Christmas", juce::Colours::red, juce::Colours::white);
    data.addDateRange (CalendarData::makeDate (2026, 11, 20), CalendarData::makeDate (2026, 11, 31), "Holidays",
                       juce::Colours::green, juce::Colours::black);
    const auto christmas = data.getDayInfo (CalendarData::makeDate (2026, 11, 25));
    EXPECT_EQ (christmas.description, "Christmas");
    EXPECT_EQ (christmas.textColour, juce::Colours::green.overlaidWith (juce::Colours::red));
    const auto holiday = data.getDayInfo (CalendarData::makeDate (2026, 11, 22));
    EXPECT_EQ (holiday.description, "Holidays");
    EXPECT_EQ (holiday.textColour, juce::Colours::green);
    const auto plain = data.getDayInfo (CalendarData::makeDate (2026, 10, 22));
    EXPECT_TRUE (plain.description.isEmpty());
    EXPECT_EQ (plain.textColour, juce::Colours::black);
    EXPECT_EQ (CalendarData::makeDate (0, 0, 1).getYear(), 1000);
    EXPECT_TRUE (data.getMonthName (12).isEmpty());
}

TEST (PopupMenuCalendarComponent, IsSized200By150)
{
    CalendarComponent calendar;
    skarn::PopupMenuCalendarComponent item (calendar);
    int w = 0, h = 0;
    item.getIdealSize (w, h);
    EXPECT_EQ (w, 200);
    EXPECT_EQ (h, 150);
    EXPECT_EQ (calendar.getParentComponent(), &item);
}
