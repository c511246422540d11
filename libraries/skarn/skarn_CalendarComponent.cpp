#include <skarn/skarn_CalendarComponent.h>

namespace skarn
{
//==============================================================================
ColouredTextComponent::ColouredTextComponent (const juce::String& name) : juce::Component (name)
{
}

void ColouredTextComponent::setText (const juce::String& t)
{
    if (t != text)
    {
        text = t;
        repaint();
    }
}

void ColouredTextComponent::setTextColour (juce::Colour c)
{
    textColour = c;
    repaint();
}

void ColouredTextComponent::setBackgroundColour (juce::Colour c)
{
    backgroundColour = c;
    repaint();
}

void ColouredTextComponent::setOutlineColour (juce::Colour c)
{
    outlineColour = c;
    if (outlineShown)
        repaint();
}

void ColouredTextComponent::setOutlineShown (bool shown)
{
    if (shown != outlineShown)
    {
        outlineShown = shown;
        repaint();
    }
}

void ColouredTextComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setColour (textColour);
    g.setFont (font);
    g.drawFittedText (text, getLocalBounds().reduced (3), juce::Justification::centred, 1, 0.7f);
    if (outlineShown)
    {
        g.setColour (outlineColour);
        g.drawRect (getLocalBounds(), 1);
    }
}

void ColouredTextComponent::resized()
{
    font.setHeight ((float) getHeight() * 0.7f);
}

void ColouredTextComponent::mouseEnter (const juce::MouseEvent& e)
{
    listeners.call ([this, &e] (ColouredTextComponentListener& l) { l.mouseEntered (this, e); });
}

void ColouredTextComponent::mouseExit (const juce::MouseEvent& e)
{
    listeners.call ([this, &e] (ColouredTextComponentListener& l) { l.mouseExited (this, e); });
}

void ColouredTextComponent::mouseDown (const juce::MouseEvent& e)
{
    listeners.call ([this, &e] (ColouredTextComponentListener& l) { l.mousePressed (this, e); });
}

void ColouredTextComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    listeners.call ([this, &e, &wheel] (ColouredTextComponentListener& l) { l.mouseWheelMoved (this, e, wheel.deltaX, wheel.deltaY); });
}

void ColouredTextComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    listeners.call ([this, &e] (ColouredTextComponentListener& l) { l.mouseDoubleClicked (this, e); });
}

//==============================================================================
StaticGradientComponent::StaticGradientComponent()
{
    setInterceptsMouseClicks (false, false);
}

void StaticGradientComponent::setColour (juce::Colour c)
{
    colour = c;
    resized();
    repaint();
}

void StaticGradientComponent::resized()
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    gradient = juce::ColourGradient (colour, centre.x, centre.y, colour.withAlpha (0.0f), 0.0f, 0.0f, true);
}

void StaticGradientComponent::paint (juce::Graphics& g)
{
    g.setGradientFill (gradient);
    g.fillAll();
}

//==============================================================================
CalendarData::CalendarData()
    : weekdays (7, { juce::Colours::black, juce::Colours::transparentWhite }),
      weekdayNames ({ "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" }),
      monthNames ({ "January", "February", "March", "April", "May", "June", "July", "August", "September",
                    "October", "November", "December" })
{
}

CalendarData& CalendarData::getInstance()
{
    static CalendarData instance;
    return instance;
}

juce::Time CalendarData::makeDate (int year, int month, int day)
{
    return juce::Time (year == 0 ? 1000 : year, month, day, 12, 0, 0, 0, true);
}

juce::Time CalendarData::dayOf (juce::Time t)
{
    return makeDate (t.getYear(), t.getMonth(), t.getDayOfMonth());
}

bool CalendarData::isSameDay (juce::Time a, juce::Time b)
{
    return a.getYear() == b.getYear() && a.getMonth() == b.getMonth() && a.getDayOfMonth() == b.getDayOfMonth();
}

CalendarData& CalendarData::setWeekdayColours (int weekday, juce::Colour text, juce::Colour background)
{
    if (weekday >= 0 && weekday <= 6)
        weekdays[(size_t) weekday] = { text, background };
    return *this;
}

void CalendarData::addSpecialDay (juce::Time date, const juce::String& description, juce::Colour text, juce::Colour background)
{
    specialDays[dayOf (date).toMilliseconds()] = { text, background, description };
}

