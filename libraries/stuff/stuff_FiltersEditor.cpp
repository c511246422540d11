#include <stuff/stuff_FiltersEditor.h>
#include <stuff/stuff_Repository.h>

#include <lube/objects/lube_PropertyNames.h>
#include <lube/table/lube_LubeLookAndFeel.h>

namespace stuff
{
namespace
{
NodeRows* nodeRowsOf (const Rows* rows)
{
    return rows == nullptr ? nullptr : dynamic_cast<NodeRows*> (const_cast<Rows*> (rows->getSourceRows()));
}

const char* const statusPropertyName = "status";
}

//==============================================================================
MultipleRowListener::~MultipleRowListener() { stopListening(); }

void MultipleRowListener::listenTo (const Rows* rows)
{
    stopListening();
    if (rows == nullptr)
        return;
    const auto size = rows->getSize().get();
    listened.reserve ((size_t) juce::jmax ((int64_t) 0, size));
    for (int64_t i = 0; i < size; ++i)
        if (auto row = rows->getRow (lube::Index (i)))
        {
            row->addListener (this);
            listened.push_back (std::move (row));
        }
}

void MultipleRowListener::stopListening()
{
    for (auto& row : listened)
        row->removeListener (this);
    listened.clear();
}

//==============================================================================
FiltersEditorToolBar::FiltersEditorToolBar (juce::Button::Listener& buttonListener) : listener (buttonListener)
{
    if (auto* skins = SkinManager::getInstance())
        filterButton = skins->createNavigationButton();
    if (filterButton == nullptr)
        filterButton = std::make_unique<juce::TextButton> ("DefaultNavigationButton", "F");
    filterButton->setClickingTogglesState (true);
    filterButton->addListener (&listener);
    addChildComponent (*filterButton);
}

FiltersEditorToolBar::~FiltersEditorToolBar() { filterButton->removeListener (&listener); }

void FiltersEditorToolBar::setParts (Spotlight* newSpotlight, juce::Component* newTitle, ApplicationTitle* newApplicationTitle)
{
    spotlight = newSpotlight;
    title = newTitle;
    applicationTitle = newApplicationTitle;
    for (auto* part : { (juce::Component*) spotlight, title, (juce::Component*) applicationTitle })
        if (part != nullptr)
            addAndMakeVisible (part);
}

void FiltersEditorToolBar::resized()
{
    if (title == nullptr || spotlight == nullptr || applicationTitle == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    const int c = applicationTitle->getPreferredWidth();
    int titleWidth = 250;
    if (lube::hasSwitchBoxAncestor (*applicationTitle) && w - narrowWidth >= c + 20)
    {
        applicationTitle->setBounds (w / 2 - c / 2 - 5, 0, c, h);
        applicationTitle->setVisible (true);
        titleWidth = w / 2 - c / 2 - 15;
    }
    else
        applicationTitle->setVisible (false);

    if (w <= narrowWidth)
    {
        filterButton->setVisible (false);
        spotlight->setVisible (false);
        titleWidth = w - 10;
    }
    else
    {
        filterButton->setBounds (w - 285, 3, 25, 20);
        filterButton->setVisible (true);
        spotlight->setBounds (w - 255, 0, 250, h);
        spotlight->setVisible (true);
        if (! applicationTitle->isVisible())
            titleWidth = w - 295;
    }
    title->setBounds (5, 0, titleWidth, h);
}

void FiltersEditorToolBar::paintContent (juce::Graphics& g, const lube::Style&)
{
    g.fillAll (juce::Colour (DefaultTitleBar::backgroundColour));
}

//==============================================================================
FiltersEditor::Title::Title()
{
    label.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 18.0f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (label);
    addPort (&rowsInput);
    addPort (&countInput);
}

FiltersEditor::Title::~Title()
{
    followNode (nullptr);
    removePort (&countInput);
    removePort (&rowsInput);
    closeButton.reset();
}

void FiltersEditor::Title::followNode (Node* newNode)
{
    if (node != nullptr)
        node->removeListener (this);
    node = newNode;
    if (node != nullptr)
        node->addListener (this);
}

void FiltersEditor::Title::portsChanged()
{
    if (hasChanged (&countInput))
        updateText();
    if (! hasChanged (&rowsInput))
        return;

    followNode (nullptr);
    const auto rows = rowsInput.getReference();
    if (rows == nullptr)
        return;
    auto* list = nodeRowsOf (rows.get());
    auto* newNode = list != nullptr ? list->getNode() : nullptr;
    if (newNode != nullptr && closeButton == nullptr)
        if (auto* repository = newNode->getRepository())
            if (auto* skins = SkinManager::getInstance())
                if ((closeButton = skins->createPaneCloseButton (repository->getKey())) != nullptr)
                    addAndMakeVisible (*closeButton);
    followNode (newNode);
    updateText();
    resized();
}

void FiltersEditor::Title::nameChanged (Node*, const juce::String& newName)
{
    nodeName = newName;
    updateText();
}

void FiltersEditor::Title::nodeDeleted (Node* deleted)
{
    if (deleted == node.get())
        node = nullptr;
}

void FiltersEditor::Title::updateText()
{
    auto namePart = juce::translate (nodeName);
    const auto rows = rowsInput.getReference();
    if (rows == nullptr)
    {
        label.setText (namePart, juce::dontSendNotification);
        return;
    }
    if (auto* list = nodeRowsOf (rows.get()))
        if (auto* owner = list->getNode(); owner != nullptr && owner->isRenamable())
            namePart = nodeName;

    const auto count = countInput.getValue();
    juce::String plural, singular;
    rows->getTypeNames (plural, singular);
    // The word follows the number shown, which counts the rows found.
    const auto shown = count.containsOnly ("0123456789") && count.isNotEmpty() ? count.getLargeIntValue() : rows->getSize().get();
    const auto& typeName = shown >= 2 ? plural : singular;
    label.setText (namePart + " (" + count + " " + juce::translate (typeName) + ")", juce::dontSendNotification);
}

void FiltersEditor::Title::resized()
{
    if (closeButton != nullptr)
        closeButton->setVisible (! lube::hasSwitchBoxAncestor (*this));
    if (closeButton != nullptr && closeButton->isVisible())
    {
        closeButton->setBounds (0, 2, 35, 22);
        label.setBounds (40, 0, getWidth() - 40, getHeight());
    }
    else
        label.setBounds (getLocalBounds());
}

//==============================================================================
FiltersEditor::FiltersEditor()
{
    // Search, then reduce the stacked views to one, then sort what is left.
    reducer->rowsIn.connect (&spotlightFilter->rowsOut, false);
    sortFilter->rowsIn.connect (&reducer->rowsOut, false);
    countFilter->rows.connect (&sortFilter->rowsOut, false);
    spotlightFilter->rowsIn.connect (&rowsInput, false);
    tableRowsPort.connect (&sortFilter->rowsOut, false);
    selectionRowsPort.connect (&rowsInput, false);
    sortFilter->enabled.setValue (false);

    filterArea.setOrientation (lube::Orientation (lube::Orientation::topToBottom));
    addPort (&rowsInput);

    spotlight = std::make_unique<Spotlight>();
    spotlight->rowsInput.connect (&rowsInput, false);
    spotlightFilter->searchText.connect (&spotlight->textPort, false);
    spotlightFilter->searchColumns.connect (&spotlight->columnsPort, false);

    title = std::make_unique<Title>();
    title->rowsInput.connect (&rowsInput, false);
    title->countInput.connect (&countFilter->count, false);

    applicationTitle = std::make_unique<ApplicationTitle>();
    addAndMakeVisible (toolBar);
    toolBar.setParts (spotlight.get(), title.get(), applicationTitle.get());
    addChildComponent (filterArea);
    primeStages();
}

void FiltersEditor::primeStages()
{
    spotlightFilter->rowsOut.getReference();
    reducer->rowsOut.getReference();
    sortFilter->rowsOut.getReference();
    countFilter->count.getValue();
    tableRowsPort.getReference();
    selectionRowsPort.getReference();
    title->countInput.getValue();
    title->rowsInput.getReference();
    spotlight->rowsInput.getReference();
}

FiltersEditor::~FiltersEditor()
{
    removePort (&rowsInput);
    stopListeningToRows();
    stopListening();
    spotlightFilter->searchText.disconnect();
    spotlightFilter->searchColumns.disconnect();
    title.reset();
    spotlight.reset();
    applicationTitle.reset();
}

void FiltersEditor::stopListeningToRows()
{
    if (listenedRows != nullptr)
        listenedRows->removeListener (this);
    listenedRows = nullptr;
}

void FiltersEditor::portsChanged()
{
    if (! hasChanged (&rowsInput))
        return;
    stopListeningToRows();
    const auto rows = rowsInput.getReference();
    listenTo (rows.get());
    if (rows == nullptr)
        return;
    if (auto* list = nodeRowsOf (rows.get()))
    {
        if (auto* node = list->getNode())
            title->setNodeName (node->getName());
        listenedRows = list;
        listenedRows->addListener (this);
    }
}

void FiltersEditor::rowsChanged (Rows*)
{
    if (attached)
        rowsInput.trigger();
    else
        pending = true;
}

void FiltersEditor::parentHierarchyChanged()
{
    attached = getParentComponent() != nullptr;
    if (attached && pending)
    {
        pending = false;
        rowsInput.trigger();
    }
}

void FiltersEditor::rowChanged (Row*, lube::Id column, const lube::Value&)
{
    const auto& name = lube::getPropertyName (column);

    const auto text = spotlightFilter->searchText.getValue();
    if (text.isNotEmpty())
    {
        for (const auto& searched : spotlightFilter->searchColumns.getValue())
            if (searched == name)
            {
                spotlightFilter->invalidate();
                return;
            }
    }
    if (sortFilter->enabled.getValue() && sortFilter->columnName.getValue() == name && name != statusPropertyName)
        sortFilter->invalidate();
}

void FiltersEditor::tableSortOrderChanged (juce::TableHeaderComponent* header)
{
    if (header == nullptr)
        return;
    sortColumnId = header->getSortColumnId();
    if (sortColumnId == 0)
    {
        sortFilter->enabled.setValue (false);
        return;
    }
    const auto name = lube::getPropertyName (lube::Id ((uint64_t) (uint32_t) sortColumnId));
    const bool forwards = header->isSortedForwards();
    if (sortFilter->enabled.getValue() && sortFilter->ascending.getValue() == forwards && sortFilter->columnName.getValue() == name)
        return;
    sortFilter->ascending.setValue (forwards);
    sortFilter->columnName.setValue (name);
    sortFilter->enabled.setValue (true);
}

void FiltersEditor::buttonClicked (juce::Button* button)
{
    if (button != &toolBar.getFilterButton())
        return;
    filterArea.setVisible (button->getToggleState());
    if (auto* parent = getParentComponent())
        parent->resized();
    else
        resized();
}

void FiltersEditor::resized()
{
    const bool on = toolBar.getFilterButton().getToggleState();
    const int width = getParentComponent() != nullptr
                          ? getParentComponent()->getWidth()
                          : juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                                ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getWidth()
                                : getWidth();
    setBounds (0, 0, width, on ? toolBarHeight + filterAreaHeight : toolBarHeight);
    toolBar.setBounds (0, 0, getWidth(), toolBarHeight);
    filterArea.setBounds (0, toolBarHeight, getWidth(), on ? filterAreaHeight : 0);
}
}
