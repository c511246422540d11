#include <stuff/stuff_AdvancedSpotlightEditor.h>

#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_RepositoryViewDrawing.h>

#include <lube/objects/lube_PropertyNames.h>

#include <algorithm>

namespace stuff
{
//==============================================================================
TextEditorLiveSearch::TextEditorLiveSearch (juce::TextEditor& b) : box (b)
{
    box.addListener (this);
}

TextEditorLiveSearch::~TextEditorLiveSearch()
{
    box.removeListener (this);
}

void TextEditorLiveSearch::textEditorTextChanged (juce::TextEditor&)
{
    startTimer (delayMs);
}

void TextEditorLiveSearch::textEditorReturnKeyPressed (juce::TextEditor&)
{
    juce::Component::unfocusAllComponents();
}

void TextEditorLiveSearch::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    box.setText ({}, true);
    juce::Component::unfocusAllComponents();
}

void TextEditorLiveSearch::timerCallback()
{
    stopTimer();
    textOutput.setValue (box.getText());
}

//==============================================================================
StringArrayFilter::StringArrayFilter() = default;

void StringArrayFilter::process()
{
    std::vector<juce::String> names;
    if (auto* view = columnsInput.getPointer())
        for (int i = 0; i < view->getNumColumns(); ++i)
            if (auto* c = dynamic_cast<SpotlightColumn*> (view->getColumn (i)); c != nullptr && c->active)
                names.push_back (lube::getPropertyName (c->id));
    namesOutput.setValue (names);
}

//==============================================================================
PopupMenuLauncher::PopupMenuLauncher() : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this))
{
    setInterceptsMouseClicks (false, false);
    addPort (&triggerInput);
}

PopupMenuLauncher::~PopupMenuLauncher()
{
    removePort (&triggerInput);
}

void PopupMenuLauncher::portsChanged()
{
    if (hasChanged (&triggerInput) && ! menuShowing)
        openMenu();
}

juce::PopupMenu PopupMenuLauncher::buildMenu()
{
    juce::PopupMenu menu;
    auto* view = columnsInput.getPointer();
    if (view == nullptr)
        return menu;
    ColumnsViewRef ref (view);
    menu.addSectionHeader (juce::translate ("Active Properties"));
    auto ids = view->getColumnIds();
    std::sort (ids.begin(), ids.end(), [view] (lube::Id a, lube::Id b) {
        return view->findColumn (a)->label.compare (view->findColumn (b)->label) < 0;
    });
    const int active = ref.countActive();
    for (auto id : ids)
    {
        const bool ticked = ref.isActive (id);
        menu.addItem ((int) (uint32_t) (id.get() & 0xffffffffu), juce::translate (view->findColumn (id)->label),
                      ! (ticked && active == 1), ticked);
    }
    menu.addSeparator();
    menu.addItem (allItemId, juce::translate ("All"));
    menu.addItem (defaultItemId, juce::translate ("Default"));
    return menu;
}

bool PopupMenuLauncher::applyChoice (int itemId)
{
    auto* view = columnsInput.getPointer();
    if (itemId == 0 || view == nullptr)
        return false;
    core::Ref<lube::ColumnsView> held (view);
    ColumnsViewRef ref (view);
    if (itemId == allItemId)
    {
        ref.activateAll();
        notifyColumnsChanged (view);
    }
    else if (itemId == defaultItemId)
    {
        notifyResetToDefault (view);
    }
    else
    {
        for (auto id : view->getColumnIds())
            if ((uint32_t) (id.get() & 0xffffffffu) == (uint32_t) itemId)
            {
                ref.toggleActive (id);
                notifyColumnsChanged (view);
                break;
            }
    }
    columnsInput.trigger();
    return true;
}

void PopupMenuLauncher::openMenu()
{
    if (columnsInput.getPointer() == nullptr)
        return;
    auto menu = buildMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    menuShowing = true;
    juce::Component::SafePointer<PopupMenuLauncher> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safe] (int result) {
        if (safe != nullptr)
            safe->menuChosen (result);
    });
}

