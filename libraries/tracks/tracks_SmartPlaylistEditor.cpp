#include <tracks/tracks_SmartPlaylistEditor.h>

#include <skarn/skarn_ComboBoxHelpers.h>

#include <algorithm>
#include <limits>

namespace tracks
{
bool showsFirstValue (int code) noexcept
{
    switch (code)
    {
        case 7: case 8: case 17: case 18: case 25: case 26: case 27: case 28: return false;
        default: return true;
    }
}

bool showsSecondValue (int code) noexcept { return code == 5 || code == 6 || code == 15 || code == 16; }

int32_t parseLimitCount (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = p.getAndAdvance() == '-';
    int64_t n = 0;
    constexpr int64_t most = std::numeric_limits<int32_t>::max();
    while (juce::CharacterFunctions::isDigit (*p))
    {
        n = std::min (most, n * 10 + (int64_t) (p.getAndAdvance() - '0'));
    }
    return negative ? 0 : (int32_t) n;
}

namespace
{
/** A row's toggle, label and fields laid out inside (2, 2, w - 4, h - 4). */
void layOutRow (skarn::LayoutManager& layout, juce::Component& row)
{
    layout.layOut ({ 2, 2, row.getWidth() - 4, row.getHeight() - 4 });
}

void startRowLayout (skarn::LayoutManager& layout)
{
    layout.setBorders (10, 0);
    layout.setSpacing (10, 0);
    layout.addSpacer (0, 14);
}

/** Listens to the new model instead of the old one; false when it is the same. */
bool swapModel (core::Ref<SmartPlaylistModel>& held, SmartPlaylistModel* newModel, SmartPlaylistModelListener* listener)
{
    if (held.get() == newModel)
        return false;
    if (held != nullptr)
        held->removeListener (listener);
    held = newModel;
    if (held != nullptr)
        held->addListener (listener);
    return true;
}
} // namespace

//==============================================================================
void SmartPlaylistLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool)
{
    if (! over)
        return;
    const int w = button.getWidth(), h = button.getHeight();
    g.setColour (skarn::SkarnBaseLookAndFeel::findHeaderColour (button, skarn::SkarnBaseLookAndFeel::headerHighlightColourId));
    g.fillRect (0, 0, w - 1, h - 1);
    g.setColour (skarn::SkarnBaseLookAndFeel::findHeaderColour (button, skarn::SkarnBaseLookAndFeel::headerTopLineColourId));
    g.drawVerticalLine (w - 1, 0.0f, (float) (h - 1));
}

void SmartPlaylistLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (skarn::SkarnBaseLookAndFeel::findHeaderColour (button, skarn::SkarnBaseLookAndFeel::headerTextColourId));
    g.setFont (juce::Font ((float) button.getHeight() * 0.5f, juce::Font::bold));
    g.drawFittedText (button.getButtonText(), 4, 0, button.getWidth() - 8, button.getHeight(), juce::Justification::centredLeft, 1);
}

//==============================================================================
SmartPlaylistAutoRefreshComponent::SmartPlaylistAutoRefreshComponent()
{
    addAndMakeVisible (toggle);
    addAndMakeVisible (label);
    toggle.addListener (this);
    startRowLayout (layout);
    layout.addComponent (&toggle, 18);
    layout.addComponent (&label);
}

SmartPlaylistAutoRefreshComponent::~SmartPlaylistAutoRefreshComponent() { setModel (nullptr); }

void SmartPlaylistAutoRefreshComponent::setModel (SmartPlaylistModel* m)
{
    if (swapModel (model, m, this))
        rulesChanged (m);
}

void SmartPlaylistAutoRefreshComponent::rulesChanged (SmartPlaylistModel*)
{
    if (model != nullptr)
        toggle.setToggleState (model->isAutoRefresh(), juce::dontSendNotification);
}

