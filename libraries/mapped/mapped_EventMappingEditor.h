#pragma once

// The panel in which the user sees every control a controller can drive and
// edits the mappings of one controller mapping: a tree with a node for the
// application commands, one per control category and instance and one for
// the modifiers, a row per control (or per group of controls) with a button
// per mapping and buttons to add, pick and remove mappings, and a search
// field below. Adding and changing run the mapping's live mapping; the tree
// is rebuilt from the set on every change of it. Message thread.

#include "mapped_ControllerMappingWithSets.h"

#include <babylon/babylon_LocalisationListener.h>

#include <functional>
#include <memory>
#include <vector>

namespace control
{
/** The questions, menus and file choosers of the controller editors,
    replaceable by tests. */
struct ControllerEditorDialogs
{
    /** OK (true) or Cancel on a question; okText empty: the framework's "OK". */
    std::function<bool (const juce::String& title, const juce::String& message, const juce::String& okText)> confirm;
    /** The chosen item id of a menu shown at the component, 0 for none. */
    std::function<int (const juce::PopupMenu& menu, juce::Component* at)> showMenu;
    /** A file to import; none when cancelled. */
    std::function<juce::File()> chooseImportFile;
    /** A file to export to (overwriting asked about already); none when cancelled. */
    std::function<juce::File()> chooseExportFile;
    /** A failure the user is told of. */
    std::function<void (const juce::String& title, const juce::String& message)> tell;

    /** The dialogs in use (the framework's unless replaced). */
    static ControllerEditorDialogs& current();
    /** Puts the framework's back. */
    static void reset();
};

class EventMappingEditor;

class EventMappingEditorTreeView : public juce::TreeView
{
public:
    explicit EventMappingEditorTreeView (EventMappingEditor& editor);
    void mouseDown (const juce::MouseEvent& e) override;

private:
    EventMappingEditor& editor;
};

class EventMappingEditor : public juce::Component,
                           public juce::TreeViewItem,
                           public EventMappingSetListener,
                           public babylon::LocalisationListener,
                           public juce::TextEditor::Listener
{
public:
    EventMappingEditor();
    ~EventMappingEditor() override;

    /** Shows the mapping (null: none): editable only when it has a custom controller. */
    void setControllerMapping (core::Ref<ControllerMappingWithSets> mapping);
    ControllerMappingWithSets* getMapping() const noexcept { return mapping.get(); }

    void mappingsChanged (EventMappingSet* set) override;
    void languageChanged (babylon::Localisation&) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void resized() override;

    /** The set lets the user map it, the centre knows it, it matches the
        search, and it is a visible input (a restricted one only at the
        any-instance wildcard). */
    virtual bool isMappable (const ControlAddress& address);
    /** Every search word occurs in the text, case ignored. */
    bool matchesSearch (const juce::String& text) const;
    /** The search text split at white space, a text in double quotes kept as
        one word (quotes included). */
    static juce::StringArray splitSearchWords (const juce::String& text);
    /** The "Mappings" menu with "Clear All", for a custom controller only. */
    void showMappingsMenu();

    bool isReadOnly() const noexcept { return readOnly; }
    /** Whether the mapping can learn (create, change and edit work). */
    bool canLearn() const;
    juce::TreeView& getTree() noexcept;
    juce::TextEditor& getSearchField() noexcept { return searchField; }
    EventMappingSet* getSet() const;
    ControlCenter* getCentre() const;
    /** Runs the mapping's live mapping for the address. */
    void learn (ControlAddress address, int mappingNumber);

    // The root item of the tree.
    bool mightContainSubItems() override { return true; }
    juce::String getUniqueName() const override;
    int getItemHeight() const override { return 20; }

    /** One button of a row. */
    class MappingButton : public juce::Button
    {
    public:
        MappingButton (EventMappingEditor& editor, const juce::String& name, const ControlAddress& address);
        virtual int getButtonWidth (int height) const = 0;
        /** The focus frame; the buttons paint over it. */
        void paintButton (juce::Graphics& g, bool over, bool down) override;

    protected:
        /** A text's width in a font 0.6 h high, plus 6, kept within 4 h and 8 h. */
        static int clampedTextWidth (const juce::String& text, int h);
        void paintChange (juce::Graphics& g, bool over, bool down, const juce::String& caption);
        /** kind 0 create, 1 remove, 2 edit. */
        void paintIcon (juce::Graphics& g, bool over, bool down, int kind, juce::Colour colour, bool complex);
        EventMappingEditor& editor;
        ControlAddress address;
    };

    /** The row of a control (or a group): its label and its buttons. */
    class MappingRow : public juce::Component
    {
    public:
        explicit MappingRow (EventMappingEditor& editor);
        virtual juce::String getLabel() const = 0;
        virtual bool isReadOnly() const { return editor.isReadOnly(); }
        void resized() override;
        void paint (juce::Graphics& g) override;
        int getNumButtons() const noexcept { return (int) buttons.size(); }
        MappingButton* getButton (int index) const { return buttons[(size_t) index].get(); }

    protected:
        /** The change buttons, then edit, remove and create. */
        void addButtons (const ControlAddress& address, std::vector<std::unique_ptr<MappingButton>> changes,
                         std::unique_ptr<MappingButton> edit, std::unique_ptr<MappingButton> remove, std::unique_ptr<MappingButton> create);
        int getLabelWidth() const;
        EventMappingEditor& editor;

    private:
        std::vector<std::unique_ptr<MappingButton>> buttons;
        MappingButton* editButton = nullptr;
    };

    const juce::Colour backgroundColour { 0x00FFFFFF }, textColour { 0xFF000000 }, createColour { 0xFF008000 },
        removeColour { 0xFFFF0000 }, editColour { 0xFF0000FF };

private:
    core::Ref<ControllerMappingWithSets> mapping;
    std::unique_ptr<EventMappingEditorTreeView> tree;
    juce::TextEditor searchField;
    bool readOnly = true;
    juce::String searchText;
    juce::StringArray searchWords;
    EventMappingSet* listenedSet = nullptr;
};
} // namespace control