void CalendarData::addDateRange (juce::Time start, juce::Time end, const juce::String& description, juce::Colour text, juce::Colour background)
{
    ranges.push_back ({ dayOf (start), dayOf (end), { text, background, description } });
}

void CalendarData::clearDays()
{
    specialDays.clear();
    ranges.clear();
}

CalendarData::DayInfo CalendarData::getDayInfo (juce::Time date) const
{
    const auto day = dayOf (date);
    const auto everyYear = makeDate (1000, day.getMonth(), day.getDayOfMonth());

    const DayInfo* special = nullptr;
    if (auto it = specialDays.find (day.toMilliseconds()); it != specialDays.end())
        special = &it->second;
    else if (auto yearly = specialDays.find (everyYear.toMilliseconds()); yearly != specialDays.end())
        special = &yearly->second;

    const DayInfo* firstRange = nullptr;
    const DayInfo* lastRange = nullptr;
    for (const auto& r : ranges)
    {
        const auto within = [&r] (juce::Time t) { return t >= r.start && t <= r.end; };
        if (within (day) || within (everyYear))
        {
            if (firstRange == nullptr)
                firstRange = &r.info;
            lastRange = &r.info;
        }
    }

    DayInfo info;
    if (special != nullptr && lastRange != nullptr)
    {
        info.textColour = lastRange->textColour.overlaidWith (special->textColour);
        info.backgroundColour = lastRange->backgroundColour.overlaidWith (special->backgroundColour);
    }
    else if (special != nullptr || lastRange != nullptr)
    {
        const auto* only = special != nullptr ? special : lastRange;
        info.textColour = only->textColour;
        info.backgroundColour = only->backgroundColour;
    }
    else
    {
        const auto& pair = weekdays[(size_t) day.getDayOfWeek()];
        info.textColour = pair.first;
        info.backgroundColour = pair.second;
    }

    if (special != nullptr && special->description.isNotEmpty())
        info.description = special->description;
    else if (firstRange != nullptr)
        info.description = firstRange->description;
    return info;
}

juce::String CalendarData::getWeekdayName (int weekday) const
{
    return weekdayNames[((weekday % 7) + 7) % 7];
}

juce::String CalendarData::getMonthName (int month) const
{
    return month >= 0 && month < 12 ? monthNames[month] : juce::String();
}

//==============================================================================
CalendarComponent::CalendarComponent (const juce::String& name, CalendarData& sharedData)
    : juce::Component (name), data (sharedData)
{
    yearMinus = createStepButton (false);
    yearPlus = createStepButton (true);
    monthMinus = createStepButton (false);
    monthPlus = createStepButton (true);
    for (auto* b : { yearMinus.get(), yearPlus.get(), monthMinus.get(), monthPlus.get() })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    for (auto* label : { &yearLabel, &monthLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }
    descriptionLabel.setColour (juce::Label::textColourId, juce::Colour (0xff808080));
    addAndMakeVisible (descriptionLabel);

    yearEditor.setInputRestrictions (4, "0123456789");
    yearEditor.addListener (this);
    addChildComponent (yearEditor);

    for (int i = 0; i < 7; ++i)
    {
        weekdayLabels.push_back (std::make_unique<ColouredTextComponent> ("DayOfWeek"));
        addAndMakeVisible (*weekdayLabels.back());
    }
    for (int i = 0; i < numDayCells; ++i)
    {
        dayCells.push_back (std::make_unique<ColouredTextComponent> ("DayOfMonth"));
        dayCells.back()->addListener (this);
        addAndMakeVisible (*dayCells.back());
    }
    for (auto& s : separators)
        addAndMakeVisible (s);

    const auto today = juce::Time::getCurrentTime();
    shownMonth = CalendarData::makeDate (today.getYear(), today.getMonth(), 1);
    selectedDate = CalendarData::dayOf (today);
    updateDays();
}

CalendarComponent::~CalendarComponent()
{
    *alive = false;
    for (auto& cell : dayCells)
        cell->removeListener (this);
    yearEditor.removeListener (this);
}

std::unique_ptr<juce::DrawableButton> CalendarComponent::createStepButton (bool plus) const
{
    const auto make = [this, plus] (float signAlpha)
    {
        auto picture = std::make_unique<juce::DrawableComposite>();
        auto back = std::make_unique<juce::DrawableRectangle>();
        back->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (-10.0f, -10.0f, 120.0f, 120.0f)));
        back->setFill (backgroundColour.withMultipliedAlpha (0.6f));
        picture->addAndMakeVisible (back.release());
        juce::Path sign;
        sign.addRectangle (22.0f, 43.0f, 56.0f, 14.0f);
        if (plus)
        {
            sign.addRectangle (43.0f, 22.0f, 14.0f, 21.0f);
            sign.addRectangle (43.0f, 57.0f, 14.0f, 21.0f);
        }
        auto drawn = std::make_unique<juce::DrawablePath>();
        drawn->setPath (sign);
        drawn->setFill (juce::Colours::black.withAlpha (signAlpha));
        picture->addAndMakeVisible (drawn.release());
        picture->setContentArea ({ 0.0f, 0.0f, 100.0f, 100.0f });
        picture->setBoundingBox (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 100.0f)));
        return picture;
    };
    auto button = std::make_unique<juce::DrawableButton> ("tabs", juce::DrawableButton::ImageFitted);
    const auto normal = make (0.35f);
    const auto over = make (0.8f);
    button->setImages (normal.get(), over.get());
    return button;
}

