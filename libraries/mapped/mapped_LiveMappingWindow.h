#pragma once

// The dialogs shown while a control is learnt: a title naming the target, a
// message with the captured event, the preset selector with the selected
// preset's options, an optional name, "OK" and "Cancel". Also the target
// device chooser and the base of the device selectors. Message thread.

#include "mapped_LiveMapping.h"
#include "mapped_PresetSelector.h"

namespace control
{
/** An alert window whose buttons end its modal loop with their values. */
class LiveMapperWindow : public juce::AlertWindow
{
public:
    LiveMapperWindow (const juce::String& title, const juce::String& message);

    /** Replaces the message (the alert window keeps no readable copy). */
    void showMessage (const juce::String& message);
    const juce::String& getMessage() const noexcept { return shownMessage; }
    /** The button of that value (0 OK, 1 Cancel), or null. */
    juce::Button* getButton (int value);

private:
    juce::String shownMessage;
};

/** The instances a mapping may target: (value, text) items and the one
    selected. */
struct ChannelList
{
    int selected = 0;
    std::vector<std::pair<int, juce::String>> items;
    void add (int value, const juce::String& text) { items.emplace_back (value, text); }
    /** The instances the centre offers for the mapping's target, its
        current one selected. */
    static ChannelList fromInstances (ControlCenter& centre, const EventMapping& mapping);
};

class ChannelChooser : public juce::ComboBox
{
public:
    ChannelChooser();
    /** Shows the items (ids 1, 2, ...) and selects the list's selected one
        without telling the listeners. */
    void setChannels (const ChannelList& list);
    /** The value of the selected item; -1 when none. */
    int getSelectedChannel() const;

private:
    ChannelList channels;
};

/** A list of devices refreshed by a timer. */
class IOSelector : public juce::Component, private juce::Timer
{
public:
    explicit IOSelector (int refreshMs);
    virtual void getSelection (juce::String& name, juce::String& detail) = 0;
    virtual void setSelection (const juce::String& name) = 0;
    virtual bool applySelection (const juce::String& name) = 0;
    virtual void refresh() = 0;

private:
    void timerCallback() override { refresh(); }
};

/** The content of the single-event dialog; only the name editor takes the
    keyboard focus. */
class SingleEventMappingWindowComponent : public juce::Component
{
public:
    SingleEventMappingWindowComponent (juce::Component& selector, juce::Component& options, juce::Component& deviceLabel,
                                       juce::Component& chooser, juce::Component& nameLabel, juce::Component& nameEditor);
    void resized() override;

private:
    juce::Component &selector, &options, &nameLabel, &nameEditor;
};

class SingleEventMappingWindow : public LiveMapperWindow,
                                 public mapping::MappingPresetListener,
                                 public juce::ComboBox::Listener,
                                 public juce::TextEditor::Listener
{
public:
    SingleEventMappingWindow (SingleEventLiveMappingEngine* engine, const juce::String& title, const juce::String& message, const ChannelList& channels);
    ~SingleEventMappingWindow() override;

    /** OK or Cancel was clicked (the alert window's own handling is replaced). */
    void buttonClicked (juce::Button* button);
    void presetSelected (mapping::MappingPreset* preset) override;
    void presetOptionsChanged (mapping::MappingPreset* preset) override { presetSelected (preset); }
    void comboBoxChanged (juce::ComboBox*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void lookAndFeelChanged() override;

    mapping::PresetSelector& getPresetSelector() noexcept { return *selector; }
    mapping::PresetOptionsViewport& getOptionsViewport() noexcept { return *options; }
    juce::TextEditor& getNameEditor() noexcept { return *nameEditor; }
    ChannelChooser& getChannelChooser() noexcept { return *chooser; }
    juce::Component& getContent() noexcept { return *content; }

private:
    SingleEventLiveMappingEngine* engine;
    std::unique_ptr<ChannelChooser> chooser;
    std::unique_ptr<mapping::PresetOptionsViewport> options;
    std::unique_ptr<mapping::PresetSelector> selector;
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<juce::TextEditor> nameEditor;
    std::unique_ptr<juce::Label> deviceLabel;
    std::unique_ptr<SingleEventMappingWindowComponent> content;
};

class KeyboardSingleEventMappingWindow : public SingleEventMappingWindow
{
public:
    using SingleEventMappingWindow::SingleEventMappingWindow;
};
} // namespace control
