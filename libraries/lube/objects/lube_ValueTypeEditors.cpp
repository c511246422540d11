#include <lube/objects/lube_ValueTypeEditors.h>

#include <lube/types/lube_BytesType.h>
#include <lube/types/lube_ColumnWidths.h>
#include <lube/types/lube_DateType.h>
#include <lube/types/lube_PrettyBoolSelectorType.h>
#include <lube/types/lube_RelativeTimeMsecType.h>
#include <lube/types/lube_Style.h>

#include <cmath>

namespace lube
{
namespace
{
template <class EditorClass>
bool isA (const ValueEditor* editor)
{
    return dynamic_cast<const EditorClass*> (editor) != nullptr;
}

// Whole decimal numbers only (an optional sign, then digits); "12abc" is not one.
bool isWholeNumber (const juce::String& text)
{
    const auto t = text.trim();
    const auto digits = t.startsWithChar ('-') || t.startsWithChar ('+') ? t.substring (1) : t;
    return digits.isNotEmpty() && digits.containsOnly ("0123456789");
}

void setUpField (juce::TextEditor& field, juce::TextEditor::Listener* listener)
{
    field.setIndents (2, 0);
    field.addListener (listener);
}
} // namespace

//==============================================================================
std::unique_ptr<ValueEditor> PrettyBoolType::createEditor (const Data&) const { return std::make_unique<Editor>(); }
bool PrettyBoolType::isOwnEditor (const Data&, const ValueEditor* e) const { return isA<Editor> (e); }

void PrettyBoolType::getWidths (const Data& data, ColumnWidths& widths, const Style& style) const
{
    style.getTextWidths (serialize (data), widths);
}

void PrettyBoolType::paint (const Data& data, juce::Graphics& g, const juce::Rectangle<int>& area, const Style&) const
{
    const auto h = area.getHeight();
    const auto s = juce::jmin (h - 4, 20);
    const auto y = area.getY() + (h - s) / 2;
    g.setColour (juce::Colour (0x22ffffff));
    g.drawRect (4, y, s, s, 1);
    if (read (data))
    {
        g.setColour (juce::Colour (230, 230, 230));
        g.fillRect (8, y + 4, s - 8, s - 8);
    }
}

std::unique_ptr<ValueEditor> PrettyBoolSelectorType::createEditor (const Data&) const { return std::make_unique<PrettyBoolSelectorEditor>(); }
bool PrettyBoolSelectorType::isOwnEditor (const Data&, const ValueEditor* e) const { return isA<PrettyBoolSelectorEditor> (e); }
std::unique_ptr<ValueEditor> BytesType::createEditor (const Data&) const { return std::make_unique<BytesEditor>(); }
bool BytesType::isOwnEditor (const Data&, const ValueEditor* e) const { return isA<BytesEditor> (e); }
std::unique_ptr<ValueEditor> RelativeTimeType::createEditor (const Data&) const { return std::make_unique<RelativeTimeEditor>(); }
bool RelativeTimeType::isOwnEditor (const Data&, const ValueEditor* e) const { return isA<RelativeTimeEditor> (e); }
std::unique_ptr<ValueEditor> DateType::createEditor (const Data&) const { return std::make_unique<DateEditor>(); }
bool DateType::isOwnEditor (const Data&, const ValueEditor* e) const { return isA<DateEditor> (e); }

//==============================================================================
PrettyBoolSelectorEditor::PrettyBoolSelectorEditor()
{
    addItem (TRANS ("No"), 1);
    addItem (TRANS ("Yes"), 2);
    setEditableText (false);
    juce::ComboBox::addListener (this);
}

PrettyBoolSelectorEditor::~PrettyBoolSelectorEditor()
{
    juce::ComboBox::removeListener (this);
    clearValue();
}

bool PrettyBoolSelectorEditor::canEdit (const Value& v) const { return v.is<PrettyBoolSelectorType>(); }

void PrettyBoolSelectorEditor::valueAttached()
{
    setSelectedId (getValue().getLogic() ? 2 : 1, juce::dontSendNotification);
}

void PrettyBoolSelectorEditor::valueDetached()
{
    setText ({}, juce::dontSendNotification);
}

void PrettyBoolSelectorEditor::comboBoxChanged (juce::ComboBox*)
{
    if (! hasValue())
        return;
    getValue().setSelectorBool (getSelectedId() != 1);
    notifyEditFinished();
}

//==============================================================================
BytesEditor::BytesEditor()
{
    setUpField (numberField, this);
    addAndMakeVisible (numberField);
    for (auto [text, id] : { std::pair { "Bytes", 1 }, { "KB", 2 }, { "MB", 3 }, { "GB", 4 } })
        unitBox.addItem (juce::translate (text), id);
    unitBox.setSelectedId (3, juce::dontSendNotification);
    unitBox.addListener (this);
    addAndMakeVisible (unitBox);
    showFields();
}

BytesEditor::~BytesEditor()
{
    numberField.removeListener (this);
    unitBox.removeListener (this);
    clearValue();
}

void BytesEditor::showFields()
{
    const bool ours = hasValue() && getValue().is<BytesType>();
    int64_t number = 0;
    int unit = 0;
    if (ours)
        skarn::splitByteSize (getValue().get<BytesType>(), number, unit);
    shownText = juce::String (number);
    shownUnit = unit + 1;
    numberField.setText (shownText, juce::dontSendNotification);
    unitBox.setSelectedId (shownUnit, juce::dontSendNotification);
}

void BytesEditor::commit()
{
    if (! hasValue())
        return;
    const auto text = numberField.getText();
    // Leaving the field unchanged writes nothing: the count shown is cut to
    // whole units and would replace an exact one.
    if (text == shownText && unitBox.getSelectedId() == shownUnit)
        return;
    if (! isWholeNumber (text))
    {
        showFields();
        return;
    }
    const auto unit = juce::jmax (1, unitBox.getSelectedId());
    const auto factor = std::pow (1024.0f, (float) (unit - 1));
    const auto n = text.trim().getLargeIntValue();
    getValue().set<BytesType> ((int64_t) ((double) n * (double) factor));
}

void BytesEditor::resized()
{
    numberField.setBounds (0, 0, getWidth() - 65, getHeight());
    unitBox.setBounds (getWidth() - 60, 0, 60, getHeight());
}

//==============================================================================
RelativeTimeEditor::RelativeTimeEditor()
{
    for (auto* label : { &hoursLabel, &minutesLabel, &secondsLabel })
    {
        label->setFont (juce::Font (12.0f));
        label->setJustificationType (juce::Justification::centred);
    }
    for (auto* field : { &hoursField, &minutesField, &secondsField })
        setUpField (*field, this);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &hoursLabel, &hoursField, &minutesLabel, &minutesField, &secondsLabel, &secondsField })
        addAndMakeVisible (c);
    layout.addComponent (&hoursLabel, labelWidth);
    layout.addComponent (&hoursField);
    layout.addComponent (&minutesLabel, labelWidth);
    layout.addComponent (&minutesField);
    layout.addComponent (&secondsLabel, labelWidth);
    layout.addComponent (&secondsField);
    showFields();
}