void PopupMenuLauncher::menuChosen (int itemId)
{
    menuShowing = false;
    juce::Component::SafePointer<PopupMenuLauncher> safe (this);
    if (applyChoice (itemId) && safe != nullptr)
        openMenu();
}

//==============================================================================
AdvancedSpotlightEditor::AdvancedSpotlightEditor() : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this))
{
    setName ("AdvancedSpotlight");
    searchTextInput.connect (&liveSearch.textOutput, false);
    addPort (&searchTextInput);
    searchColumnsInput.connect (&filter->namesOutput, true);
    launcher.columnsInput.connect (&columnsInput, false);
    filter->columnsInput.connect (&launcher.columnsInput, false);

    textBox.setText ({}, false);
    textBox.setIndents (0, 0);
    textBox.setBorder ({});
    textBox.setExplicitFocusOrder (1);
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
        textBox.setColour (id, juce::Colour (0x00000000));
    addAndMakeVisible (textBox);
    addAndMakeVisible (launcher);

    searchTextInput.setValue (juce::String());
}

AdvancedSpotlightEditor::~AdvancedSpotlightEditor()
{
    removePort (&searchTextInput);
    if (menuButton != nullptr)
        menuButton->removeListener (this);
    if (clearButton != nullptr)
        clearButton->removeListener (this);
}

void AdvancedSpotlightEditor::clear()
{
    textBox.setText ({}, false);
    searchTextInput.setValue (juce::String());
}

void AdvancedSpotlightEditor::parentHierarchyChanged()
{
    if (isShowing())
        lookAndFeelChanged();
}

void AdvancedSpotlightEditor::lookAndFeelChanged()
{
    auto& drawing = getRepositoryViewDrawing (getLookAndFeel());
    auto replace = [this] (std::unique_ptr<juce::Button>& slot, std::unique_ptr<juce::Button> fresh) {
        if (slot != nullptr)
        {
            slot->removeListener (this);
            removeChildComponent (slot.get());
        }
        slot = std::move (fresh);
        if (slot != nullptr)
        {
            slot->addListener (this);
            addAndMakeVisible (*slot);
        }
    };
    const bool clearShown = clearButton == nullptr || clearButton->isVisible();
    replace (menuButton, drawing.createSpotlightSearchButton());
    replace (clearButton, drawing.createSpotlightClearButton());
    if (clearButton != nullptr)
        clearButton->setVisible (clearShown && searchTextInput.getValue().isNotEmpty());
    launcher.toFront (false);
    resized();
}

void AdvancedSpotlightEditor::paint (juce::Graphics& g)
{
    getRepositoryViewDrawing (getLookAndFeel()).drawSpotlightBox (g, getWidth(), getHeight(), textBox.hasKeyboardFocus (true));
}

void AdvancedSpotlightEditor::resized()
{
    if (menuButton == nullptr || clearButton == nullptr)
    {
        lookAndFeelChanged();
        return;
    }
    const int w = getWidth(), h = getHeight();
    menuButton->setBounds (juce::Rectangle<int> (0, 0, h, h).reduced (1));
    launcher.setBounds (menuButton->getBounds());
    clearButton->setBounds (juce::Rectangle<int> (w - h, 0, h, h).reduced (1));
    textBox.setBounds (juce::Rectangle<int> (h, 0, juce::jmax (0, w - 2 * h), h).reduced (2));
}

void AdvancedSpotlightEditor::buttonClicked (juce::Button* button)
{
    if (button == menuButton.get())
    {
        launcher.setLookAndFeel (&getLookAndFeel());
        launcher.triggerInput.trigger();
    }
    else if (button == clearButton.get())
    {
        textBox.setText ({}, true);
    }
    else
    {
        return;
    }
    textBox.grabKeyboardFocus();
    repaint();
}

void AdvancedSpotlightEditor::portsChanged()
{
    searchTextInput.update();
    if (clearButton != nullptr)
        clearButton->setVisible (searchTextInput.getValue().isNotEmpty());
}
}
