#include <stuff/stuff_ValueSelectors.h>

namespace stuff
{
VerticalValueSelector::VerticalValueSelector (lube::ValuesListBoxModel& m)
    : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this)), model (m)
{
    titleInput.setValue (juce::String());
    valuesInput.setValue (lube::Values());
    selectionInput.setValue ({});
    rowHeightInput.setValue (14);
    multipleSelectionInput.setValue (true);
    selectedRowsPort.setValue ({});
    for (auto* port : std::initializer_list<pipes::ConnectionPortBase*> { &titleInput, &valuesInput, &selectionInput,
                                                                           &rowHeightInput, &multipleSelectionInput })
        addPort (port);
    model.addActionListener (this);
    model.setSurface (this);
    list.setModel (&model);
    list.setMultipleSelectionEnabled (true);
    list.setRowHeight (14);
    addAndMakeVisible (list);
}

VerticalValueSelector::~VerticalValueSelector()
{
    for (auto* port : std::initializer_list<pipes::ConnectionPortBase*> { &titleInput, &valuesInput, &selectionInput,
                                                                           &rowHeightInput, &multipleSelectionInput })
        removePort (port);
    model.removeActionListener (this);
    list.setModel (nullptr);
}

void VerticalValueSelector::resized()
{
    list.setBounds (getLocalBounds());
}

void VerticalValueSelector::portsChanged()
{
    // New values or a new row height place the rows again (narrower when a
    // scroll bar appears): that happens while their holder is hidden, since
    // a row placed where it shows asks the window system whether it shows,
    // once for each row.
    auto* rows = list.getViewport()->getViewedComponent();
    const bool hide = (hasChanged (&valuesInput) || hasChanged (&rowHeightInput)) && rows != nullptr && rows->isVisible()
                      && ! rows->hasKeyboardFocus (true);
    if (hide)
        rows->setVisible (false);
    if (hasChanged (&valuesInput))
    {
        model.removeActionListener (this);
        const auto before = model.getNumBroadcasts();
        model.setValues (valuesInput.getValue());
        list.updateContent();
        messagesToDrop += model.getNumBroadcasts() - before;
        model.addActionListener (this);
    }
    if (hasChanged (&selectionInput))
        list.setSelectedRows (selectionInput.getValue(), juce::dontSendNotification);
    if (hasChanged (&rowHeightInput))
        list.setRowHeight (rowHeightInput.getValue());
    if (hide)
        rows->setVisible (true);
    if (hasChanged (&multipleSelectionInput))
        list.setMultipleSelectionEnabled (multipleSelectionInput.getValue());
    if (hasChanged (&titleInput))
        titleInput.update();
}

void VerticalValueSelector::actionListenerCallback (const juce::String& message)
{
    if (messagesToDrop > 0)
    {
        --messagesToDrop;
        return;
    }
    skarn::DelayedActionListener::actionListenerCallback (message);
}

void VerticalValueSelector::handleDelayedAction (const juce::String&)
{
    const auto rows = list.getSelectedRows();
    selectedRowsPort.setValue (rows);
    const int last = list.getLastRowSelected();
    lastSelectedRowPort.setValue (last >= 0 && list.isRowSelected (last) ? last : -1);
}

void VerticalValueSelector::deselectAllRows()
{
    list.deselectAllRows();
}

//==============================================================================
HorizontalValueSelector::HorizontalValueSelector (lube::ValuesListBoxModel& m)
    : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this)), model (m)
{
    titleInput.setValue (juce::String());
    valuesInput.setValue (lube::Values());
    selectionInput.setValue ({});
    itemWidthInput.setValue (100);
    itemInsetsInput.setValue ({ 10, 10 });
    multipleSelectionInput.setValue (true);
    selectedRowsPort.setValue ({});
    for (auto* port : std::initializer_list<pipes::ConnectionPortBase*> { &titleInput, &valuesInput, &selectionInput,
                                                                           &itemWidthInput, &itemInsetsInput, &multipleSelectionInput })
        addPort (port);
    model.addActionListener (this);
    model.setSurface (this);
    strip.setModel (&model);
    // The selector's own defaults from the start, before its ports first apply.
    strip.setItemWidth (itemWidthInput.getValue());
    strip.setItemInsets (itemInsetsInput.getValue().first, itemInsetsInput.getValue().second);
    strip.setMultipleSelectionEnabled (multipleSelectionInput.getValue());
    strip.getViewport().setScrollBarThickness (1);
    strip.getViewport().setScrollBarsShown (false, true);
    addAndMakeVisible (strip);
}

HorizontalValueSelector::~HorizontalValueSelector()
{
    for (auto* port : std::initializer_list<pipes::ConnectionPortBase*> { &titleInput, &valuesInput, &selectionInput,
                                                                           &itemWidthInput, &itemInsetsInput, &multipleSelectionInput })
        removePort (port);
    model.removeActionListener (this);
    strip.setModel (nullptr);
}

void HorizontalValueSelector::resized()
{
    strip.setBounds (getLocalBounds());
}

void HorizontalValueSelector::portsChanged()
{
    if (hasChanged (&valuesInput))
    {
        model.setValues (valuesInput.getValue());
        strip.updateContent();
    }
    if (hasChanged (&selectionInput))
        strip.setSelectedRows (selectionInput.getValue(), juce::dontSendNotification);
    if (hasChanged (&itemWidthInput))
        strip.setItemWidth (juce::jmax (1, itemWidthInput.getValue()));
    if (hasChanged (&multipleSelectionInput))
        strip.setMultipleSelectionEnabled (multipleSelectionInput.getValue());
    if (hasChanged (&itemInsetsInput))
    {
        const auto insets = itemInsetsInput.getValue();
        strip.setItemInsets (insets.first, insets.second);
    }
    if (hasChanged (&titleInput))
    {
        const auto title = titleInput.getValue();
        if (title.isEmpty())
        {
            strip.setHeaderComponent (nullptr);
            titleButton = nullptr;
        }
        else
        {
            if (titleButton == nullptr)
            {
                auto button = std::make_unique<juce::TextButton> (juce::String(), juce::String());
                button->setSize (titleButtonWidth, juce::jmax (1, getHeight()));
                button->addListener (this);
                titleButton = button.get();
                strip.setHeaderComponent (std::move (button));
            }
            titleButton->setButtonText (title);
        }
    }
}

void HorizontalValueSelector::handleDelayedAction (const juce::String&)
{
    selectedRowsPort.setValue (strip.getSelectedRows());
    const int last = strip.getLastRowSelected();
    lastSelectedRowPort.setValue (last >= 0 && strip.isRowSelected (last) ? last : -1);
}

void HorizontalValueSelector::buttonClicked (juce::Button* button)
{
    if (button == titleButton)
        deselectAllRows();
}

void HorizontalValueSelector::deselectAllRows()
{
    strip.deselectAllRows();
}
}
