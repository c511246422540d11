#pragma once

// The pieces of the live-mapping dialogs: the list of presets that fit the
// event being mapped with its selection, the titled list box over it, and
// the strip of the selected preset's option editors, which announces once
// per burst of changes that the options changed. Message thread.

#include "mapped_MappingPreset.h"

#include <skarn/skarn_LayoutManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace mapping
{
/** Told of the selected preset (null: none) and of its options' changes. */
class MappingPresetListener
{
public:
    virtual ~MappingPresetListener() = default;
    virtual void presetSelected (MappingPreset* preset) = 0;
    virtual void presetOptionsChanged (MappingPreset* preset) = 0;
};

class MappingPresetNotifier : public core::Notifier<MappingPreset, MappingPresetListener>
{
public:
    void notifyPresetSelected (MappingPreset* preset);
    void notifyPresetOptionsChanged (MappingPreset* preset);
};

/** Resolves a preset id. */
class IdentifiablePresetListAdaptor
{
public:
    virtual ~IdentifiablePresetListAdaptor() = default;
    virtual MappingPreset* getPreset (juce::int64 id) = 0;
};

/** The preset ids a selector shows, and the selected preset. */
class PresetListModel : public juce::ListBoxModel, public MappingPresetNotifier
{
public:
    /** Owns the adaptor. */
    explicit PresetListModel (IdentifiablePresetListAdaptor* adaptor);
    ~PresetListModel() override;

    int getNumRows() override { return (int) ids.size(); }
    /** Orange with white text when selected; a row whose id resolves to no
        preset paints empty. */
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    int indexOf (juce::int64 id) const;
    int getSelectedIndex() const;
    /** Keeps the selection when its id is still listed, else selects the
        first listed preset (none for an empty list). */
    void setPresets (const std::vector<juce::int64>& ids);
    /** Selects the row's preset (none for a row out of range or unresolved). */
    void selectRow (int row) { select (presetAt (row)); }
    /** While quiet, the list box's selection changes are not taken (the
        selector is showing the model's selection). */
    void setQuiet (bool on) noexcept { quiet = on; }

    MappingPreset* getSelectedPreset() const noexcept { return selected; }
    const std::vector<juce::int64>& getIds() const noexcept { return ids; }
    IdentifiablePresetListAdaptor& getAdaptor() const noexcept { return *adaptor; }

    static constexpr juce::uint32 selectedColour = 0xFFFFA500;

private:
    void select (MappingPreset* preset);
    MappingPreset* presetAt (int row) const;

    bool quiet = false;
    std::vector<juce::int64> ids;
    MappingPreset* selected = nullptr;
    std::unique_ptr<IdentifiablePresetListAdaptor> adaptor;
};

/** "Available Presets" over a list box of the model. */
class PresetSelector : public juce::Component, public MappingPresetListener
{
public:
    explicit PresetSelector (PresetListModel* model);
    ~PresetSelector() override;

    void resized() override;
    void presetSelected (MappingPreset* preset) override;
    void presetOptionsChanged (MappingPreset*) override {}

    juce::ListBox& getListBox() noexcept { return *listBox; }
    juce::Label& getTitle() noexcept { return title; }

private:
    skarn::VerticalLayoutManager layout;
    std::unique_ptr<juce::ListBox> listBox;
    juce::Label title;
    PresetListModel* model;
};

class PresetOptionsViewport;

/** The option editors of one preset side by side, 150 pixels each. */
class PresetOptionsEditor : public juce::Component
{
public:
    explicit PresetOptionsEditor (PresetOptionsViewport& owner);
    ~PresetOptionsEditor() override;

    void setPreset (MappingPreset* preset);
    MappingPreset* getPreset() const noexcept { return current; }
    int getNumShown() const noexcept { return (int) shown.size(); }
    /** Where the editors sit: n × 150 wide, centred when the view is wider. */
    juce::Rectangle<int> getStrip() const noexcept { return strip; }
    void resized() override;

    static constexpr int editorWidth = 150;

private:
    void release();

    PresetOptionsViewport& viewport;
    MappingPreset* current = nullptr;
    skarn::HorizontalLayoutManager layout;
    std::vector<MappingOptionEditor*> shown;
    juce::Rectangle<int> strip;
};

/** "Preset Options" above a horizontally scrolling strip of the editors. */
class PresetOptionsViewport : public juce::Component,
                              public MappingPresetNotifier,
                              public MappingOptionEditorListener,
                              private juce::AsyncUpdater
{
public:
    PresetOptionsViewport();
    ~PresetOptionsViewport() override;

    PresetOptionsEditor* getOptionsEditor() noexcept { return editor; }
    juce::Viewport& getViewport() noexcept { return *viewport; }
    void paint (juce::Graphics& g) override;
    void resized() override;
    void optionChanged (MappingOptionEditor*) override { triggerAsyncUpdate(); }
    /** Delivers a pending notice now (tests). */
    void flush() { handleUpdateNowIfNeeded(); }

private:
    void handleAsyncUpdate() override;

    juce::Label title;
    PresetOptionsEditor* editor;
    std::unique_ptr<juce::Viewport> viewport;
};
} // namespace mapping
