#include <druvo/settings/druvo_HistoryNodeNameEditor.h>

#include <tracks_db/tracks_db_TracksDbSettingsProvider.h>

namespace druvo
{
namespace
{
constexpr int32_t historyPatternId = tracks_db::TracksDbSettingsProvider::historyNamingPattern;
constexpr int fieldWidth = 110;
} // namespace

HistoryNodeNameEditor::HistoryNodeNameEditor (settings::SettingsManager& m) : manager (m)
{
    addAndMakeVisible (label);
    field.setMultiLine (false);
    field.setReturnKeyStartsNewLine (false);
    addAndMakeVisible (field);
    example.setFont (juce::Font (10.0f, juce::Font::italic));
    addAndMakeVisible (example);
    field.addListener (this);
    field.setText (storedPattern(), false);
    tooltip = std::make_unique<settings::PatternEditorTooltip> (getHistoryHelp(), *this);
    manager.addListener (this);
    manager.sendAllSettings (*this);
    updateTexts();
}

HistoryNodeNameEditor::~HistoryNodeNameEditor()
{
    manager.removeListener (this);
    field.removeListener (this);
    if (isCurrentlyModal())
        exitModalState (0);
    tooltip.reset();
}

juce::String HistoryNodeNameEditor::getHistoryHelp()
{
    static const char* const letters[][2] = {
        { "%c", "auto-format" },        { "%y", "year (short)" },       { "%Y", "year (long)" },
        { "%m", "month number" },       { "%b", "month name (short)" }, { "%B", "month name (long)" },
        { "%d", "day number" },         { "%a", "day name (short)" },   { "%A", "day name (long)" },
        { "%H", "hour in 24h format" }, { "%I", "hour in 12h format" }, { "%M", "minutes" },
        { "%S", "seconds" },
    };
    juce::StringArray lines;
    for (const auto& letter : letters)
        lines.add ("\"" + juce::String (letter[0]) + "\" : " + juce::translate (letter[1]));
    return juce::translate ("Naming pattern uses current time and date") + juce::translate (":") + "\n\n"
           + lines.joinIntoString ("\n");
}

juce::String HistoryNodeNameEditor::storedPattern() const { return manager.getValue (historyPatternId).getString(); }

void HistoryNodeNameEditor::updateTexts()
{
    label.setText (juce::translate ("History Node Naming Pattern") + juce::translate (":"), juce::dontSendNotification);
    updateExample();
}

void HistoryNodeNameEditor::updateExample()
{
    // A stored pattern with a stray "%" is shown as the formatting reads it.
    const auto shown = juce::Time::getCurrentTime().formatted (tracks_db::cleanHistoryNamingPattern (storedPattern()));
    example.setText (juce::translate ("Example") + juce::translate (":") + " \"" + shown + "\"", juce::dontSendNotification);
    field.setText (storedPattern(), false);
}

void HistoryNodeNameEditor::settingChanged (settings::SettingsManager&, int32_t id)
{
    if (id == historyPatternId)
        updateExample();
}

void HistoryNodeNameEditor::leaveField()
{
    if (isCurrentlyModal())
        exitModalState (0);
    field.giveAwayKeyboardFocus();
}

void HistoryNodeNameEditor::commit()
{
    const auto cleaned = tracks_db::cleanHistoryNamingPattern (field.getText());
    leaveField();
    field.setText (cleaned, false);
    if (cleaned != storedPattern())
        manager.setValue (historyPatternId, settings::PropertyValue (cleaned));
}

void HistoryNodeNameEditor::textEditorReturnKeyPressed (juce::TextEditor&) { commit(); }

void HistoryNodeNameEditor::inputAttemptWhenModal() { commit(); }

void HistoryNodeNameEditor::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    leaveField();
    field.setText (storedPattern(), false);
}

void HistoryNodeNameEditor::textEditorFocusLost (juce::TextEditor&)
{
    if (isCurrentlyModal())
        exitModalState (0);
}

void HistoryNodeNameEditor::textEditorFocusGained()
{
    // While the field has the focus, a click anywhere else reaches
    // inputAttemptWhenModal first, which stores the pattern as Return does.
    if (field.hasKeyboardFocus (true) && ! isCurrentlyModal())
        enterModalState (false, nullptr, false);
}

void HistoryNodeNameEditor::Field::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);
    juce::Component::SafePointer<HistoryNodeNameEditor> safe (&owner);
    juce::MessageManager::callAsync ([safe]
    {
        if (safe != nullptr)
            safe->textEditorFocusGained();
    });
}

void HistoryNodeNameEditor::resized()
{
    const int w = getWidth();
    label.setBounds (0, 0, w - fieldWidth, 20);
    field.setBounds (w - fieldWidth, 0, fieldWidth, 20);
    example.setBounds (0, 20, w - fieldWidth, 20);
}
} // namespace druvo