RelativeTimeEditor::~RelativeTimeEditor()
{
    for (auto* field : { &hoursField, &minutesField, &secondsField })
        field->removeListener (this);
    clearValue();
}

juce::String RelativeTimeEditor::shownTexts() const
{
    return hoursField.getText() + ":" + minutesField.getText() + ":" + secondsField.getText();
}

void RelativeTimeEditor::showFields()
{
    // Both duration types count seconds, so a value of either is shown.
    const bool ours = hasValue() && dynamic_cast<const RelativeTimeType*> (&getValue().getType()) != nullptr;
    const auto s = ours ? (int64_t) getValue().getNumeric() : (int64_t) 0;
    hoursField.setText (juce::String (s / 3600), juce::dontSendNotification);
    minutesField.setText (juce::String ((s / 60) % 60), juce::dontSendNotification);
    secondsField.setText (juce::String (s % 60), juce::dontSendNotification);
    shown = shownTexts();
}

void RelativeTimeEditor::commit()
{
    // Fields the user did not change keep the value exactly (a fraction of
    // a second is not shown and would be lost).
    if (! hasValue() || shownTexts() == shown)
        return;
    const auto h = hoursField.getText().getIntValue();
    const auto m = minutesField.getText().getIntValue();
    const auto s = secondsField.getText().getIntValue();
    const auto seconds = (double) h * 3600.0 + (double) m * 60.0 + (double) s;
    if (getValue().is<RelativeTimeMsecType>())
        getValue().set<RelativeTimeMsecType> (seconds);
    else
        getValue().set<RelativeTimeType> (seconds);
}