void SmartPlaylistAutoRefreshComponent::buttonClicked (juce::Button*)
{
    if (model != nullptr)
        model->setAutoRefresh (toggle.getToggleState());
}

void SmartPlaylistAutoRefreshComponent::resized() { layOutRow (layout, *this); }

//==============================================================================
namespace
{
const char* const unitKeys[] = { "LimitedByTracks", "LimitedByMB", "LimitedByGB", "LimitedByMinutes", "LimitedByHours" };
const char* const unitTexts[] = { "Tracks", "MB", "GB", "Minutes", "Hours" };
} // namespace

SmartPlaylistLimitCriterionComponent::SmartPlaylistLimitCriterionComponent()
{
    for (auto* c : { (juce::Component*) &toggle, (juce::Component*) &label, (juce::Component*) &count, (juce::Component*) &unit })
        addAndMakeVisible (c);
    count.setInputRestrictions (20);
    toggle.addListener (this);
    count.addListener (this);
    unit.addListener (this);
    for (int i = 0; i < 5; ++i)
        unit.addItem (unitKeys[i], i + 1);
    translateUnits();
    startRowLayout (layout);
    layout.addComponent (&toggle, 18);
    layout.addComponent (&label, 100);
    layout.addComponent (&count, 50);
    layout.addComponent (&unit, 100);
}

SmartPlaylistLimitCriterionComponent::~SmartPlaylistLimitCriterionComponent()
{
    count.removeListener (this);
    setModel (nullptr);
}

void SmartPlaylistLimitCriterionComponent::translateUnits()
{
    const juce::ScopedValueSetter<bool> quiet (reading, true);
    juce::StringArray texts;
    for (auto* t : unitTexts)
        texts.add (TRANS (t));
    skarn::refillComboBox (unit, texts);
}

void SmartPlaylistLimitCriterionComponent::setModel (SmartPlaylistModel* m)
{
    if (swapModel (model, m, this))
        readModel();
}

void SmartPlaylistLimitCriterionComponent::readModel()
{
    if (model == nullptr)
        return;
    const juce::ScopedValueSetter<bool> quiet (reading, true);
    toggle.setToggleState (model->isLimited(), juce::dontSendNotification);
    count.setText (juce::String (model->getLimitValue()), juce::dontSendNotification);
    unit.setSelectedId (model->getLimitUnit(), juce::dontSendNotification);
    count.setEnabled (model->isLimited());
    unit.setEnabled (model->isLimited());
}

void SmartPlaylistLimitCriterionComponent::writeModel()
{
    if (model == nullptr || reading)
        return;
    const auto typed = parseLimitCount (count.getText());
    model->setLimit (toggle.getToggleState(), typed, unit.getSelectedId());
    // A clamped count shows as stored, whether or not the rules changed.
    if (count.getText() != juce::String (typed))
        readModel();
}

void SmartPlaylistLimitCriterionComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    writeModel();
    count.setHighlightedRegion ({});
    count.moveKeyboardFocusToSibling (true);
}

void SmartPlaylistLimitCriterionComponent::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    count.setHighlightedRegion ({});
    readModel();
    count.moveKeyboardFocusToSibling (true);
}

void SmartPlaylistLimitCriterionComponent::textEditorFocusLost (juce::TextEditor&)
{
    count.setHighlightedRegion ({});
    writeModel();
}

void SmartPlaylistLimitCriterionComponent::resized() { layOutRow (layout, *this); }

//==============================================================================
SmartPlaylistSortCriterionComponent::SmartPlaylistSortCriterionComponent()
{
    for (auto* c : { (juce::Component*) &toggle, (juce::Component*) &label, (juce::Component*) &choice })
        addAndMakeVisible (c);
    toggle.addListener (this);
    choice.addListener (this);
    startRowLayout (layout);
    layout.addComponent (&toggle, 18);
    layout.addComponent (&label, 100);
    layout.addComponent (&choice, 150);
}

