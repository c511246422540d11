#include <druvo/druvo_Modules.h>

#include <druvo/analysis/druvo_AnalysisTask.h>
#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/analysis/druvo_BpmAnalyser.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/device/druvo_AudioIO.h>
#include <druvo/preferences/druvo_AudioSettings.h>
#include <druvo/preferences/druvo_ExtControlSettingsComponent.h>
#include <druvo/preferences/druvo_InputChannelPairs.h>
#include <druvo/sampler/druvo_MemoryTrack.h>
#include <druvo/session_view/druvo_LayoutBuilder.h>
#include <druvo/session_view/druvo_SessionComponent.h>
#include <trace/trace_Traces.h>
#include <tracks_db/tracks_db_CollectionNodes.h>

#include <crash/crash_CrashHandler.h>
#include <mapped/mapped_KeyboardPresetRegistry.h>
#include <mapped/mapped_KeyboardPresets.h>
#include <mapped/mapped_Plugin.h>
#include <mapped/mapped_ViewerChips.h>
#include <midi/midi_MidiChips.h>
#include <midi/midi_MidiMappingPreset.h>
#include <program/program_Program.h>
#include <services/services_Services.h>
#include <skarn_text/skarn_TextHelpers.h>

#include <functional>

namespace druvo
{
namespace
{
using MidiMaker = std::function<mapping::MappingPreset* (juce::int64)>;

template <class Preset>
MidiMaker maker()
{
    return [] (juce::int64 id) -> mapping::MappingPreset* { return new Preset (id); };
}

// The presets the program has built so far, by their row name; every other
// row keeps its id for the preset that comes later.
MidiMaker findMaker (const juce::String& className)
{
    static const std::map<juce::String, MidiMaker> makers {
        { "TriggerButtonPreset", maker<midi::TriggerButtonPreset>() },
        { "HolderButtonPreset", maker<midi::HolderButtonPreset>() },
        { "TogglerButtonPreset", maker<midi::TogglerButtonPreset>() },
        { "DirectNormalButtonPreset", maker<midi::DirectNormalButtonPreset>() },
        { "DirectIntegerButtonPreset", maker<midi::DirectIntegerButtonPreset>() },
        { "NormalAsLogicDirectIntegerButtonPreset", maker<midi::NormalAsLogicDirectIntegerButtonPreset>() },
        { "DirectModifierButtonPreset", maker<midi::DirectModifierButtonPreset>() },
        { "ModifierHolderButtonPreset", maker<midi::ModifierHolderButtonPreset>() },
        { "ModifierTogglerButtonPreset", maker<midi::ModifierTogglerButtonPreset>() },
        { "NormalAsLogicDirectModifierButtonPreset", maker<midi::NormalAsLogicDirectModifierButtonPreset>() },
        { "NormalAsLogicModifierHolderButtonPreset", maker<midi::NormalAsLogicModifierHolderButtonPreset>() },
        { "NormalAsLogicModifierTogglerButtonPreset", maker<midi::NormalAsLogicModifierTogglerButtonPreset>() },
        { "DirectFaderKnobPreset", maker<midi::DirectFaderKnobPreset>() },
        { "TriggerFaderKnobPreset", maker<midi::TriggerFaderKnobPreset>() },
        { "LogicFaderKnobPreset", maker<midi::LogicFaderKnobPreset>() },
        { "IncDecFaderKnobPreset", maker<midi::IncDecFaderKnobPreset>() },
        { "HolderFaderKnobPreset", maker<midi::HolderFaderKnobPreset>() },
        { "TogglerFaderKnobPreset", maker<midi::TogglerFaderKnobPreset>() },
        { "IncDecIntegerFaderKnobPreset", maker<midi::IncDecIntegerFaderKnobPreset>() },
        { "RelativeIntegerFaderKnobPreset", maker<midi::RelativeIntegerFaderKnobPreset>() },
        { "IntegerMapFaderKnobPreset", maker<midi::IntegerMapFaderKnobPreset>() },
        { "TriggerPreset", maker<midi::TriggerPreset>() },
        { "TriggerNotePreset", maker<midi::TriggerNotePreset>() },
        { "IncDecIntegerTriggerPreset", maker<midi::IncDecIntegerTriggerPreset>() },
        { "DirectIntegerTriggerPreset", maker<midi::DirectIntegerTriggerPreset>() },
        { "IncNormalTriggerPreset", maker<midi::IncNormalTriggerPreset>() },
        { "DecNormalTriggerPreset", maker<midi::DecNormalTriggerPreset>() },
        { "PolarIncDecTriggerPreset", maker<midi::PolarIncDecTriggerPreset>() },
        { "IncDecPreset", maker<midi::IncDecPreset>() },
        { "IncButtonPreset", maker<midi::IncButtonPreset>() },
        { "DecButtonPreset", maker<midi::DecButtonPreset>() },
        { "PolarIncDecButtonPreset", maker<midi::PolarIncDecButtonPreset>() },
        { "NormalAsLogicIncDecPreset", maker<midi::NormalAsLogicIncDecPreset>() },
        { "IncDecModifierPreset", maker<midi::IncDecModifierPreset>() },
        { "NormalAsLogicIncDecModifierPreset", maker<midi::NormalAsLogicIncDecModifierPreset>() },
        { "TickJogPreset", maker<midi::TickJogPreset>() },
        { "Tick2EventsJogPreset", maker<midi::Tick2EventsJogPreset>() },
        { "PositionJogPreset", maker<midi::PositionJogPreset>() },
        { "TouchTickJogPreset", maker<midi::TouchTickJogPreset>() },
        { "TouchTick2EventsJogPreset", maker<midi::TouchTick2EventsJogPreset>() },
        { "TouchPositionJogPreset", maker<midi::TouchPositionJogPreset>() },
        { "PitchWheelPreset", maker<midi::PitchWheelPreset>() },
        { "PolarWheelPreset", maker<midi::PolarWheelPreset>() },
    };
    const auto found = makers.find (className);
    return found != makers.end() ? found->second : MidiMaker();
}

struct Row { bool keyboard; const char* className; const char* name; };

const Row rows[] = {
    { false, "TriggerPreset", "Trigger" },
    { false, "TriggerButtonPreset", "Trigger Button" },
    { false, "HolderButtonPreset", "Holder Button" },
    { false, "TogglerButtonPreset", "Toggler Button" },
    { false, "IncDecPreset", "Inc.-Dec. Button" },
    { false, "DirectNormalButtonPreset", "Direct Normal Button" },
    { false, "IncButtonPreset", "Normal Inc. Button" },
    { false, "DecButtonPreset", "Normal Dec. Button" },
    { false, "DirectIntegerButtonPreset", "Direct Integer Button" },
    { false, "DirectFaderKnobPreset", "Direct Fader/Knob" },
    { false, "TriggerFaderKnobPreset", "Trigger Fader/Knob" },
    { false, "LogicFaderKnobPreset", "Logic Fader/Knob" },
    { false, "TickJogPreset", "Basic" },
    { false, "Tick2EventsJogPreset", "Bidirectional" },
    { false, "PositionJogPreset", "Position" },
    { false, "TouchTickJogPreset", "Touch" },
    { false, "TouchTick2EventsJogPreset", "Bidirectional Touch" },
    { false, "TouchPositionJogPreset", "Touch Position" },
    { false, "IncDecFaderKnobPreset", "Inc.-Dec. Normal Fader/Knob" },
    { false, "HolderFaderKnobPreset", "Holder Fader/Knob" },
    { false, "TogglerFaderKnobPreset", "Toggler Fader/Knob" },
    { false, "TriggerNotePreset", "Trigger Note" },
    { false, "PitchWheelPreset", "Pitch Wheel" },
    { false, "PolarIncDecButtonPreset", "Polar Inc.-Dec. Button" },
    { true, "TriggerButtonKeyboardPreset", "Trigger Button" },
    { true, "HolderButtonKeyboardPreset", "Holder Button" },
    { true, "TogglerButtonKeyboardPreset", "Toggler Button" },
    { true, "IncDecKeyboardPreset", "Inc.-Dec. Button" },
    { true, "IncButtonKeyboardPreset", "Inc. Button" },
    { true, "DecButtonKeyboardPreset", "Dec. Button" },
    { true, "DirectButtonKeyboardPreset", "Direct Button" },
    { true, "DirectIntegerButtonKeyboardPreset", "Direct Integer Button" },
    { false, "PolarWheelPreset", "Polar Wheel" },
    { false, "IncDecIntegerTriggerPreset", "Inc.-Dec. Integer Trigger" },
    { false, "DirectIntegerTriggerPreset", "Direct Integer Trigger" },
    { false, "IncDecIntegerFaderKnobPreset", "Inc.-Dec. Integer Fader/Knob" },
    { false, "IncNormalTriggerPreset", "Normal Inc. Trigger" },
    { false, "DecNormalTriggerPreset", "Normal Dec. Trigger" },
    { false, "PolarIncDecTriggerPreset", "Polar Inc.-Dec. Trigger" },
    { false, "RelativeIntegerFaderKnobPreset", "Relative Integer Fader/Knob" },
    { false, "NormalAsLogicIncDecPreset", "Inc.-Dec. Button (as Note)" },
    { false, "NormalAsLogicDirectIntegerButtonPreset", "Direct Integer Button (as Note)" },
    { false, "IntegerMapFaderKnobPreset", "Integer Map Fader/Knob" },
    { false, "IncDecModifierPreset", "Inc.-Dec. Modifier Button" },
    { false, "DirectModifierButtonPreset", "Direct Modifier Button" },
    { false, "ModifierHolderButtonPreset", "Modifier Holder Button" },
    { false, "ModifierTogglerButtonPreset", "Modifier Toggler Button" },
    { false, "NormalAsLogicIncDecModifierPreset", "Inc.-Dec. Modifier Button (as Note)" },
    { false, "NormalAsLogicDirectModifierButtonPreset", "Direct Modifier Button (as Note)" },
    { false, "NormalAsLogicModifierHolderButtonPreset", "Modifier Holder Button (as Note)" },
    { false, "NormalAsLogicModifierTogglerButtonPreset", "Modifier Toggler Button (as Note)" },
};

bool isReleaseBuild()
{
    return program::Program::getInstance() == nullptr || program::getProgramVersion().isRelease();
}
}

const std::vector<PresetRow>& getPresetTable()
{
    static const std::vector<PresetRow> table = []
    {
        std::vector<PresetRow> made;
        // One counter for both registries, increased before each preset.
        int counter = 0;
        for (const auto& row : rows)
        {
            ++counter;
            bool built = ! row.keyboard && findMaker (row.className) != nullptr;
            if (row.keyboard)
            {
                const std::unique_ptr<mapping::MappingPreset> probe (control::createKeyboardPreset (row.className, 0));
                built = probe != nullptr;
            }
            made.push_back ({ counter, row.keyboard, row.className, row.name, built });
        }
        return made;
    }();
    return table;
}

juce::File getCrashFolder()
{
    return program::getApplicationDataDirectory().getChildFile ("Crashes");
}

void initialiseModules()
{
    trace::step ("modules", 1, "crash dumps");
    if (! isReleaseBuild())
    {
        const auto folder = getCrashFolder();
        // A folder that cannot be made leaves the dumper without its files.
        folder.createDirectory();
        crash::Dumper::instance (folder.getFullPathName().toRawUTF8());
    }
    trace::step ("modules", 2, "analysis settings");
    initialiseBpmAnalysis (program::getSettings());
    trace::step ("modules", 3, "analysis task kinds");
    tracks_db::analysisTaskProperties::allocate();
    trace::step ("modules", 4, "track creation");
    tracks_db::setTrackCreationCallback (makeMemoryTrack);
    MemoryTrack::emptyResult();
    trace::step ("modules", 5, "analysis queue and owner");
    getAnalysisQueue();
    trace::step ("modules", 6, "mapping-graph plug-in");
    {
        const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        auto* plugin = mapped::PluginHolder::getInstance().getPlugin (executable.getParentDirectory());
        mapped::setPlugin (plugin);
        // The MIDI controllers' chips (event sources and dispatch, the jog
        // handler, ...) for the circuits of their mappings.
        juce::StringArray classes;
        if (plugin != nullptr)
            plugin->fillClassNames (classes);
        if (plugin != nullptr && ! classes.contains ("MidiEventSource"))
            midi::registerChips (*plugin);
        // The chips that look inside a running circuit, and the developer's test chips.
        if (plugin != nullptr && ! classes.contains ("NormalHistory"))
            mapped::registerViewerChips (*plugin);
    }
    trace::step ("modules", 7, "mapping presets");
    // Both registries in the table's order, on one id count.
    {
        auto* keyboard = control::KeyboardPresetRegistry::getInstance();
        auto* midiRegistry = midi::MidiPresetRegistry::getInstance();
        for (const auto& row : getPresetTable())
        {
            mapping::PresetRegistry* registry = row.keyboard ? static_cast<mapping::PresetRegistry*> (keyboard)
                                                             : static_cast<mapping::PresetRegistry*> (midiRegistry);
            if (! row.built || registry == nullptr || registry->findById (row.id) != nullptr)
                continue;
            // A refused preset is freed by the registry.
            registry->addPreset (row.keyboard ? control::createKeyboardPreset (row.className, row.id) : findMaker (row.className) (row.id));
        }
    }
    trace::step ("modules", 8, "input channel pairs");
    if (auto* audio = AudioIO::getInstance())
        InputChannelPairsDropDownsManager::create (audio->getDeviceManager(), program::getSettings(), [] (int deck)
                                                   {
                                                       auto* player = SessionComponent::getPlayer (deck);
                                                       return player != nullptr && player->isIdleAndEmpty();
                                                   });
    // The audio group's "Vinyl/CD" page is built above the panels' floor.
    AudioSettings::setExtraPageMaker ([] (DruvoAudioDeviceManager& devices, settings::SettingsManager& settings)
                                      { return std::make_unique<ExtControlSettingsComponent> (devices, settings, buildExternalControlSettingsLayout()); });
    trace::step ("modules", 9, "default controller icon");
    // The icon is compiled into the program's shell, which installs it with
    // the other built-in controller data at the control set-up.
    trace::step ("modules", 10, "media format manager");
}

void shutdownModules()
{
    trace::step ("modules-end", 1, "analysis settings");
    BpmSettingsListener::shutdown();
    trace::step ("modules-end", 2, "input channel pairs");
    InputChannelPairsDropDownsManager::destroy();
    AudioSettings::setExtraPageMaker ({});
    trace::step ("modules-end", 3, "character-set detection");
    skarn::releaseCharsetDetection();
    trace::step ("modules-end", 4, "analysis task owner");
    if (auto* owner = AnalysisTaskOwner::getInstanceWithoutCreating())
        owner->shutdownTasks();
    trace::step ("modules-end", 5, "analysis queue");
    destroyAnalysisQueue();
    tracks_db::setTrackCreationCallback (nullptr);
}
} // namespace druvo
