#include "mapped_ControllersEditor.h"

#include <control/control_ControllerFactory.h>
#include <control/control_ControllerInfoWindow.h>
#include <core/core_RegularFile.h>

#include <memory>

namespace control
{
namespace
{
/** Runs the info window over info; the edited copy when it was confirmed. */
std::unique_ptr<ControllerInfo> runInfoWindow (const ControllerInfo* info, juce::LookAndFeel* lookAndFeel)
{
    ControllerInfoWindow window (info);
    window.setLookAndFeel (lookAndFeel);
    const int result = window.runModal();
    window.setLookAndFeel (nullptr);
    return result == 1 ? std::make_unique<ControllerInfo> (window.getInfo()) : nullptr;
}

/** Makes a controller of the mapping's kind, lists it and loads it. */
void addAndSelect (ControllerMappingWithSets& mapping, ControllerList& list, const ControllerInfo* info, const juce::XmlElement* mappings)
{
    auto* factory = ControllerFactory::getInstance();
    if (factory == nullptr)
        return;
    auto controller = factory->createController (mapping.getKind(), info, mappings);
    list.addController (controller, false, true, false);
    mapping.setController (controller);
}

struct ControllerToolbarAddButton : ControllerToolbarButton
{
    explicit ControllerToolbarAddButton (ControllerToolbar& t) : ControllerToolbarButton (t, "+", TRANS ("Add Controller Mappings")) {}
    void updateState (core::Ref<Controller>, bool, bool) override { setEnabled (mapping != nullptr); }
    void execute (core::Ref<Controller>, ControllerList* list) override
    {
        ControllerInfo info;
        info.fillDefaults();
        if (auto edited = runInfoWindow (&info, &getLookAndFeel()))
            addAndSelect (*mapping, *list, edited.get(), nullptr);
    }
};

struct ControllerToolbarRemoveButton : ControllerToolbarButton
{
    explicit ControllerToolbarRemoveButton (ControllerToolbar& t) : ControllerToolbarButton (t, "-", TRANS ("Remove Controller Mappings")) {}
    void updateState (core::Ref<Controller>, bool, bool isCustom) override { setEnabled (isCustom); }
    void execute (core::Ref<Controller> controller, ControllerList* list) override
    {
        if (controller == nullptr || controller->isBuiltin())
            return;
        auto& dialogs = ControllerEditorDialogs::current();
        if (! dialogs.confirm (TRANS ("Remove Controller"), TRANS ("Are you sure you want to delete this Controller?"), {}))
            return;
        auto* factory = ControllerFactory::getInstance();
        // A file that stays would bring the controller back at the next start.
        if (factory == nullptr || ! factory->deleteControllerFile (controller))
        {
            dialogs.tell (TRANS ("Remove Controller"), TRANS ("The controller's file could not be deleted."));
            return;
        }
        const int index = list->indexOf (controller);
        list->removeController (controller);
        const int count = list->getNumControllers (false);
        core::Ref<Controller> next;
        if (index >= 0 && index < count)
            next = list->getController (index);
        else if (count > 0)
            next = list->getController (count - 1);
        mapping->setController (next);
    }
};

struct ControllerToolbarInfoButton : ControllerToolbarButton
{
    explicit ControllerToolbarInfoButton (ControllerToolbar& t) : ControllerToolbarButton (t, "i", TRANS ("Edit Controller Info")) {}
    void updateState (core::Ref<Controller>, bool, bool isCustom) override { setEnabled (isCustom); }
    void execute (core::Ref<Controller> controller, ControllerList* list) override
    {
        if (controller != nullptr && ! controller->isBuiltin())
            list->editInfo (controller, &getLookAndFeel());
    }
};

struct ControllerToolbarDuplicateButton : ControllerToolbarButton
{
    explicit ControllerToolbarDuplicateButton (ControllerToolbar& t) : ControllerToolbarButton (t, "x2", TRANS ("Duplicate Controller Mappings")) {}
    void updateState (core::Ref<Controller>, bool hasController, bool) override { setEnabled (hasController); }
    void execute (core::Ref<Controller> controller, ControllerList* list) override
    {
        if (controller == nullptr)
            return;
        ControllerInfo info (controller->getDocument()->getControllerInfo());
        juce::StringArray models;
        for (int i = 0; i < list->getNumControllers (false); ++i)
            models.add (list->getController (i)->getProperty (ControllerInfo::model));
        info.setProperty (ControllerInfo::model, ControllerToolbar::duplicateName (info.getProperty (ControllerInfo::model), models));
        if (auto edited = runInfoWindow (&info, &getLookAndFeel()))
            addAndSelect (*mapping, *list, edited.get(), controller->getDocument()->getMappings());
    }
};

struct ControllerToolbarImportButton : ControllerToolbarButton
{
    explicit ControllerToolbarImportButton (ControllerToolbar& t) : ControllerToolbarButton (t, "->[]", TRANS ("Import Controller Mappings")) {}
    void updateState (core::Ref<Controller>, bool, bool) override { setEnabled (mapping != nullptr); }
    void execute (core::Ref<Controller>, ControllerList* list) override
    {
        auto& dialogs = ControllerEditorDialogs::current();
        const auto file = dialogs.chooseImportFile();
        if (file == juce::File())
            return;
        XmlControllerDocument document (ControllerDocument::unknownKind);
        if (const auto result = document.loadDocument (file); result.failed())
        {
            dialogs.tell (TRANS ("Import Mapping"), TRANS ("The file is no controller mapping document:") + "\n" + file.getFullPathName());
            return;
        }
        // A document of another kind would be taken for this kind's.
        if (document.getKind() != mapping->getKind())
        {
            dialogs.tell (TRANS ("Import Mapping"), TRANS ("The file holds the mappings of another kind of controller:") + "\n"
                                                        + file.getFullPathName());
            return;
        }
        auto* factory = ControllerFactory::getInstance();
        if (factory == nullptr)
            return;
        list->addController (factory->createController (mapping->getKind(), document.getControllerInfo(), document.getMappings()), false, true, false);
    }
};

struct ControllerToolbarExportButton : ControllerToolbarButton
{
    explicit ControllerToolbarExportButton (ControllerToolbar& t) : ControllerToolbarButton (t, "[]->", TRANS ("Export Controller Mappings")) {}
    void updateState (core::Ref<Controller>, bool hasController, bool) override { setEnabled (hasController); }
    void execute (core::Ref<Controller> controller, ControllerList* list) override
    {
        auto* factory = ControllerFactory::getInstance();
        if (controller == nullptr || factory == nullptr)
            return;
        const auto file = ControllerEditorDialogs::current().chooseExportFile();
        if (file == juce::File())
            return;
        // A copy goes out under a fresh id; the document stays bound to its
        // own file with its own id.
        auto* document = dynamic_cast<XmlControllerDocument*> (controller->getDocument());
        if (document == nullptr)
            return;
        const int id = document->getId();
        document->setId (list->makeIdUnique (factory->newControllerId (document->getKind())));
        // An existing file stays as it was until the new one is whole.
        const auto result = document->saveDocument (file);
        document->setId (id);
        if (result.failed())
        {
            auto message = TRANS ("The mapping could not be written:") + "\n" + file.getFullPathName();
            if (const auto cause = core::describeWriteError (document->getLastSaveError()); cause.isNotEmpty())
                message << "\n" << cause << ".";
            ControllerEditorDialogs::current().tell (TRANS ("Export Mapping"), message);
        }
    }
};
} // namespace

//==============================================================================
Row::Row()
{
    model.setName ("ControllerModel");
    manufacturer.setName ("ControllerManufacturer");
    version.setName ("ControllerVersion");
    manufacturer.setColour (juce::Label::textColourId, juce::Colour (0xFF555555));
    version.setColour (juce::Label::textColourId, juce::Colour (0xFF555555));
    for (auto* label : labels)
    {
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }
    setInterceptsMouseClicks (false, false);
}

void Row::setController (core::Ref<Controller> c)
{
    controller = c;
    for (int i = 0; i < 3; ++i)
        labels[i]->setText (controller != nullptr ? controller->getProperty (i) : juce::String(), juce::dontSendNotification);
    repaint();
}

void Row::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

void Row::paint (juce::Graphics& g)
{
    const int h = getHeight();
    if (selected)
        g.fillAll (juce::Colour (240, 135, 48));
    if (controller == nullptr)
        return;
    controller->drawIcon (g, { 0, 0, h, h });
    const int a = (11 * h) / 24;
    controller->drawOverlay (g, { getWidth() - a - 4, h - (3 * a) / 2 + 1, a, a });
}

void Row::resized()
{
    const int h = getHeight();
    const int b = juce::roundToInt ((h - 24) / 3.0);
    const int w = getWidth() - h - 12;
    model.setBounds (h + 8, 8, w, b);
    manufacturer.setBounds (h + 8, b + 12, w, b);
    version.setBounds (h + 8, 2 * b + 16, w, b);
}

//==============================================================================
ControllerListBoxModel::ControllerListBoxModel (ControllerList* l) : list (l) {}

int ControllerListBoxModel::mainRows() const { return list != nullptr ? list->getNumControllers (false) : 0; }

int ControllerListBoxModel::getNumRows()
{
    // The own controller counts only while the list still holds it (beyond its main part).
    return mainRows() + (ownController != nullptr && list != nullptr && list->indexOf (ownController) >= mainRows() ? 1 : 0);
}

core::Ref<Controller> ControllerListBoxModel::getControllerOfRow (int row) const
{
    const int main = mainRows();
    if (row >= 0 && row < main)
        return list->getController (row);
    if (row == main && ownController != nullptr && list != nullptr && list->indexOf (ownController) >= main)
        return ownController;
    return {};
}

juce::Component* ControllerListBoxModel::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    if (row < 0 || row >= getNumRows())
        return existing;
    auto* component = dynamic_cast<Row*> (existing);
    if (component == nullptr)
    {
        delete existing;
        component = new Row();
    }
    component->setController (getControllerOfRow (row));
    component->setSelected (selected);
    return component;
}

void ControllerListBoxModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (row < 0 || row >= getNumRows())
        return;
    if (auto controller = getControllerOfRow (row); controller != nullptr && ! controller->isBuiltin())
        list->editInfo (controller, lookAndFeelToUse);
}

//==============================================================================
ControllerListBox::ControllerListBox (ControllerList* l, ControllerListBoxModel* m) : juce::ListBox ("Controllers", m), list (l), model (m)
{
    setRowHeight (68);
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00FFFFFF));
    model->addChangeListener (this);
    if (list != nullptr)
        list->addListener (this);
}

ControllerListBox::~ControllerListBox()
{
    if (list != nullptr)
        list->removeListener (this);
    model->removeChangeListener (this);
}

core::Ref<Controller> ControllerListBox::getSelectedController() const
{
    return model->getControllerOfRow (getSelectedRow());
}

void ControllerListBox::selectController (core::Ref<Controller> controller)
{
    int row = controller != nullptr && list != nullptr ? list->indexOf (controller) : -1;
    if (list != nullptr && row >= list->getNumControllers (false))
    {
        // A built-in document of the secondary part: shown as the row after the
        // main part, so that the box shows the mapping's own controller (its
        // model, maker and version), not only the others'.
        if (model->getOwnController() != controller)
        {
            model->setOwnController (controller);
            updateContent();
        }
        row = list->getNumControllers (false);
    }
    if (row >= 0 && row < model->getNumRows())
    {
        selectRow (row);
        scrollToEnsureRowIsOnscreen (row);
    }
    else
        deselectAllRows();
}