SmartPlaylistSortCriterionComponent::~SmartPlaylistSortCriterionComponent() { setModel (nullptr); }

void SmartPlaylistSortCriterionComponent::setModel (SmartPlaylistModel* m)
{
    if (! swapModel (model, m, this))
        return;
    fill();
    readModel();
}

void SmartPlaylistSortCriterionComponent::fill()
{
    const juce::ScopedValueSetter<bool> quiet (reading, true);
    choice.clear (juce::dontSendNotification);
    if (model == nullptr)
        return;
    auto& info = model->getSortInfo();
    for (int i = 1; i <= info.size(); ++i)
        if (auto item = info.getItem (i))
            choice.addItem (TRANS (item->label), i);
}

void SmartPlaylistSortCriterionComponent::readModel()
{
    if (model == nullptr)
        return;
    const juce::ScopedValueSetter<bool> quiet (reading, true);
    toggle.setToggleState (model->isSorted(), juce::dontSendNotification);
    choice.setSelectedId (model->getSortIndex(), juce::dontSendNotification);
    choice.setEnabled (model->isSorted());
}

void SmartPlaylistSortCriterionComponent::writeModel()
{
    if (model != nullptr && ! reading)
        model->setSort (toggle.getToggleState(), choice.getSelectedId());
}

void SmartPlaylistSortCriterionComponent::languageChanged (babylon::Localisation&)
{
    fill();
    readModel();
}

void SmartPlaylistSortCriterionComponent::resized() { layOutRow (layout, *this); }

//==============================================================================
SmartPlaylistCriterionComponent::SmartPlaylistCriterionComponent()
{
    for (auto* c : { (juce::Component*) &property, (juce::Component*) &op, (juce::Component*) &editor1, (juce::Component*) &to,
                     (juce::Component*) &editor2 })
        addAndMakeVisible (c);
    to.setJustificationType (juce::Justification::centred);
    property.addListener (this);
    op.addListener (this);
}

SmartPlaylistCriterionComponent::~SmartPlaylistCriterionComponent()
{
    setCriterion (nullptr);
    if (value1 != nullptr)
        value1->removeListener (this);
    if (value2 != nullptr)
        value2->removeListener (this);
}

void SmartPlaylistCriterionComponent::makeLayout()
{
    if (madeWith != &getLookAndFeel())
    {
        madeWith = &getLookAndFeel();
        if (layout != nullptr && removeButton != nullptr)
            layout->removeComponent (removeButton.get());
        removeButton.reset();
        if (auto* lf = dynamic_cast<RepositoryLookAndFeel*> (madeWith))
            removeButton = lf->createRemoveCriterionButton();
        if (removeButton == nullptr)
            removeButton = std::make_unique<juce::TextButton> ("-");
        removeButton->setName ("removeCriterion");
        addAndMakeVisible (*removeButton);
        removeButton->addListener (this);
        if (layout != nullptr)
            layout->insertComponent (removeButton.get(), 0, 18);
    }
    if (layout != nullptr)
        return;
    layout = std::make_unique<skarn::HorizontalLayoutManager>();
    layout->setBorders (10, 0);
    layout->setSpacing (10, 0);
    layout->addComponent (removeButton.get(), 18);
    layout->addComponent (&property, 160);
    layout->addComponent (&op, 140);
    auto* values = new skarn::HorizontalLayoutManager();
    values->setSpacing (10, 0);
    values->addComponent (&editor1);
    values->addComponent (&to, 50);
    values->addComponent (&editor2);
    layout->addLayout (values);
}

void SmartPlaylistCriterionComponent::resized()
{
    makeLayout();
    layout->layOut ({ 2, 2, getWidth() - 4, getHeight() - 4 });
}

void SmartPlaylistCriterionComponent::lookAndFeelChanged()
{
    makeLayout();
    resized();
    if (criterion != nullptr)
        updateEditors();
}