bool CalendarComponent::askMonth (juce::Time firstDay)
{
    bool allowed = true;
    listeners.call ([this, firstDay, &allowed] (CalendarComponentListener& l) {
        if (allowed)
            allowed = l.monthWillChange (this, firstDay);
    });
    return allowed;
}

bool CalendarComponent::askYear (juce::Time firstDay)
{
    bool allowed = true;
    listeners.call ([this, firstDay, &allowed] (CalendarComponentListener& l) {
        if (allowed)
            allowed = l.yearWillChange (this, firstDay);
    });
    return allowed;
}

void CalendarComponent::setShownMonth (int month)
{
    if (month > 11)
        month = 0;
    else if (month < 0)
        month = 11;
    const auto first = CalendarData::makeDate (getShownYear(), month, 1);
    if (! askMonth (first) || month == getShownMonth())
        return;
    shownMonth = first;
    listeners.call ([this] (CalendarComponentListener& l) { l.monthChanged (this); });
    updateDays();
}

void CalendarComponent::setShownYear (int year)
{
    if (year > lastYear)
        year = firstYear;
    else if (year < firstYear)
        year = lastYear;
    const auto first = CalendarData::makeDate (year, getShownMonth(), 1);
    if (! askYear (first) || year == getShownYear())
        return;
    shownMonth = first;
    listeners.call ([this] (CalendarComponentListener& l) { l.yearChanged (this); });
    updateDays();
}

void CalendarComponent::setDate (juce::Time date, bool select)
{
    const auto first = CalendarData::makeDate (date.getYear(), date.getMonth(), 1);
    bool changed = false;
    if (! CalendarData::isSameDay (first, shownMonth))
    {
        const bool yearDiffers = first.getYear() != getShownYear();
        const bool monthDiffers = first.getMonth() != getShownMonth();
        if (yearDiffers && ! askYear (CalendarData::makeDate (first.getYear(), getShownMonth(), 1)))
            return;
        if (monthDiffers && ! askMonth (CalendarData::makeDate (getShownYear(), first.getMonth(), 1)))
            return;
        shownMonth = first;
        changed = true;
        if (yearDiffers)
            listeners.call ([this] (CalendarComponentListener& l) { l.yearChanged (this); });
        if (monthDiffers)
            listeners.call ([this] (CalendarComponentListener& l) { l.monthChanged (this); });
    }
    if (select && ! CalendarData::isSameDay (date, selectedDate))
    {
        selectedDate = CalendarData::dayOf (date);
        updateDays();
        listeners.call ([this] (CalendarComponentListener& l) { l.selectedDateChanged (this); });
        return;
    }
    if (changed)
        updateDays();
}