bool ControllerListBox::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::returnKey))
        return false;
    return juce::ListBox::keyPressed (key);
}

void ControllerListBox::changeListenerCallback (juce::ChangeBroadcaster*)
{
    model->setLookAndFeelToUse (&getLookAndFeel());
    sendSynchronousChangeMessage();
}

void ControllerListBox::listChanged (ControllerListBase*)
{
    updateContent();
    repaint();
}

//==============================================================================
ControllerToolbarButton::ControllerToolbarButton (ControllerToolbar& t, const juce::String& label, const juce::String& tooltip)
    : juce::TextButton (label, tooltip), toolbar (t)
{
    setEnabled (false);
}

ControllerToolbarButton::~ControllerToolbarButton()
{
    if (mapping != nullptr)
        mapping->removeListener (this);
}

void ControllerToolbarButton::setControllerMapping (core::Ref<ControllerMappingWithSets> newMapping)
{
    if (mapping != nullptr)
        mapping->removeListener (this);
    mapping = newMapping;
    if (mapping != nullptr)
        mapping->addListener (this);
    refresh();
}

void ControllerToolbarButton::refresh()
{
    const auto controller = mapping != nullptr ? mapping->getController() : nullptr;
    const bool has = controller != nullptr;
    updateState (controller, has, has && ! controller->isBuiltin());
}

void ControllerToolbarButton::clicked()
{
    if (mapping == nullptr || toolbar.getList() == nullptr)
        return;
    // The command may change the mapping's controller, which refreshes this
    // button: it keeps its own reference meanwhile.
    const core::Ref<ControllerMappingWithSets> keep (mapping);
    execute (mapping->getController(), toolbar.getList());
}

void ControllerToolbarButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (getToggleState() ? buttonOnColourId : buttonColourId), highlighted, down);
    g.setFont (lf.getTextButtonFont (*this, getHeight()).boldened());
    g.setColour (findColour (getToggleState() ? textColourOnId : textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (getButtonText(), getLocalBounds().reduced (2, 0), juce::Justification::centred, 1);
}

//==============================================================================
ControllerToolbar::ControllerToolbar (ControllerList* l) : list (l)
{
    buttons.add (new ControllerToolbarAddButton (*this));
    buttons.add (new ControllerToolbarRemoveButton (*this));
    buttons.add (new ControllerToolbarInfoButton (*this));
    buttons.add (new ControllerToolbarDuplicateButton (*this));
    buttons.add (new ControllerToolbarImportButton (*this));
    buttons.add (new ControllerToolbarExportButton (*this));
    for (auto* button : buttons)
        addAndMakeVisible (button);
}

ControllerToolbar::~ControllerToolbar()
{
    for (auto* button : buttons)
        button->setControllerMapping (nullptr);
}

void ControllerToolbar::setControllerMapping (core::Ref<ControllerMappingWithSets> mapping)
{
    for (auto* button : buttons)
        button->setControllerMapping (mapping);
}

void ControllerToolbar::resized()
{
    const int n = buttons.size(), w = getWidth();
    if (n == 0)
        return;
    int x = (w % n) / 2;
    for (auto* button : buttons)
    {
        button->setBounds (x, 0, w / n, getHeight());
        x += w / n;
    }
}

juce::String ControllerToolbar::duplicateName (const juce::String& source, const juce::StringArray& listed)
{
    auto base = source;
    if (base.containsChar ('('))
    {
        const auto tail = base.fromLastOccurrenceOf ("(", true, false);
        if (tail != base && tail.isNotEmpty() && tail.endsWithChar (')'))
        {
            const auto number = tail.substring (1, tail.length() - 1);
            if (number.isNotEmpty() && juce::String (number.getIntValue()) == number)
                base = base.upToLastOccurrenceOf ("(", false, false);
        }
    }
    base = base.trimEnd();
    if (! listed.contains (base))
        return base;
    for (int i = 1; i <= 99; ++i)
        if (const auto candidate = base + " (" + juce::String (i) + ")"; ! listed.contains (candidate))
            return candidate;
    return base;
}

//==============================================================================
ControllersEditor::ControllersEditor (ControllerList* list) : model (list), listBox (list, &model), toolbar (list)
{
    addAndMakeVisible (listBox);
    addAndMakeVisible (toolbar);
    layout.setBorders (4, 4);
    layout.setSpacing (4, 4);
    layout.addComponent (&listBox);
    layout.addComponent (&toolbar, 24);
}

void ControllersEditor::resized() { layout.layOut (getLocalBounds()); }

//==============================================================================
ControllerMappingEditor::ControllerMappingEditor (ControllerList* list)
    : controllersEditor (list),
      mappingsFrame (&eventMappingEditor, TRANS ("Mappings")),
      controllerFrame (&controllersEditor, TRANS ("Controller"))
{
    addAndMakeVisible (controllerFrame);
    addAndMakeVisible (mappingsFrame);
    layout.addComponent (&controllerFrame, 280);
    layout.addComponent (&mappingsFrame);
    controllersEditor.getListBox().addChangeListener (this);
}

ControllerMappingEditor::~ControllerMappingEditor()
{
    controllersEditor.getListBox().removeChangeListener (this);
    if (mapping != nullptr)
        mapping->removeListener (this);
    controllersEditor.getToolbar().setControllerMapping (nullptr);
    eventMappingEditor.setControllerMapping (nullptr);
}

bool ControllerMappingEditor::setModel (core::Ref<ControllerMapping> newModel)
{
    if (mapping != nullptr)
        mapping->removeListener (this);
    mapping = dynamic_cast<ControllerMappingWithSets*> (newModel.get());
    if (mapping != nullptr)
    {
        if (auto controller = mapping->getController(); controller != nullptr)
            controllersEditor.getListBox().selectController (controller);
        mapping->addListener (this);
    }
    eventMappingEditor.setControllerMapping (mapping);
    controllersEditor.getToolbar().setControllerMapping (mapping);
    return true;
}

void ControllerMappingEditor::controllerChanged (ControllerMapping*, core::Ref<Controller> controller)
{
    controllersEditor.getListBox().selectController (controller);
    eventMappingEditor.setControllerMapping (mapping);
}

void ControllerMappingEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (mapping == nullptr)
        return;
    if (auto selected = controllersEditor.getListBox().getSelectedController(); selected != nullptr)
        mapping->setController (selected);
}

void ControllerMappingEditor::resized() { layout.layOut (getLocalBounds()); }

void ControllerMappingEditor::languageChanged (babylon::Localisation&)
{
    mappingsFrame.setTitle (TRANS ("Mappings"));
    controllerFrame.setTitle (TRANS ("Controller"));
}
} // namespace control