void SmartPlaylistCriterionComponent::parentHierarchyChanged()
{
    if (madeWith != &getLookAndFeel())
        lookAndFeelChanged();
}

void SmartPlaylistCriterionComponent::setCriterion (SmartPlaylistCriterion* c)
{
    if (c == criterion)
        return;
    if (criterion != nullptr)
        criterion->removeListener (this);
    criterion = c;
    fillProperties();
    if (criterion != nullptr)
        criterion->addListener (this);
}

void SmartPlaylistCriterionComponent::fillProperties()
{
    {
        const juce::ScopedValueSetter<bool> quiet (filling, true);
        property.clear (juce::dontSendNotification);
        if (criterion == nullptr)
        {
            op.clear (juce::dontSendNotification);
            return;
        }
        const auto& view = criterion->getModel().getCriteriaColumns (true);
        struct Entry { juce::String label; lube::Id id; };
        std::vector<Entry> entries;
        for (int i = 0; i < view.getNumColumns(); ++i)
            entries.push_back ({ view.getColumnLabel (i), view.getColumnId (i) });
        std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.label.compare (b.label) < 0; });
        for (const auto& e : entries)
            property.addItem (e.label, (int) e.id.get());
        if (criterion->getColumn().get() != 0)
            property.setSelectedId ((int) criterion->getColumn().get(), juce::dontSendNotification);
    }
    fillOperators();
}

void SmartPlaylistCriterionComponent::fillOperators()
{
    {
        const juce::ScopedValueSetter<bool> quiet (filling, true);
        op.clear (juce::dontSendNotification);
        if (criterion == nullptr || criterion->getColumn().get() == 0)
            return;
        const auto family = smartOperator::familyOf (criterion->getModel().getPrototype (criterion->getColumn()));
        for (int code = 1; code <= smartOperator::objectLast; ++code)
            if (family != smartOperator::none && smartOperator::familyOfOperator (code) == family)
                op.addItem (smartOperator::getLabel (code), code);
        op.setSelectedId (criterion->getOperator(), juce::dontSendNotification);
    }
    updateEditors();
}

void SmartPlaylistCriterionComponent::holdCopy (lube::ValueRef& held, const lube::Value& value, lube::AnyValueEditor& editor)
{
    if (held != nullptr && &held->getType() == &value.getType() && *held == value)
        return;
    if (held != nullptr)
        held->removeListener (this);
    held = new lube::Value (value);
    held->addListener (this);
    lube::Style style;
    style.setLookAndFeel (&getLookAndFeel());
    editor.setStyle (style);
    editor.setValue (held);
}

void SmartPlaylistCriterionComponent::updateEditors()
{
    if (criterion == nullptr || criterion->getOperator() == 0)
        return;
    holdCopy (value1, criterion->getValue1(), editor1);
    holdCopy (value2, criterion->getValue2(), editor2);
    const int code = criterion->getOperator();
    editor1.setVisible (showsFirstValue (code));
    editor2.setVisible (showsSecondValue (code));
    to.setVisible (showsSecondValue (code));
    repaint();
}

void SmartPlaylistCriterionComponent::operatorChanged (SmartPlaylistCriterion*)
{
    op.setSelectedId (criterion->getOperator(), juce::dontSendNotification);
    updateEditors();
}

void SmartPlaylistCriterionComponent::criterionDeleted (SmartPlaylistCriterion* c)
{
    if (c != criterion)
        return;
    criterion->removeListener (this);
    criterion = nullptr;
    fillProperties();
}

void SmartPlaylistCriterionComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (filling || criterion == nullptr)
        return;
    if (box == &property)
        criterion->setColumn (lube::Id ((uint64_t) property.getSelectedId()));
    else if (box == &op)
        criterion->setOperator (op.getSelectedId());
}

void SmartPlaylistCriterionComponent::buttonClicked (juce::Button*)
{
    if (auto* c = criterion)
        c->remove();
}