void CalendarComponent::selectDateInShownMonth (juce::Time date, ColouredTextComponent* cell)
{
    if (selectedCell != nullptr && selectedCell != cell)
        selectedCell->setOutlineShown (false);
    selectedCell = cell;
    if (cell != nullptr)
        cell->setOutlineShown (true);
    if (CalendarData::isSameDay (date, selectedDate))
        return;
    selectedDate = CalendarData::dayOf (date);
    listeners.call ([this] (CalendarComponentListener& l) { l.selectedDateChanged (this); });
}

void CalendarComponent::updateDays()
{
    yearLabel.setText (juce::String (getShownYear()), juce::dontSendNotification);
    monthLabel.setText (data.getMonthName (getShownMonth()), juce::dontSendNotification);

    const auto f = data.getFirstDayOfWeek();
    for (int i = f; i < f + 7; ++i)
    {
        auto& label = *weekdayLabels[(size_t) (i - f)];
        label.setText (data.getWeekdayName (i % 7));
        label.setTextColour (data.getWeekdayTextColour (i % 7));
        label.setBackgroundColour (data.getWeekdayBackgroundColour (i % 7));
    }

    const auto back = (shownMonth.getDayOfWeek() - f + 7) % 7;
    // Counted by calendar day, not by 24-hour steps, so that a change of
    // summer time cannot move a cell off its day.
    auto day = CalendarData::makeDate (getShownYear(), getShownMonth(), 1 - back);
    selectedCell = nullptr;
    for (auto& cell : dayCells)
    {
        const auto info = data.getDayInfo (day);
        const bool inMonth = day.getMonth() == getShownMonth() && day.getYear() == getShownYear();
        cell->setText (juce::String (day.getDayOfMonth()));
        cell->setTextColour (inMonth ? info.textColour : info.textColour.withMultipliedAlpha (0.2f));
        cell->setBackgroundColour (inMonth ? info.backgroundColour : info.backgroundColour.withMultipliedAlpha (0.2f));
        cell->setDate (day);
        cell->setDescription (info.description);
        const bool selected = CalendarData::isSameDay (day, selectedDate);
        cell->setOutlineShown (selected);
        if (selected)
            selectedCell = cell.get();
        day = CalendarData::makeDate (day.getYear(), day.getMonth(), day.getDayOfMonth() + 1);
    }
}

void CalendarComponent::setBackgroundColour (juce::Colour c)
{
    backgroundColour = c;
    repaint();
}

void CalendarComponent::setHeaderColour (juce::Colour c)
{
    headerColour = c;
    repaint();
}

void CalendarComponent::setOutlineColour (juce::Colour c)
{
    outlineColour = c;
    repaint();
}

void CalendarComponent::setDrawHeader (bool draw)
{
    drawHeader = draw;
    repaint();
}

void CalendarComponent::setDrawOutline (bool draw)
{
    drawOutline = draw;
    repaint();
}

void CalendarComponent::setDayCellOutlineColour (juce::Colour c)
{
    for (auto& cell : dayCells)
        cell->setOutlineColour (c);
}

void CalendarComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    if (drawHeader)
    {
        const auto header = juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) (marginY + rowHeight));
        juce::LookAndFeel_V2::drawGlassLozenge (g, header.getX(), header.getY(), header.getWidth(), header.getHeight(), headerColour,
                                             0.0f, 0.0f, true, true, true, true);
    }
    if (drawOutline)
    {
        g.setColour (outlineColour);
        g.drawRect (getLocalBounds(), 1);
    }
}

void CalendarComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto m = (int) (w * 0.067), v = (int) (h * 0.022);
    const auto r = (h - 2 * v) / 9;
    const auto c = (w - 2 * m) / 7;
    marginX = m;
    marginY = v;
    rowHeight = r;

    yearMinus->setBounds (m, v, r, r);
    yearLabel.setBounds (m + r, v, 2 * r, r);
    yearPlus->setBounds (m + 3 * r, v, r, r);
    monthMinus->setBounds (m + 5 * r, v, r, r);
    monthLabel.setBounds (m + 6 * r, v, w - 7 * r - 2 * m, r);
    monthPlus->setBounds (w - m - r, v, r, r);
    yearEditor.setBounds (m, v, 4 * r, r);
    yearEditor.setFont (yearLabel.getFont());

    for (int i = 0; i < 7; ++i)
        weekdayLabels[(size_t) i]->setBounds (m + i * c, v + r, c, r);
    for (int i = 0; i < numDayCells; ++i)
        dayCells[(size_t) i]->setBounds (m + (i % 7) * c, v + (2 + i / 7) * r, c, r);
    descriptionLabel.setBounds (m + r, v + 8 * r, w - 2 * m - r, r);

    separators[0].setBounds (m / 2, v + r, w - m, 1);
    separators[1].setBounds (m / 2, v + 2 * r - 2, w - m, 1);
    separators[2].setBounds (m / 2, v + 8 * r + 1, w - m, 1);
}

