#include <stuff/stuff_Spotlight.h>
#include <stuff/stuff_TitleBars.h>

#include <lube/objects/lube_PropertyNames.h>

namespace stuff
{
namespace
{
const char* const allColumnsName = "All";
}

//==============================================================================
PropertySelector::PropertySelector (std::unique_ptr<juce::Button> face) : skarn::DropDownMenuButton (std::move (face)) {}

void PropertySelector::setProperties (const juce::StringArray& newNames, bool keepSelection)
{
    const int idToSelect = keepSelection ? getSelectedId() : 1;
    clear (true);
    names.clear();
    displayNames.clear();
    if (newNames.isEmpty())
        return;

    names.add (allColumnsName);
    displayNames.add (allColumnsName);
    addItem (juce::translate (allColumnsName), 1);
    for (const auto& name : newNames)
    {
        names.add (name);
        displayNames.add (name);
        addItem (juce::translate (name), names.size());
    }
    setSelectedId (idToSelect, true);
}

void PropertySelector::languageChanged (babylon::Localisation&)
{
    const int selectedId = getSelectedId();
    clear (true);
    if (names.isEmpty())
        return;
    for (int i = 0; i < displayNames.size(); ++i)
        addItem (juce::translate (displayNames[i]), i + 1);
    setSelectedId (selectedId, true);
}

//==============================================================================
TransparentTextEditor::TransparentTextEditor() : juce::TextEditor ({}, 0)
{
    setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    // The field lies on the light outline of the spotlight.
    setColour (juce::TextEditor::textColourId, juce::Colour (0xFF202020));
    setLookAndFeel (&lookAndFeel);
}

TransparentTextEditor::~TransparentTextEditor() { setLookAndFeel (nullptr); }

void FilterEditor::focusGained (FocusChangeType cause)
{
    TransparentTextEditor::focusGained (cause);
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void FilterEditor::focusLost (FocusChangeType cause)
{
    TransparentTextEditor::focusLost (cause);
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void ClearButton::paintContent (juce::Graphics& g, const lube::Style&)
{
    const int d = juce::jmin (getWidth(), getHeight());
    g.setColour (juce::Colour (discColour));
    g.fillEllipse (0.0f, 0.0f, (float) d, (float) d);
    const float inset = (float) (d / 4);
    juce::Path cross;
    cross.addLineSegment ({ inset, inset, (float) d - inset, (float) d - inset }, 1.0f);
    cross.addLineSegment ({ (float) d - inset, inset, inset, (float) d - inset }, 1.0f);
    g.setColour (juce::Colour (crossColour));
    g.fillPath (cross);
}

//==============================================================================
Spotlight::Spotlight()
{
    std::unique_ptr<juce::Button> face;
    if (auto* skins = SkinManager::getInstance())
        face = skins->createSpotlightButton();
    else
        face = std::make_unique<juce::TextButton> ("SpotlightButton", "S");
    addAndMakeVisible (filterEditor);
    propertySelector = std::make_unique<PropertySelector> (std::move (face));
    addAndMakeVisible (*propertySelector);
    addChildComponent (clearButton);
    filterEditor.addListener (this);
    propertySelector->addListener (this);
    clearButton.addListener (this);
    addPort (&rowsInput);
}

Spotlight::~Spotlight()
{
    stopTimer();
    removePort (&rowsInput);
    clearButton.removeListener (this);
    propertySelector->removeListener (this);
    filterEditor.removeListener (this);
}

juce::StringArray Spotlight::searchableColumns (const Rows* rows)
{
    juce::StringArray names;
    if (rows == nullptr)
        return names;
    const auto& columns = rows->getColumns();
    for (int i = 0; i < columns.getNumColumns(); ++i)
    {
        const auto& name = lube::getPropertyName (columns.getColumnId (i));
        if (name.isNotEmpty())
            names.addIfNotAlreadyThere (name);
    }
    return names;
}

void Spotlight::portsChanged()
{
    if (! hasChanged (&rowsInput))
        return;
    const auto rows = rowsInput.getReference();
    propertySelector->setProperties (searchableColumns (rows.get()), false);
    filterEditor.setText ({}, true);
}

void Spotlight::textEditorTextChanged (juce::TextEditor& field)
{
    const auto text = field.getText();
    if (! isTimerRunning() && lastText.trim() != text.trim())
        startTimer (delayMs);
    lastText = text;
    clearButton.setVisible (lastText.isNotEmpty());
}

void Spotlight::timerCallback()
{
    const auto text = filterEditor.getText();
    if (text != lastText)
    {
        lastText = text;
        applySearch();
        return;
    }
    stopTimer();
    applySearch();
}

void Spotlight::dropDownMenuChanged (skarn::DropDownMenuButton*)
{
    if (lastText.isNotEmpty())
        applySearch();
}

void Spotlight::buttonClicked (juce::Button* button)
{
    if (button == &clearButton)
        filterEditor.setText ({}, true);
}

void Spotlight::applySearch()
{
    textPort.setValue (filterEditor.getText());
    columnsPort.setValue ({});

    const auto& names = propertySelector->getNames();
    const int index = propertySelector->getSelectedIndex();
    const auto chosen = index >= 0 && index < names.size() ? names[index] : juce::String();
    auto columns = columnsPort.getValue();
    if (chosen == allColumnsName)
    {
        for (int i = 1; i < names.size(); ++i)
        {
            columns.push_back (names[i]);
            columnsPort.setValue (columns);
        }
    }
    else
    {
        columns.push_back (chosen);
        columnsPort.setValue (columns);
    }
}

void Spotlight::resized()
{
    const int w = getWidth(), h = getHeight();
    propertySelector->setBounds (16, 6, 20, 15);
    clearButton.setBounds (juce::Rectangle<int> (w - h - 10, 0, h, h).reduced (6));
    filterEditor.setBounds (16 + 20 + 3, 3, juce::jmax (0, w - h - 52), juce::jmax (0, h - 6));
    outline.clear();
    outline.addRoundedRectangle (getLocalBounds().toFloat().reduced (2.0f, 3.0f), 10.0f);
}

void Spotlight::paintContent (juce::Graphics& g, const lube::Style&)
{
    propertySelector->setMenuItemHeight ((int) std::ceil (lube::Style::getDefault().getFont().getHeight() * 1.3f));
    g.setColour (juce::Colour (outlineColour));
    g.fillPath (outline);
}
}
