#pragma once

// The controllers panel of the keyboard and MIDI settings pages: on the left
// the controller documents of one kind with a toolbar (add, remove, info,
// duplicate, import, export), on the right the event mapping editor of the
// controller mapping. Selecting a document loads it into the mapping; a
// controller change of the mapping selects its row. Message thread.

#include "mapped_ControllerMappingWithSets.h"
#include "mapped_EventMappingEditor.h"

#include <control/control_ControllerList.h>
#include <core/core_Editor.h>
#include <skarn/skarn_Frame.h>
#include <skarn/skarn_LayoutManager.h>

#include <functional>

namespace control
{
class Row : public juce::Component
{
public:
    Row();
    void setController (core::Ref<Controller> c);
    core::Ref<Controller> getController() const { return controller; }
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }
    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::Label& getLabel (int index) { return *labels[index]; }

private:
    bool selected = false;
    core::Ref<Controller> controller;
    juce::Label model, manufacturer, version;
    juce::Label* labels[3] { &model, &manufacturer, &version };
};

/** The rows: the controllers of the list's main part, then the edited
    mapping's own controller when it is one of the list's secondary part (a
    built-in document the list shows only to the mapping that uses it). */
class ControllerListBoxModel : public juce::ListBoxModel, public juce::ChangeBroadcaster
{
public:
    explicit ControllerListBoxModel (ControllerList* list);
    int getNumRows() override;
    /** The controller of a row; null out of range. */
    core::Ref<Controller> getControllerOfRow (int row) const;
    /** The secondary controller shown after the main part (null: none). */
    void setOwnController (core::Ref<Controller> controller) { ownController = std::move (controller); }
    core::Ref<Controller> getOwnController() const { return ownController; }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int) override { sendSynchronousChangeMessage(); }
    void setLookAndFeelToUse (juce::LookAndFeel* lookAndFeel) noexcept { lookAndFeelToUse = lookAndFeel; }

private:
    int mainRows() const;
    ControllerList* list;
    juce::LookAndFeel* lookAndFeelToUse = nullptr;
    core::Ref<Controller> ownController;
};

class ControllerListBox : public juce::ListBox,
                          public juce::ChangeBroadcaster,
                          private juce::ChangeListener,
                          private ControllerListBaseListener
{
public:
    ControllerListBox (ControllerList* list, ControllerListBoxModel* model);
    ~ControllerListBox() override;
    core::Ref<Controller> getSelectedController() const;
    /** Selects the controller's row (none when it is not listed); a
        controller of the list's secondary part gets the row after the main
        part. */
    void selectController (core::Ref<Controller> controller);
    /** Return means nothing in the list: it goes on to the window, whose
        keyboard mapping acts on it. */
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void listChanged (ControllerListBase*) override;
    ControllerList* list;
    ControllerListBoxModel* model;
};

class ControllerToolbar;

class ControllerToolbarButton : public ControllerMappingListener, public juce::TextButton
{
public:
    ControllerToolbarButton (ControllerToolbar& toolbar, const juce::String& label, const juce::String& tooltip);
    ~ControllerToolbarButton() override;
    void controllerChanged (ControllerMapping*, core::Ref<Controller>) override { refresh(); }
    virtual void execute (core::Ref<Controller> controller, ControllerList* list) = 0;
    virtual void updateState (core::Ref<Controller>, bool /*hasController*/, bool /*isCustom*/) {}
    void setControllerMapping (core::Ref<ControllerMappingWithSets> mapping);
    ControllerMappingWithSets* getMapping() const noexcept { return mapping.get(); }
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

protected:
    void clicked() override;
    void refresh();
    ControllerToolbar& toolbar;
    core::Ref<ControllerMappingWithSets> mapping;
};

class ControllerToolbar : public juce::Component
{
public:
    explicit ControllerToolbar (ControllerList* list);
    ~ControllerToolbar() override;
    void setControllerMapping (core::Ref<ControllerMappingWithSets> mapping);
    void resized() override;
    ControllerList* getList() const noexcept { return list; }
    int getNumButtons() const noexcept { return buttons.size(); }
    ControllerToolbarButton* getButton (int index) const { return buttons[index]; }

    /** The model of a duplicate of a controller whose model is source, among
        the models listed: "Pad (3)" and "Pad" give "Pad (n)" for the first
        free n up to 99, else "Pad". */
    static juce::String duplicateName (const juce::String& source, const juce::StringArray& listed);

private:
    ControllerList* list;
    juce::OwnedArray<ControllerToolbarButton> buttons;
};

class ControllersEditor : public juce::Component
{
public:
    explicit ControllersEditor (ControllerList* list);
    void resized() override;
    ControllerListBox& getListBox() noexcept { return listBox; }
    ControllerToolbar& getToolbar() noexcept { return toolbar; }

private:
    ControllerListBoxModel model;
    ControllerListBox listBox;
    ControllerToolbar toolbar;
    skarn::VerticalLayoutManager layout;
};

class ControllerMappingEditor : public core::Editor<ControllerMapping, ControllerMappingListener, juce::Component>,
                                private juce::ChangeListener,
                                public babylon::LocalisationListener
{
public:
    explicit ControllerMappingEditor (ControllerList* list);
    ~ControllerMappingEditor() override;
    bool setModel (core::Ref<ControllerMapping> mapping) override;
    void controllerChanged (ControllerMapping*, core::Ref<Controller> controller) override;
    void resized() override;
    void languageChanged (babylon::Localisation&) override;

    EventMappingEditor& getEventMappingEditor() noexcept { return eventMappingEditor; }
    ControllersEditor& getControllersEditor() noexcept { return controllersEditor; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    EventMappingEditor eventMappingEditor;
    ControllersEditor controllersEditor;
    skarn::HorizontalLayoutManager layout;
    skarn::Frame mappingsFrame, controllerFrame;
    core::Ref<ControllerMappingWithSets> mapping;
};
} // namespace control