void CalendarComponent::buttonClicked (juce::Button* b)
{
    if (b == yearMinus.get())
        setShownYear (getShownYear() - 1);
    else if (b == yearPlus.get())
        setShownYear (getShownYear() + 1);
    else if (b == monthMinus.get())
        setShownMonth (getShownMonth() - 1);
    else if (b == monthPlus.get())
        setShownMonth (getShownMonth() + 1);
}

void CalendarComponent::mouseDown (const juce::MouseEvent& e)
{
    if (monthLabel.getBounds().contains (e.getPosition()))
        showMonthMenu();
}

void CalendarComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int step = wheel.deltaX > 0.0f || wheel.deltaY > 0.0f ? 1 : -1;
    if (monthLabel.getBounds().contains (e.getPosition()))
        setShownMonth (getShownMonth() + step);
    else if (yearLabel.getBounds().contains (e.getPosition()))
        setShownYear (getShownYear() + step);
}

void CalendarComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! yearLabel.getBounds().contains (e.getPosition()))
        return;
    yearEditor.setText (juce::String (getShownYear()), juce::dontSendNotification);
    yearEditor.setVisible (true);
    yearEditor.grabKeyboardFocus();
    yearEditor.selectAll();
}

void CalendarComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    yearEditor.setVisible (false);
    setShownYear (yearEditor.getText().getIntValue());
}

void CalendarComponent::showMonthMenu()
{
    juce::PopupMenu menu;
    for (int i = 0; i < 12; ++i)
        menu.addItem (i + 1, data.getMonthName (i));
    juce::Component::SafePointer<CalendarComponent> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&monthLabel), [safe] (int chosen) {
        if (safe != nullptr && chosen > 0)
            safe->setShownMonth (chosen - 1);
    });
}

void CalendarComponent::mouseEntered (ColouredTextComponent* cell, const juce::MouseEvent& e)
{
    cell->setOutlineShown (true);
    descriptionLabel.setText (cell->getDescription(), juce::dontSendNotification);
    listeners.call ([this, cell, &e] (CalendarComponentListener& l) { l.dayCellEntered (this, cell, e); });
}

void CalendarComponent::mouseExited (ColouredTextComponent* cell, const juce::MouseEvent& e)
{
    if (cell != selectedCell)
        cell->setOutlineShown (false);
    descriptionLabel.setText ({}, juce::dontSendNotification);
    listeners.call ([this, cell, &e] (CalendarComponentListener& l) { l.dayCellExited (this, cell, e); });
}

void CalendarComponent::mousePressed (ColouredTextComponent* cell, const juce::MouseEvent& e)
{
    const auto stillAlive = alive;
    const auto date = cell->getDate();
    if (date.getMonth() == getShownMonth() && date.getYear() == getShownYear())
        selectDateInShownMonth (date, cell);
    else
        setDate (date, true);
    // A listener may have closed the popup that held the calendar.
    if (! *stillAlive)
        return;
    listeners.call ([this, cell, &e] (CalendarComponentListener& l) { l.dayCellClicked (this, cell, e); });
}

//==============================================================================
PopupMenuCalendarComponent::PopupMenuCalendarComponent (CalendarComponent& c)
    : juce::PopupMenu::CustomComponent (false), calendar (c)
{
    calendar.addListener (this);
    calendar.setSize (200, 150);
    addAndMakeVisible (calendar);
}

PopupMenuCalendarComponent::~PopupMenuCalendarComponent()
{
    calendar.removeListener (this);
}

void PopupMenuCalendarComponent::getIdealSize (int& width, int& height)
{
    width = 200;
    height = 150;
}

void PopupMenuCalendarComponent::resized()
{
    calendar.setBounds (getLocalBounds());
}
} // namespace skarn