void RelativeTimeEditor::resized()
{
    layout.layOut ({ 0, 0, juce::jmin (getWidth(), maximumWidth), getHeight() });
}

void RelativeTimeEditor::parentHierarchyChanged()
{
    if (isShowing())
        sendLookAndFeelChange();
}

//==============================================================================
DateEditor::DateEditor()
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    addChildComponent (lookBox);
    lookBox.setInterceptsMouseClicks (false, false);
}

DateEditor::~DateEditor()
{
    if (calendar != nullptr)
        calendar->removeListener (this);
    clearValue();
}

void DateEditor::paintContent (juce::Graphics& g, const Style& styleToUse)
{
    const auto w = getWidth(), h = getHeight();
    getLookAndFeel().drawComboBox (g, w, h, isMouseButtonDown(), w - h + 4, 0, h - 4, h, lookBox);
    if (hasKeyboardFocus (false) && isEnabled())
    {
        g.setColour (findColour (0x1000100));
        g.drawRect (getLocalBounds(), 2);
    }
    drawValue (getValue(), g, { 1, 1, w - h + 3, h - 2 }, styleToUse);
}

void DateEditor::resized()
{
    lookBox.setBounds (getLocalBounds());
}

void DateEditor::mouseUp (const juce::MouseEvent&)
{
    showCalendar();
}

bool DateEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
    {
        showCalendar();
        return true;
    }
    return false;
}

void DateEditor::showCalendar()
{
    if (calendar != nullptr)
        return;
    pickedDate = getValue();
    auto shownDate = pickedDate.getDate();
    if (shownDate.toMilliseconds() == 0)
        shownDate = juce::Time::getCurrentTime();

    auto& data = skarn::CalendarData::getInstance();
    const juce::Colour light (230, 230, 230);
    for (int day = 1; day <= 6; ++day)
        data.setWeekdayColours (day, light, juce::Colour (0x00ffffff));
    data.setWeekdayColours (0, light, juce::Colour (0x00ffffff));

    calendar = std::make_shared<skarn::CalendarComponent> ("Calendar", data);
    calendar->setDate (shownDate, true);
    calendar->addListener (this);
    calendar->setDrawHeader (true);
    calendar->setDrawOutline (false);
    calendar->setBackgroundColour (juce::Colour (0xff151515));
    calendar->setHeaderColour (juce::Colour (0xff555555));
    calendar->setDayCellOutlineColour (light);
    for (int i = 0; i < skarn::CalendarComponent::numDayCells; ++i)
        calendar->getDayCell (i).setTextColour (light);
    calendar->getYearLabel().setColour (juce::Label::textColourId, light);
    calendar->getMonthLabel().setColour (juce::Label::textColourId, light);

    juce::PopupMenu menu;
    menu.addCustomItem (1, std::make_unique<skarn::PopupMenuCalendarComponent> (*calendar), nullptr);
    juce::Component::SafePointer<DateEditor> safe (this);
    auto keep = calendar;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withDeletionCheck (*this),
                        [safe, keep] (int) {
                            if (safe != nullptr && safe->calendar == keep)
                                safe->calendarClosed();
                        });
}

void DateEditor::calendarClosed()
{
    calendar->removeListener (this);
    calendar.reset();
    if (hasValue())
        getValue() = pickedDate;
    repaint();
}

void DateEditor::selectedDateChanged (skarn::CalendarComponent* c)
{
    pickedDate.setDate (c->getSelectedDate());
    repaint();
}
}
