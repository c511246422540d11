#pragma once

// A month calendar: year and month steppers, the weekday names, six weeks of
// day cells and a description line; the days take colours and descriptions
// from one shared set of calendar data. Listeners hear of hovering, clicks
// and the selected date and may refuse a change of the shown month or year.
// The popup item shows a calendar inside a popup menu and closes the menu
// when a day is picked. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace skarn
{
class ColouredTextComponent;

class ColouredTextComponentListener
{
public:
    virtual ~ColouredTextComponentListener() = default;
    virtual void mouseEntered (ColouredTextComponent*, const juce::MouseEvent&) {}
    virtual void mouseExited (ColouredTextComponent*, const juce::MouseEvent&) {}
    virtual void mousePressed (ColouredTextComponent*, const juce::MouseEvent&) {}
    virtual void mouseWheelMoved (ColouredTextComponent*, const juce::MouseEvent&, float, float) {}
    virtual void mouseDoubleClicked (ColouredTextComponent*, const juce::MouseEvent&) {}
};

/** A one-line text on a background, with an optional outline; the day cell
    of a calendar also carries its date and description. */
class ColouredTextComponent : public juce::Component
{
public:
    explicit ColouredTextComponent (const juce::String& name = {});

    void setText (const juce::String& t);
    const juce::String& getText() const noexcept { return text; }
    void setTextColour (juce::Colour c);
    juce::Colour getTextColour() const noexcept { return textColour; }
    void setBackgroundColour (juce::Colour c);
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    void setOutlineColour (juce::Colour c);
    juce::Colour getOutlineColour() const noexcept { return outlineColour; }
    void setOutlineShown (bool shown);
    bool isOutlineShown() const noexcept { return outlineShown; }
    const juce::Font& getFont() const noexcept { return font; }
    void setDate (juce::Time t) noexcept { date = t; }
    juce::Time getDate() const noexcept { return date; }
    void setDescription (const juce::String& d) { description = d; }
    const juce::String& getDescription() const noexcept { return description; }

    void addListener (ColouredTextComponentListener* l) { listeners.add (l); }
    void removeListener (ColouredTextComponentListener* l) { listeners.remove (l); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    juce::String text;
    juce::Colour textColour { juce::Colours::black };
    juce::Colour backgroundColour { juce::Colours::transparentWhite };
    juce::Colour outlineColour { juce::Colours::black.withAlpha (0.4f) };
    bool outlineShown = false;
    juce::Font font { juce::Font (12.0f, juce::Font::bold) };
    juce::Time date;
    juce::String description;
    juce::ListenerList<ColouredTextComponentListener> listeners;
};

/** Fills itself with a radial gradient from its colour at the centre to
    transparent at the top-left corner: a separator that fades at its ends. */
class StaticGradientComponent : public juce::Component
{
public:
    StaticGradientComponent();
    void setColour (juce::Colour c);
    juce::Colour getGradientColour() const noexcept { return colour; }
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Colour colour { juce::Colours::black };
    juce::ColourGradient gradient;
};

/** What every calendar shows besides the numbers: the first day of the
    week, the weekday colours, special days and date ranges (a date in the
    year 1000 stands for that day in every year) and the names. */
class CalendarData
{
public:
    struct DayInfo
    {
        juce::Colour textColour, backgroundColour;
        juce::String description;
    };

    CalendarData();
    /** The one instance the calendars share. */
    static CalendarData& getInstance();

    /** The day at 12:00 local time; year 0 is taken as 1000. */
    static juce::Time makeDate (int year, int month, int day);
    /** The same day at 12:00 local time. */
    static juce::Time dayOf (juce::Time t);
    static bool isSameDay (juce::Time a, juce::Time b);

    int getFirstDayOfWeek() const noexcept { return firstDayOfWeek; }
    void setFirstDayOfWeek (int day) noexcept { firstDayOfWeek = juce::jlimit (0, 6, day); }

    /** A weekday above 6 (or below 0) is ignored. */
    CalendarData& setWeekdayColours (int weekday, juce::Colour text, juce::Colour background);
    juce::Colour getWeekdayTextColour (int weekday) const { return weekdays[(size_t) weekday].first; }
    juce::Colour getWeekdayBackgroundColour (int weekday) const { return weekdays[(size_t) weekday].second; }

    void addSpecialDay (juce::Time date, const juce::String& description, juce::Colour text, juce::Colour background);
    void addDateRange (juce::Time start, juce::Time end, const juce::String& description, juce::Colour text, juce::Colour background);
    void clearDays();

    DayInfo getDayInfo (juce::Time date) const;

    juce::String getWeekdayName (int weekday) const;
    /** Empty outside 0..11. */
    juce::String getMonthName (int month) const;

private:
    struct Range
    {
        juce::Time start, end;
        DayInfo info;
    };

    int firstDayOfWeek = 0;
    std::vector<std::pair<juce::Colour, juce::Colour>> weekdays;
    std::map<juce::int64, DayInfo> specialDays;
    std::vector<Range> ranges;
    juce::StringArray weekdayNames, monthNames;
};

class CalendarComponent;

class CalendarComponentListener
{
public:
    virtual ~CalendarComponentListener() = default;
    virtual void dayCellEntered (CalendarComponent*, ColouredTextComponent*, const juce::MouseEvent&) {}
    virtual void dayCellExited (CalendarComponent*, ColouredTextComponent*, const juce::MouseEvent&) {}
    virtual void dayCellClicked (CalendarComponent*, ColouredTextComponent*, const juce::MouseEvent&) {}
    virtual void selectedDateChanged (CalendarComponent*) {}
    /** False keeps the shown month. */
    virtual bool monthWillChange (CalendarComponent*, juce::Time) { return true; }
    virtual void monthChanged (CalendarComponent*) {}
    /** False keeps the shown year. */
    virtual bool yearWillChange (CalendarComponent*, juce::Time) { return true; }
    virtual void yearChanged (CalendarComponent*) {}
};

class CalendarComponent : public juce::Component,
                          private juce::Button::Listener,
                          private ColouredTextComponentListener,
                          private juce::TextEditor::Listener
{
public:
    static constexpr int numDayCells = 42;
    static constexpr int firstYear = 1600;
    static constexpr int lastYear = 3000;

    explicit CalendarComponent (const juce::String& name = {}, CalendarData& data = CalendarData::getInstance());
    ~CalendarComponent() override;

    /** Shows the date's month (unless a listener refuses) and, with select,
        makes it the selected date. */
    void setDate (juce::Time date, bool select);
    /** Wraps 3000 + 1 to 1600 and 1600 - 1 to 3000. */
    void setShownYear (int year);
    /** Wraps 12 to 0 and -1 to 11 in the shown year. */
    void setShownMonth (int month);
    void selectDateInShownMonth (juce::Time date, ColouredTextComponent* cell);

    juce::Time getSelectedDate() const noexcept { return selectedDate; }
    /** The first day of the shown month at 12:00. */
    juce::Time getShownMonthStart() const noexcept { return shownMonth; }
    int getShownYear() const { return shownMonth.getYear(); }
    int getShownMonth() const { return shownMonth.getMonth(); }

    void addListener (CalendarComponentListener* l) { listeners.add (l); }
    void removeListener (CalendarComponentListener* l) { listeners.remove (l); }

    void setBackgroundColour (juce::Colour c);
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    void setHeaderColour (juce::Colour c);
    void setOutlineColour (juce::Colour c);
    void setDrawHeader (bool draw);
    void setDrawOutline (bool draw);
    void setDayCellOutlineColour (juce::Colour c);

    /** Refreshes the headings and every cell from the shown month, the
        selected date and the calendar data. */
    void updateDays();

    ColouredTextComponent& getDayCell (int index) { return *dayCells[(size_t) index]; }
    ColouredTextComponent& getWeekdayLabel (int index) { return *weekdayLabels[(size_t) index]; }
    ColouredTextComponent* getSelectedCell() const noexcept { return selectedCell; }
    juce::Label& getYearLabel() noexcept { return yearLabel; }
    juce::Label& getMonthLabel() noexcept { return monthLabel; }
    juce::Label& getDescriptionLabel() noexcept { return descriptionLabel; }
    juce::TextEditor& getYearEditor() noexcept { return yearEditor; }
    juce::Button& getYearMinusButton() noexcept { return *yearMinus; }
    juce::Button& getYearPlusButton() noexcept { return *yearPlus; }
    juce::Button& getMonthMinusButton() noexcept { return *monthMinus; }
    juce::Button& getMonthPlusButton() noexcept { return *monthPlus; }
    CalendarData& getData() noexcept { return data; }

    /** A "tabs" button with a minus or plus sign over the background. */
    std::unique_ptr<juce::DrawableButton> createStepButton (bool plus) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    void buttonClicked (juce::Button* b) override;
    void mouseEntered (ColouredTextComponent* cell, const juce::MouseEvent& e) override;
    void mouseExited (ColouredTextComponent* cell, const juce::MouseEvent& e) override;
    void mousePressed (ColouredTextComponent* cell, const juce::MouseEvent& e) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { yearEditor.setVisible (false); }
    void textEditorFocusLost (juce::TextEditor&) override { yearEditor.setVisible (false); }
    bool askMonth (juce::Time firstDay);
    bool askYear (juce::Time firstDay);
    void showMonthMenu();

    CalendarData& data;
    juce::ListenerList<CalendarComponentListener> listeners;
    std::unique_ptr<juce::DrawableButton> yearMinus, yearPlus, monthMinus, monthPlus;
    juce::Label yearLabel { "Year" }, monthLabel { "Month" }, descriptionLabel { "Description" };
    juce::TextEditor yearEditor;
    std::vector<std::unique_ptr<ColouredTextComponent>> weekdayLabels, dayCells;
    StaticGradientComponent separators[3];
    juce::Time shownMonth, selectedDate;
    ColouredTextComponent* selectedCell = nullptr;
    juce::Colour backgroundColour { 0xffffffff }, headerColour { 0xffd3d3d3 }, outlineColour { 0xffd3d3d3 };
    bool drawHeader = false, drawOutline = false;
    int marginX = 15, marginY = 5, rowHeight = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

/** A calendar as the one item of a popup menu, sized 200 x 150: picking a
    day closes the menu. The calendar is not owned. */
class PopupMenuCalendarComponent : public juce::PopupMenu::CustomComponent, private CalendarComponentListener
{
public:
    explicit PopupMenuCalendarComponent (CalendarComponent& calendar);
    ~PopupMenuCalendarComponent() override;

    void getIdealSize (int& width, int& height) override;
    void resized() override;

private:
    void selectedDateChanged (CalendarComponent*) override { triggerMenuItem(); }

    CalendarComponent& calendar;
};
} // namespace skarn