void SmartPlaylistCriterionComponent::valueChanged (lube::Value* value)
{
    if (criterion == nullptr)
        return;
    if (value == value1.get())
        criterion->setValue (*value1);
    else if (value1 != nullptr && value2 != nullptr)
        criterion->setValues (*value1, *value2);
}

//==============================================================================
int SmartPlaylistListBoxModel::getNumRows() { return model != nullptr ? model->getNumCriteria() + 3 : 0; }

void SmartPlaylistListBoxModel::paintListBoxItem (int, juce::Graphics& g, int width, int height, bool)
{
    auto& lf = panel.getLookAndFeel();
    g.setColour (lf.isColourSpecified (SmartPlaylistColourIds::background) ? lf.findColour (SmartPlaylistColourIds::background)
                                                                            : juce::Colour (0xff2a2c2e));
    g.fillRect (0, 1, width, height - 2);
}

namespace
{
template <class Row>
Row* reuse (juce::Component* existing)
{
    if (auto* row = dynamic_cast<Row*> (existing))
        return row;
    delete existing;
    return new Row();
}
} // namespace

juce::Component* SmartPlaylistListBoxModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (model == nullptr || row < 0)
    {
        delete existing;
        return nullptr;
    }
    if (row == 0)
    {
        auto* c = reuse<SmartPlaylistAutoRefreshComponent> (existing);
        c->setModel (model);
        return c;
    }
    if (row == 1)
    {
        auto* c = reuse<SmartPlaylistLimitCriterionComponent> (existing);
        c->setModel (model);
        return c;
    }
    if (row == 2)
    {
        auto* c = reuse<SmartPlaylistSortCriterionComponent> (existing);
        c->setModel (model);
        return c;
    }
    if (row - 3 >= model->getNumCriteria())
    {
        delete existing;
        return nullptr;
    }
    auto* c = reuse<SmartPlaylistCriterionComponent> (existing);
    c->setCriterion (model->getCriterion (row - 3));
    return c;
}

//==============================================================================
namespace
{
SmartPlaylistComponent::ClearQuestion& clearQuestion()
{
    static SmartPlaylistComponent::ClearQuestion question;
    return question;
}
} // namespace

void SmartPlaylistComponent::setClearQuestion (ClearQuestion question) { clearQuestion() = std::move (question); }

SmartPlaylistComponent::SmartPlaylistComponent() : pipes::ComponentPortHolder (static_cast<juce::Component&> (*this))
{
    addPort (&modelInput);
    list.setModel (&listModel);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);
    match.setLookAndFeel (&matchLookAndFeel);
    match.addListener (this);
    addAndMakeVisible (match);
    updateMatchText();

    header = new skarn::HorizontalLayoutManager();
    header->setBorders (4, 0);
    header->setSpacing (4, 0);
    header->addSpacer (0);
    layout.addLayout (header, headerHeight);
    layout.addComponent (&list);
}

SmartPlaylistComponent::~SmartPlaylistComponent()
{
    removePort (&modelInput);
    setModel (nullptr);
    list.setModel (nullptr);
    match.setLookAndFeel (nullptr);
}

void SmartPlaylistComponent::parentHierarchyChanged()
{
    if (madeWith != &getLookAndFeel())
        lookAndFeelChanged();
}

