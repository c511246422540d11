#pragma once

// The editors that particular value types make for themselves: a check box
// for pretty booleans, a No/Yes box for yes/no values, a number with a unit
// for byte counts, hours, minutes and seconds for durations, and a closed
// box that opens a calendar for dates. Message thread.

#include <lube/objects/lube_AnyValueEditor.h>
#include <lube/types/lube_PrettyBoolType.h>

#include <skarn/skarn_CalendarComponent.h>
#include <skarn/skarn_LayoutManager.h>

#include <memory>

namespace lube
{
/** The toggle button of pretty booleans only. */
class PrettyBoolType::Editor : public LogicValueEditor
{
public:
    Editor() = default;
    bool canEdit (const Value& v) const override { return v.is<PrettyBoolType>(); }
};

/** "No" (id 1) and "Yes" (id 2): the choice is stored as a yes/no value and
    ends the edit. */
class PrettyBoolSelectorEditor : public CustomValueEditor<juce::ComboBox>, private juce::ComboBox::Listener
{
public:
    PrettyBoolSelectorEditor();
    ~PrettyBoolSelectorEditor() override;

    bool canEdit (const Value& v) const override;
    void valueAttached() override;
    void valueDetached() override;
    void valueChanged (Value*) override { valueAttached(); }
    void grabEditFocus() override { grabKeyboardFocus(); }

private:
    void comboBoxChanged (juce::ComboBox*) override;
};

/** A byte count as a whole number of "Bytes", "KB", "MB" or "GB". */
class BytesEditor : public CustomValueEditor<juce::Component>,
                    private juce::TextEditor::Listener,
                    private juce::ComboBox::Listener
{
public:
    BytesEditor();
    ~BytesEditor() override;

    bool canEdit (const Value&) const override { return true; }
    void valueAttached() override { showFields(); }
    void valueDetached() override { showFields(); }
    void valueChanged (Value*) override { showFields(); }
    void grabEditFocus() override { numberField.grabKeyboardFocus(); }
    void resized() override;

    /** The count the field and the unit stand for, stored when the user
        changed either; text that is no number restores the field. */
    void commit();

    juce::TextEditor& getNumberField() noexcept { return numberField; }
    juce::ComboBox& getUnitBox() noexcept { return unitBox; }

private:
    void showFields();
    void textEditorReturnKeyPressed (juce::TextEditor&) override { commit(); }
    void textEditorFocusLost (juce::TextEditor&) override { commit(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { showFields(); }
    void comboBoxChanged (juce::ComboBox*) override { commit(); }

    juce::TextEditor numberField;
    juce::ComboBox unitBox;
    juce::String shownText;
    int shownUnit = 3;
};

/** A duration as hours, minutes and seconds. */
class RelativeTimeEditor : public CustomValueEditor<juce::Component>, private juce::TextEditor::Listener
{
public:
    static constexpr int labelWidth = 16;
    static constexpr int maximumWidth = 248;

    RelativeTimeEditor();
    ~RelativeTimeEditor() override;

    bool canEdit (const Value&) const override { return true; }
    void valueAttached() override { showFields(); }
    void valueDetached() override { showFields(); }
    void valueChanged (Value*) override { showFields(); }
    void grabEditFocus() override { hoursField.grabKeyboardFocus(); }
    void resized() override;
    void parentHierarchyChanged() override;

    /** The duration the three fields stand for, stored as seconds when the
        user changed any of them. */
    void commit();

    juce::TextEditor& getHoursField() noexcept { return hoursField; }
    juce::TextEditor& getMinutesField() noexcept { return minutesField; }
    juce::TextEditor& getSecondsField() noexcept { return secondsField; }
    juce::Label& getHoursLabel() noexcept { return hoursLabel; }
    juce::Label& getMinutesLabel() noexcept { return minutesLabel; }
    juce::Label& getSecondsLabel() noexcept { return secondsLabel; }

private:
    void showFields();
    juce::String shownTexts() const;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { commit(); }
    void textEditorFocusLost (juce::TextEditor&) override { commit(); }

    skarn::HorizontalLayoutManager layout;
    juce::TextEditor hoursField, minutesField, secondsField;
    juce::Label hoursLabel { {}, "H" }, minutesLabel { {}, "M" }, secondsLabel { {}, "S" };
    juce::String shown;
};

/** A date drawn as a closed combo box; a click, Return, Up or Down opens a
    calendar, and the day picked there is stored at 12:00 local time. */
class DateEditor : public CustomValueEditor<juce::Component>, private skarn::CalendarComponentListener
{
public:
    DateEditor();
    ~DateEditor() override;

    bool canEdit (const Value&) const override { return true; }
    void grabEditFocus() override { grabKeyboardFocus(); }
    void valueChanged (Value*) override { repaint(); }

    void paintContent (juce::Graphics& g, const Style& styleToUse) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

    /** Opens the calendar on the held date (today for none); when the
        menu closes and the editor still exists, the date picked meanwhile
        (or the unchanged copy) is assigned to the held value. */
    void showCalendar();
    /** The calendar of the open popup, or null. */
    skarn::CalendarComponent* getCalendar() const noexcept { return calendar.get(); }
    bool isCalendarShown() const noexcept { return calendar != nullptr; }
    const Value& getPickedDate() const noexcept { return pickedDate; }

private:
    void selectedDateChanged (skarn::CalendarComponent* c) override;
    void calendarClosed();

    Value pickedDate;
    juce::ComboBox lookBox;
    // Shared with the popup's callback, which keeps it until the menu's
    // window (whose item shows it) is gone, also when this editor goes first.
    std::shared_ptr<skarn::CalendarComponent> calendar;
};
}
