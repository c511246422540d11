#include <gorvi/gorvi_BatchValueWidgets.h>
#include <gorvi/gorvi_InfoLookAndFeel.h>

#include <lube/types/lube_Style.h>
#include <tracks/tracks_TrackTable.h>

namespace gorvi
{
BatchValuePortViewer::BatchValuePortViewer (const juce::String& severalText, const juce::String& noValueText)
    : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this)), several (severalText), none (noValueText)
{
    addChildComponent (label);
    addChildComponent (viewer);
    label.setBorderSize ({});
    label.setColour (juce::Label::textColourId, juce::Colour (InfoLookAndFeel::valueTextColour));
    label.setInterceptsMouseClicks (false, false);
    addPort (&valuesPort);
}

BatchValuePortViewer::~BatchValuePortViewer()
{
    removePort (&valuesPort);
    valuesPort.disconnect();
    viewer.clearValue();
}

juce::String BatchValuePortViewer::labelFor (int count) const
{
    return count == 0 ? juce::translate (none) : juce::String (count) + " " + juce::translate (several);
}

void BatchValuePortViewer::portsChanged()
{
    auto values = valuesPort.getValue();
    values.sort();
    values.removeDuplicates();
    shownCount = values.size();
    if (shownCount == 1)
    {
        label.setVisible (false);
        viewer.setValue (lube::ValueRef (new lube::Value (values.get (0))));
        viewer.setVisible (true);
    }
    else
    {
        viewer.clearValue();
        viewer.setVisible (false);
        label.setText (labelFor (shownCount), juce::dontSendNotification);
        label.setVisible (true);
    }
}

juce::String BatchValuePortViewer::getShownText() const
{
    if (shownCount != 1)
        return label.getText();
    if (auto* shown = viewer.getShownViewer(); shown != nullptr && shown->hasValue())
        return shown->getValue().getPresentationText();
    return {};
}

void BatchValuePortViewer::resized()
{
    label.setBounds (getLocalBounds());
    viewer.setBounds (getLocalBounds());
}

//==============================================================================
BatchValuePortEditor::BatchValuePortEditor (juce::Component* editorToWrap)
    : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this)), editor (editorToWrap)
{
    applyPort.setValue (false);
    if (editor != nullptr)
        addAndMakeVisible (editor);
    addPort (&modifiedPort);
}

BatchValuePortEditor::~BatchValuePortEditor()
{
    removePort (&modifiedPort);
    modifiedPort.disconnect();
    // The wrapped editor is this frame's child and goes with it.
    deleteAllChildren();
}

void BatchValuePortEditor::portsChanged()
{
    applyPort.setValue (false);
    repaint();
}

void BatchValuePortEditor::resized()
{
    if (editor != nullptr)
        editor->setBounds (margin, 0, juce::jmax (0, getWidth() - margin), getHeight());
}

void BatchValuePortEditor::paintContent (juce::Graphics& g, const lube::Style&)
{
    if (! modifiedPort.getValue())
        return;
    const juce::Rectangle<float> mark (6.0f, 5.0f, 8.0f, 8.0f);
    g.setColour (juce::Colour (0xffffff00));
    g.fillRoundedRectangle (mark, 2.0f);
    g.setColour (juce::Colour (0xffffa500));
    g.drawRoundedRectangle (mark, 2.0f, 1.0f);
}

//==============================================================================
RepresentativesListBoxModel::RepresentativesListBoxModel (ValuesPortRepresentativesViewer& viewer) : owner (viewer)
{
    setSurface (&owner);
}

void RepresentativesListBoxModel::setCounts (Counts newCounts, int newLargest)
{
    counts = std::move (newCounts);
    largest = newLargest;
}

void RepresentativesListBoxModel::clearCounts()
{
    counts.clear();
    largest = 0;
}

int RepresentativesListBoxModel::getCountWidth (const juce::Font& font) const
{
    return font.getStringWidth (juce::String (largest)) + 10;
}

void RepresentativesListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto& value = std::as_const (getValues()).get (row);
    if (value.isVoid())
        return;
    lube::Style style (lube::Style::getDefault());
    style.setFont (juce::Font ((float) juce::jmax (1, juce::jmin (14, height - 2))));
    style.setLookAndFeel (&owner.getLookAndFeel());
    const auto colour = [this] (int id, juce::uint32 fallback)
    {
        if (owner.isColourSpecified (id))
            return owner.findColour (id);
        auto& look = owner.getLookAndFeel();
        return look.isColourSpecified (id) ? look.findColour (id) : juce::Colour (fallback);
    };
    juce::Colour text;
    if (selected && owner.getList().isEnabled())
    {
        const bool focused = owner.getList().hasKeyboardFocus (true);
        g.fillAll (focused ? colour (activeHighlightColourId, 0xff3d6a9e) : colour (passiveHighlightColourId, 0xff4a4a4a));
        text = focused ? colour (activeHighlightedTextColourId, 0xffffffff) : colour (passiveHighlightedTextColourId, 0xffffffff);
        style.setHighlighted (true);
    }
    else
    {
        text = colour (rowTextColourId, 0xffd0d0d0);
    }
    style.setTextColour (text);
    const auto found = counts.find (value);
    const int countWidth = getCountWidth (style.getFont());
    g.setColour (text);
    g.setFont (style.getFont());
    g.drawText (juce::String (found != counts.end() ? found->second : 0), 0, 0, countWidth, height, juce::Justification::centredLeft, false);
    lube::drawValue (value, g, { countWidth, 0, juce::jmax (0, width - countWidth), height }, style);
}

void RepresentativesListBoxModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    owner.pick (row);
}

//==============================================================================
ValuesPortRepresentativesViewer::ValuesPortRepresentativesViewer (int shown, bool canEdit)
    : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this)),
      rowsShown (juce::jmax (1, shown)),
      editable (canEdit),
      single (std::make_unique<SingleEditor>()),
      model (std::make_unique<RepresentativesListBoxModel> (*this)),
      list (std::make_unique<juce::ListBox> (juce::String(), model.get()))
{
    list->setRowHeight (rowHeight);
    list->setOutlineThickness (0);
    list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addChildComponent (*single);
    addChildComponent (*list);
    pickedPort.setValue (false);
    addPort (&valuesPort);
    reset();
}

ValuesPortRepresentativesViewer::~ValuesPortRepresentativesViewer()
{
    removePort (&valuesPort);
    valuesPort.disconnect();
    // Only let go: showing nothing in the editors that go with this would
    // make their styles again while the framework shuts down.
    pickedPort.disconnect();
    pickedValuePort.disconnect();
    list->setModel (nullptr);
    list.reset();
    model.reset();
    single.reset();
}

void ValuesPortRepresentativesViewer::reset()
{
    pickedPort.disconnect();
    pickedPort.setValue (false);
    pickedValuePort.disconnect();
    single->takeValue (lube::Value());
    single->setEnabled (false);
    single->setVisible (false);
    model->clearCounts();
    model->setValues (lube::Values());
    list->deselectAllRows();
    list->updateContent();
    list->setVisible (false);
}

void ValuesPortRepresentativesViewer::showSingle (const lube::Value& value)
{
    single->takeValue (value);
    single->setEnabled (editable);
    single->setVisible (true);
    pickedValuePort.connect (&single->editedValuePort, false);
}

void ValuesPortRepresentativesViewer::portsChanged()
{
    reset();
    const auto& values = valuesPort.getValue();
    RepresentativesListBoxModel::Counts counts;
    for (int i = 0, n = values.size(); i < n; ++i)
        ++counts[values.get (i)];
    if (counts.size() == 1)
    {
        showSingle (counts.begin()->first);
        pickedPort.connect (&single->editedPort, false);
    }
    else if (! counts.empty())
    {
        lube::Values different;
        different.reserve ((int) counts.size());
        int largest = 0;
        for (const auto& [value, count] : counts)
        {
            different.add (value);
            largest = juce::jmax (largest, count);
        }
        model->setValues (different);
        model->setCounts (std::move (counts), largest);
        list->updateContent();
        list->setEnabled (editable);
        list->setVisible (true);
    }
    resized();
    repaint();
}

void ValuesPortRepresentativesViewer::pick (int row)
{
    if (! editable)
        return;
    const auto value = std::as_const (model->getValues()).get (row);
    if (value.isVoid())
        return;
    reset();
    // The picked value is what an apply writes, edited or not; an edit in
    // the editor that shows it follows.
    showSingle (value);
    pickedValuePort.setValue (value);
    pickedPort.setValue (true);
    resized();
}

void ValuesPortRepresentativesViewer::resized()
{
    single->setBounds (getLocalBounds().withHeight (juce::jmin (getHeight(), rowHeight)));
    list->setRowHeight (juce::jlimit (1, rowHeight, getHeight() / rowsShown));
    list->setBounds (getLocalBounds());
}

juce::String ValuesPortRepresentativesViewer::getShownText() const
{
    if (single->isVisible())
        return single->getEdited().getPresentationText();
    juce::StringArray rows;
    const auto& values = model->getValues();
    for (int i = 0, n = values.size(); i < n; ++i)
    {
        const auto found = model->getCounts().find (values.get (i));
        rows.add (values.get (i).getPresentationText() + " (" + juce::String (found != model->getCounts().end() ? found->second : 0) + ")");
    }
    return rows.joinIntoString (", ");
}

//==============================================================================
BatchArtworkEditor::BatchArtworkEditor()
    : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this)), inner (std::make_unique<Editor>())
{
    addAndMakeVisible (*inner);
    editedPort.connect (&inner->editedPort, false);
    editedValuePort.connect (&inner->editedValuePort, false);
    addPort (&valuesPort);
    inner->takeValue (tracks::collectArtworks (juce::Array<lube::Value>()));
}

BatchArtworkEditor::~BatchArtworkEditor()
{
    removePort (&valuesPort);
    valuesPort.disconnect();
    editedPort.disconnect();
    editedValuePort.disconnect();
    inner.reset();
}

void BatchArtworkEditor::portsChanged()
{
    const auto& values = valuesPort.getValue();
    juce::Array<lube::Value> artworks;
    for (int i = 0, n = values.size(); i < n; ++i)
        artworks.add (values.get (i));
    inner->takeValue (tracks::collectArtworks (artworks));
}

void BatchArtworkEditor::resized() { inner->setBounds (getLocalBounds()); }
} // namespace gorvi