void SmartPlaylistComponent::lookAndFeelChanged()
{
    madeWith = &getLookAndFeel();
    const bool enabled = model != nullptr;
    for (auto* b : { &addButton, &clearButton, &validateButton })
        if (*b != nullptr)
        {
            header->removeComponent (b->get());
            b->reset();
        }
    auto* lf = dynamic_cast<RepositoryLookAndFeel*> (&getLookAndFeel());
    addButton = lf != nullptr ? lf->createAddCriterionButton() : nullptr;
    clearButton = lf != nullptr ? lf->createClearCriteriaButton() : nullptr;
    validateButton = lf != nullptr ? lf->createValidateButton() : nullptr;
    // Without the browser's look-and-feel the buttons are plain text buttons.
    const struct { std::unique_ptr<juce::Button>& button; const char* name; const char* text; int width; } made[] = {
        { addButton, "addCriterion", "+", 25 }, { clearButton, "clearCriteria", "x", 25 }, { validateButton, "validate", "OK", 44 }
    };
    for (const auto& m : made)
    {
        if (m.button == nullptr)
        {
            m.button = std::make_unique<juce::TextButton> (m.text);
            m.button->setName (m.name);
        }
        m.button->setEnabled (enabled);
        m.button->addListener (this);
        addAndMakeVisible (*m.button);
        header->addComponent (m.button.get(), m.width);
    }
    for (auto id : { skarn::SkarnBaseLookAndFeel::headerHighlightColourId, skarn::SkarnBaseLookAndFeel::headerTextColourId,
                     skarn::SkarnBaseLookAndFeel::headerTopLineColourId })
        if (getLookAndFeel().isColourSpecified (id))
            match.setColour (id, getLookAndFeel().findColour (id));
        else
            match.removeColour (id); // the match button's own look-and-feel has them
    resized();
}

void SmartPlaylistComponent::portsChanged()
{
    if (hasChanged (&modelInput))
        setModel (modelInput.getPointer());
}

void SmartPlaylistComponent::setModel (SmartPlaylistModel* newModel)
{
    if (model != nullptr)
        model->removeListener (this);
    model = newModel;
    listModel.setModel (newModel);
    updateMatchText();
    for (auto* b : { addButton.get(), clearButton.get(), validateButton.get() })
        if (b != nullptr)
            b->setEnabled (newModel != nullptr);
    if (model != nullptr)
        model->addListener (this);
    list.updateContent();
    list.repaint();
}

void SmartPlaylistComponent::updateMatchText()
{
    if (model != nullptr)
        match.setButtonText (model->isMatchAny() ? TRANS ("Match ANY of the following search criteria")
                                                 : TRANS ("Match ALL of the following search criteria"));
    resized();
}

void SmartPlaylistComponent::rulesChanged (SmartPlaylistModel*)
{
    list.updateContent();
    list.repaint();
    updateMatchText();
}

void SmartPlaylistComponent::resized()
{
    layout.layOut (getLocalBounds());
    const int addX = addButton != nullptr ? addButton->getX() : getWidth();
    const int fit = juce::Font ((float) headerHeight * 0.5f, juce::Font::bold).getStringWidth (match.getButtonText()) + 8;
    match.setBounds (0, 0, juce::jmin (fit, addX), headerHeight);
}

void SmartPlaylistComponent::paint (juce::Graphics& g)
{
    const auto area = layout.getLayoutBounds (header);
    if (auto* lf = dynamic_cast<skarn::SkarnBaseLookAndFeel*> (&getLookAndFeel()))
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);
        lf->drawHeaderBackground (g, area.getWidth(), area.getHeight(), false);
    }
}

void SmartPlaylistComponent::buttonClicked (juce::Button* button)
{
    if (model == nullptr)
        return;
    if (button == &match)
        model->toggleMatchAny();
    else if (button == addButton.get())
        model->addCriterion();
    else if (button == validateButton.get())
        model->setEditing (false);
    else if (button == clearButton.get())
    {
        core::Ref<SmartPlaylistModel> asked (model);
        auto answer = [asked] (bool ok)
        {
            if (ok)
                asked->clearCriteria();
        };
        if (clearQuestion())
            clearQuestion() (answer);
        else
            juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, TRANS ("Clear criteria"),
                                                TRANS ("Are you sure you want to clear all the criteria?"), {}, {}, nullptr,
                                                juce::ModalCallbackFunction::create ([answer] (int result) { answer (result != 0); }));
    }
}
}
