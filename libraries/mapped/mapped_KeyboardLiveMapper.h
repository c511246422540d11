#pragma once

// Learning a key: the keyboard's live mapper, which takes the keyboard's
// events while its dialog is open, its engine adapter and the list of the
// keyboard presets that fit the target control. Message thread.

#include "mapped_KeyboardEventMappingSet.h"
#include "mapped_LiveMappingWindow.h"

namespace control
{
/** Resolves ids through the keyboard preset registry. */
class KeyboardPresetListAdaptor : public mapping::IdentifiablePresetListAdaptor
{
public:
    mapping::MappingPreset* getPreset (juce::int64 id) override;
};

/** The keyboard presets offered for the target's value type. */
class KeyboardPresetListModel : public mapping::PresetListModel
{
public:
    KeyboardPresetListModel (ControlCenter& centre, const EventMapping& mapping);

    void preparePresets (const Event& event);
    void showPreset (const Event& event, const mapping::MappingPresetRef& preset);

    /** The value type of the target, -1 when the centre does not know it. */
    int getTargetValueType() const noexcept { return valueType; }
    /** The control kind offered for a value type, -1 for none. */
    static int controlKindFor (int valueType);

private:
    int valueType;
};

class KeyboardSingleEventLiveMappingEngineAdapter : public SingleEventLiveMappingEngineAdapter
{
public:
    explicit KeyboardSingleEventLiveMappingEngineAdapter (KeyboardPresetListModel& m) : model (m) {}
    mapping::PresetListModel* getPresetListModel() override { return &model; }
    void preparePresets (const Event& event) override { model.preparePresets (event); }
    void showPreset (const Event& event, const mapping::MappingPresetRef& preset) override { model.showPreset (event, preset); }

private:
    KeyboardPresetListModel& model;
};

class KeyboardLiveMapper : public LiveMapper, public mapping::Chip, public juce::ChangeListener
{
public:
    KeyboardLiveMapper (EventMappingSet& set, const EventMapping& mapping, int mappingIndex);
    ~KeyboardLiveMapper() override;

    mapping::ChipPin* getInputPin() override { return input; }
    mapping::ChipPin* getOutputPin() override { return output; }
    juce::AlertWindow* createWindow (juce::LookAndFeel* lookAndFeel) override;
    void deleteWindow() override;

    void inputChanged (mapping::ChipPin& pin) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    SingleEventLiveMappingEngine& getEngine() noexcept { return *engine; }
    KeyboardPresetListModel& getModel() noexcept { return *model; }
    KeyboardSingleEventMappingWindow* getWindow() noexcept { return window.get(); }
    KeyboardEventPin* getKeyboardInput() const noexcept { return input; }
    KeyboardEventPin* getKeyboardOutput() const noexcept { return output; }

    /** "Keyboard event: <pretty key>". */
    static juce::String eventMessage (const Event& event);

private:
    KeyboardEventPin* const input;
    KeyboardEventPin* const output;
    EventMapping record;
    std::unique_ptr<KeyboardPresetListModel> model;
    std::unique_ptr<KeyboardSingleEventLiveMappingEngineAdapter> adapter;
    std::unique_ptr<SingleEventLiveMappingEngine> engine;
    std::unique_ptr<KeyboardSingleEventMappingWindow> window;
};
} // namespace control
