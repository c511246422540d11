#include <druvo/settings/druvo_BpmRangePropertyEditor.h>
#include <druvo/settings/druvo_NolvaDevicesPropertyValue.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>
#include <druvo/settings/druvo_SettingChoiceLists.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/base/druvo_SyncModes.h>

#include <settings/settings_ControllerMappingPropertyValue.h>
#include <settings/settings_IntPairPropertyValue.h>
#include <settings/settings_PropertyEditorComponents.h>
#include <settings/settings_PropertyPage.h>
#include <settings/settings_SettingsFile.h>

#include <GuiTestSupport.h>
#include <PropertiesFileSupport.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ScopedEngine.h"

using namespace druvo;
using settings::PropertyValue;

namespace
{
/** A provider over a scratch collection folder and a chosen number of
    usable output configurations. */
struct Catalogue
{
    explicit Catalogue (int32_t midiMode = 1, int outputConfigurations = 5, bool storeRecording = true)
    {
        QuorvelSettingsProvider::Options options;
        options.outputConfigurationCount = [outputConfigurations] { return outputConfigurations; };
        options.collectionFolder = [this] { return collection.getFile(); };
        provider = std::make_unique<QuorvelSettingsProvider> (midiMode, storeRecording, options);
    }

    tandro::test::TempFolder collection;
    std::unique_ptr<QuorvelSettingsProvider> provider;
};

/** A settings file with the catalogue registered and every stage read. */
struct CatalogueFile
{
    CatalogueFile (const juce::File& path, Catalogue& catalogue) : file (overrides, path)
    {
        file.addProvider (*catalogue.provider);
        file.loadStage (false, false);
        file.loadStage (true, true);
    }

    settings::CmdLineOptions overrides;
    settings::SettingsFile file;
};

juce::String storedText (const juce::File& f, const juce::String& key)
{
    return tandro::test::readPropertiesFileValue (f, key);
}

bool hasKeyStartingWith (const juce::File& f, const juce::String& start)
{
    auto xml = juce::parseXML (f);
    if (xml != nullptr)
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            if (e->getStringAttribute ("name").startsWith (start))
                return true;
    return false;
}

void writeFile (const juce::File& f, std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    ASSERT_TRUE (tandro::test::writePropertiesFile (f, pairs));
}

settings::Setting describe (QuorvelSettingsProvider& provider, int32_t id)
{
    settings::Setting record (id);
    provider.describeSetting (id, record);
    return record;
}
} // namespace

//==============================================================================
TEST (QuorvelSettingsProvider, ListsTheWholeBlockInOrderWithNoGap)
{
    druvo::test::ScopedEngine engine;
    Catalogue catalogue;
    EXPECT_EQ (catalogue.provider->getNumSettings(), 116);
    juce::Array<int32_t> ids;
    catalogue.provider->getSettingIds (ids);
    ASSERT_EQ (ids.size(), 116);
    EXPECT_EQ (ids.getFirst(), (int32_t) 0xff020000);
    EXPECT_EQ (ids.getLast(), (int32_t) 0xff020073);
    for (int i = 1; i < ids.size(); ++i)
        EXPECT_EQ (ids[i], ids[i - 1] + 1) << i;

    // Every id of the block gets a key of its own and a value.
    juce::StringArray keys;
    for (auto id : ids)
    {
        const auto record = describe (*catalogue.provider, id);
        EXPECT_TRUE (record.key.isNotEmpty()) << std::hex << id;
        EXPECT_TRUE (record.value.hasValue()) << record.key;
        EXPECT_NE (record.editor, nullptr) << record.key;
        EXPECT_FALSE (keys.contains (record.key)) << record.key;
        keys.add (record.key);
    }
}

TEST (QuorvelSettingsProvider, AnIdOutsideTheBlockStaysBare)
{
    Catalogue catalogue;
    for (int32_t id : { (int32_t) 0xff01ffff, (int32_t) 0xff020074, 0, 0x5000 })
    {
        SCOPED_TRACE (id);
        settings::Setting record (id);
        record.setPersistent (false);
        catalogue.provider->describeSetting (id, record);
        EXPECT_TRUE (record.isPersistent()); // marked stored before the id is looked at
        EXPECT_TRUE (record.key.isEmpty());
        EXPECT_FALSE (record.value.hasValue());
        EXPECT_FALSE (record.defaultValue.hasValue());
        EXPECT_EQ (record.editor, nullptr);
    }
}

TEST (QuorvelSettingsProvider, RowsCarryTheirKeysDefaultsFormsAndGroups)
{
    druvo::test::ScopedEngine engine;
    Catalogue catalogue;
    struct Row
    {
        int32_t id;
        const char* key;
        const char* text; // the default's text form
        const char* label; // empty: a short form
        const char* group;
        bool internal;
    };
    const Row rows[] = {
        { (int32_t) 0xff020000, "routingMode", "0", "", "", true },
        { (int32_t) 0xff020002, "masterVolume", "1", "", "", true },
        { (int32_t) 0xff02000d, "crossfaderSides", "15", "", "", true },
        { (int32_t) 0xff02000e, "Refresh Rate", "30", "Refresh Rate", "Display", true },
        { (int32_t) 0xff02000f, "autoloadITunes", "1", "Autoload iTunes Library", "General", true },
        { (int32_t) 0xff020010, "BPM detection range", "75,150", "BPM detection range", "General", false },
        { (int32_t) 0xff020015, "Lead In", "2000", "Lead In", "General", false },
        { (int32_t) 0xff02001a, "keyboardControllerMapping", "in: out: useIn:0 useOut:0 controllerId:0", "", "", true },
        { (int32_t) 0xff020026, "recNamingPattern", "%Y-%M-%D %H%i%s", "", "", true },
        { (int32_t) 0xff020032, "Threshold Left", "-40", "Threshold Left", "External Control", false },
        { (int32_t) 0xff020049, "maquillageLayout", "150", "", "", true },
        { (int32_t) 0xff020053, "pitchRangePlayerAv2", "1", "", "", true },
        { (int32_t) 0xff02005a, "Sync Mode", "2", "Beat Sync Mode", "Display", false },
        { (int32_t) 0xff02005b, "Read Track Gain at Load", "1", "Read Track Gain", "General", false },
        { (int32_t) 0xff02005c, "Reset Player's Pitch At Track Load", "0", "Reset Player's Pitch At Track Load", "General", false },
        { (int32_t) 0xff020065, "Nolva Enabled", "0", "Nolva Enabled", "Nolva", false },
        { (int32_t) 0xff020066, "Nolva Authorized Devices", "", "", "", true },
        { (int32_t) 0xff020067, "Use Video Plugin", "1", "Use Video Plugin", "Video", false },
        { (int32_t) 0xff020069, "Language", "0", "Language", "General", false },
        { (int32_t) 0xff02006f, "fx tweak depth", "1", "", "", true },
        { (int32_t) 0xff020073, "PioneerHotCuesFor2000series", "0", "", "", true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.key);
        const auto record = describe (*catalogue.provider, row.id);
        EXPECT_EQ (record.key, row.key);
        EXPECT_EQ (record.defaultValue.toString(), row.text);
        EXPECT_EQ (record.value.toString(), row.text);
        EXPECT_EQ (record.label, row.label);
        EXPECT_EQ (record.group, row.group);
        EXPECT_EQ (record.isAdvanced(), row.internal);
        if (juce::String (row.label).isEmpty())
        {
            EXPECT_NE (dynamic_cast<settings::DefaultPropertyEditor*> (record.editor.get()), nullptr);
        }
    }

    // The kinds that the readers rely on.
    EXPECT_TRUE (describe (*catalogue.provider, SettingIds::leadIn).value.isDouble());
    EXPECT_TRUE (describe (*catalogue.provider, (int32_t) 0xff020032).value.isInt());
    EXPECT_NE (describe (*catalogue.provider, SettingIds::bpmDetectionRange).value.getCustomAs<settings::IntPairPropertyValue>(), nullptr);
    EXPECT_NE (describe (*catalogue.provider, SettingIds::nolvaAuthorizedDevices).value.getCustomAs<NolvaDevicesPropertyValue>(), nullptr);
    EXPECT_NE (dynamic_cast<BpmRangePropertyEditor*> (describe (*catalogue.provider, SettingIds::bpmDetectionRange).editor.get()), nullptr);
}

TEST (QuorvelSettingsProvider, StorageConditions)
{
    struct Case
    {
        const char* what;
        int32_t midiMode;
        int outputs;
        bool storeRecording;
        bool routing, mappings, recording;
    };
    const Case cases[] = {
        { "this program", 1, 5, true, true, false, true },
        { "MIDI mode 0", 0, 5, true, true, true, true },
        { "one output configuration", 1, 1, true, false, false, true },
        { "no output configuration", 0, 0, false, false, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Catalogue catalogue (c.midiMode, c.outputs, c.storeRecording);
        EXPECT_EQ (describe (*catalogue.provider, SettingIds::routingMode).isPersistent(), c.routing);
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ (describe (*catalogue.provider, SettingIds::midiControllerMapping0 + i).isPersistent(), c.mappings);
        EXPECT_TRUE (describe (*catalogue.provider, SettingIds::keyboardControllerMapping).isPersistent());
        for (int32_t id = SettingIds::recBasePath; id <= SettingIds::recAutoStart; ++id)
            EXPECT_EQ (describe (*catalogue.provider, id).isPersistent(), c.recording);
        for (int32_t id : { SettingIds::nolvaEnabled, SettingIds::nolvaAuthorizedDevices, SettingIds::useVideoPlugin,
                            SettingIds::pluginSettingsBlob })
            EXPECT_FALSE (describe (*catalogue.provider, id).isPersistent());
        EXPECT_TRUE (describe (*catalogue.provider, SettingIds::language).isPersistent());
    }
}

TEST (QuorvelSettingsProvider, MappingRowsAreWrittenOnlyInMidiModeZero)
{
    druvo::test::ScopedEngine engine;
    for (int32_t mode : { 0, 1 })
    {
        SCOPED_TRACE (mode);
        Catalogue catalogue (mode);
        tandro::test::TempFolder folder;
        const auto path = folder.getChildFile ("s.settings");
        {
            CatalogueFile f (path, catalogue);
            ASSERT_TRUE (f.file.save().wasOk());
        }
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (storedText (path, "midiControllerMapping" + juce::String (i)) != "<absent>", mode == 0) << i;
        EXPECT_EQ (hasKeyStartingWith (path, "midiControllerMapping"), mode == 0);
        EXPECT_EQ (storedText (path, "keyboardControllerMapping"), "in: out: useIn:0 useOut:0 controllerId:0");
    }
}

TEST (QuorvelSettingsProvider, RoutingModeNeedsMoreThanOneOutputConfiguration)
{
    druvo::test::ScopedEngine engine;
    for (int outputs : { 1, 2 })
    {
        SCOPED_TRACE (outputs);
        {
            // A stored value is read back only with more than one configuration.
            tandro::test::TempFolder folder;
            const auto path = folder.getChildFile ("s.settings");
            writeFile (path, { { "routingMode", "3" } });
            Catalogue catalogue (1, outputs);
            CatalogueFile f (path, catalogue);
            EXPECT_EQ (f.file.getValue (SettingIds::routingMode).getInt(), outputs > 1 ? 3 : 0);
        }
        {
            // A value set at run time is written only with more than one.
            tandro::test::TempFolder folder;
            const auto path = folder.getChildFile ("s.settings");
            Catalogue catalogue (1, outputs);
            CatalogueFile f (path, catalogue);
            f.file.setValue (SettingIds::routingMode, PropertyValue ((int32_t) 4));
            ASSERT_TRUE (f.file.save().wasOk());
            EXPECT_EQ (storedText (path, "routingMode"), outputs > 1 ? "4" : "<absent>");
        }
    }
}

TEST (QuorvelSettingsProvider, AFirstRunWritesTheDefaultsAndMakesTheFolders)
{
    druvo::test::ScopedEngine engine;
    Catalogue catalogue;
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("s.settings");
    {
        CatalogueFile f (path, catalogue);
        EXPECT_FALSE (f.file.fileExisted());
        ASSERT_TRUE (f.file.save().wasOk());
    }
    struct Expected
    {
        const char* key;
        const char* text;
    };
    const auto samples = catalogue.collection.getChildFile ("Samples");
    const auto recordings = catalogue.collection.getChildFile ("Recordings");
    const Expected expected[] = {
        { "BPM detection range", "75,150" },
        { "maquillageLayout", "150" },
        { "crossfaderSides", "15" },
        { "Sync Mode", "2" },
        { "recInput", "4" },
        { "recNamingPattern", "%Y-%M-%D %H%i%s" },
        { "Lead Out", "5000" },
        { "Language", "0" },
        { "routingMode", "0" },
        { "Nolva Enabled", "<absent>" },
        { "Nolva Authorized Devices", "<absent>" },
        { "Use Video Plugin", "<absent>" },
        { "Plugin Settings Blob", "<absent>" },
    };
    for (const auto& e : expected)
        EXPECT_EQ (storedText (path, e.key), e.text) << e.key;
    EXPECT_EQ (storedText (path, "User Samples Directory"), samples.getFullPathName());
    EXPECT_EQ (storedText (path, "recBasePath"), recordings.getFullPathName());
    EXPECT_TRUE (samples.isDirectory());
    EXPECT_TRUE (recordings.isDirectory());
    EXPECT_FALSE (hasKeyStartingWith (path, "Nolva"));
}

TEST (QuorvelSettingsProvider, AHandEditedFileFallsBackRowByRow)
{
    druvo::test::ScopedEngine engine;
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("s.settings");
    writeFile (path, { { "crossfaderPreset", "seven" },
                       { "inputRoutingMode", "9" },
                       { "Refresh Rate", "0" },
                       { "masterVolume", "nan" },
                       { "cueVolume", "0.25" },
                       { "BPM detection range", "75;150" },
                       { "keyboardControllerMapping", "in:A out:B useIn:1 useOut:0 14bits:1 controllerId:7" },
                       { "crossfaderSides", "16" },
                       { "Input Preamp Aux", "-41" },
                       { "Input Preamp Left", "60" },
                       { "pitchRangePlayerAv2", "7" },
                       { "Language", "1" },
                       { "Lead In", "60001" },
                       { "Sync Mode", "1" },
                       { "Bend Value", "0" },
                       { "Some Other Program's Key", "kept" } });

    Catalogue catalogue;
    tandro::test::ScopedLogCapture log;
    CatalogueFile f (path, catalogue);

    struct Row
    {
        int32_t id;
        const char* key;
        const char* stored;
        const char* value; // the value's text after reading
        bool fallback;
    };
    const Row rows[] = {
        { SettingIds::crossfaderPreset, "crossfaderPreset", "seven", "3", true },
        { SettingIds::inputRoutingMode, "inputRoutingMode", "9", "0", true },
        { SettingIds::refreshRate, "Refresh Rate", "0", "30", true },
        { SettingIds::masterVolume, "masterVolume", "nan", "1", true },
        { SettingIds::cueVolume, "cueVolume", "0.25", "0.25", false },
        { SettingIds::bpmDetectionRange, "BPM detection range", "75;150", "75,150", true },
        { SettingIds::keyboardControllerMapping, "keyboardControllerMapping", "", "in:A out:B useIn:1 useOut:0 controllerId:7", false },
        { SettingIds::crossfaderSides, "crossfaderSides", "16", "15", true },
        { SettingIds::inputPreampLeft + 2, "Input Preamp Aux", "-41", "0", true },
        { SettingIds::inputPreampLeft, "Input Preamp Left", "60", "60", false },
        { SettingIds::pitchRangePlayerA, "pitchRangePlayerAv2", "7", "1", true },
        { SettingIds::language, "Language", "1", "0", true },
        { SettingIds::leadIn, "Lead In", "60001", "2000", true },
        { SettingIds::syncMode, "Sync Mode", "1", "1", false },
        { SettingIds::bendValue, "Bend Value", "0", "1", true },
    };
    int fallbacks = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.key);
        EXPECT_EQ (f.file.getValue (row.id).toString(), row.value);
        const auto line = "The setting \"" + juce::String (row.key) + "\" holds \"" + row.stored + "\"";
        EXPECT_EQ (log.contains (line), row.fallback) << log.getLines().joinIntoString ("\n");
        if (row.fallback)
        {
            EXPECT_TRUE (log.contains ("its default \"" + juce::String (row.value) + "\" is used"));
            ++fallbacks;
        }
    }
    int lines = 0;
    for (const auto& line : log.getLines())
        lines += line.startsWith ("The setting \"") ? 1 : 0;
    EXPECT_EQ (lines, fallbacks);

    // Writing the file again keeps the key that no setting knows.
    ASSERT_TRUE (f.file.save().wasOk());
    EXPECT_EQ (storedText (path, "Some Other Program's Key"), "kept");
    EXPECT_EQ (storedText (path, "crossfaderPreset"), "3");
}

TEST (QuorvelSettingsProvider, ADegenerateBpmRangeFallsBackToTheDefault)
{
    druvo::test::ScopedEngine engine;
    const std::pair<const char*, const char*> cases[] = {
        { "150,75", "75,150" }, { "0,150", "75,150" },   { "-10,100", "75,150" }, { "100,100", "75,150" },
        { "75,", "75,150" },    { "x,150", "75,150" },   { "", "75,150" },        { "60,120", "60,120" },
        { "120,240", "120,240" }, { "1,2", "1,2" },
    };
    for (const auto& [stored, read] : cases)
    {
        SCOPED_TRACE (stored);
        tandro::test::TempFolder folder;
        const auto path = folder.getChildFile ("s.settings");
        writeFile (path, { { "BPM detection range", stored } });
        Catalogue catalogue;
        CatalogueFile f (path, catalogue);
        EXPECT_EQ (f.file.getValue (SettingIds::bpmDetectionRange).toString(), read);
    }
}

TEST (QuorvelSettingsProvider, RegistrationNamesTheLanguageSetting)
{
    druvo::test::ScopedEngine engine;
    Catalogue catalogue;
    settings::SettingsManager manager;
    manager.addProvider (*catalogue.provider);
    EXPECT_EQ (manager.getLanguageSettingId(), SettingIds::language);
    EXPECT_TRUE (manager.hasSetting (SettingIds::first));
    EXPECT_TRUE (manager.hasSetting (SettingIds::last));
    manager.removeProvider (*catalogue.provider);
}

TEST (QuorvelSettingsProvider, ChoiceRowsShowTheirLists)
{
    druvo::test::ScopedEngine engine;
    Catalogue catalogue;
    settings::SettingsManager manager;
    manager.addProvider (*catalogue.provider);

    struct Case
    {
        int32_t id;
        int32_t value;
        const char* shown;
        int items;
    };
    const Case cases[] = {
        { SettingIds::inputLevelLeft, 0, "Line", 2 },
        { SettingIds::inputLevelLeft, 1, "Phono", 2 },
        { SettingIds::inputLevelLeft + 2, 1, "Phono", 2 },
        { SettingIds::controlMediaLeft, 0, "", 0 },
        { SettingIds::controlMediaRight, 0, "", 0 },
        { SettingIds::syncMode, 0, "Beat", 3 },
        { SettingIds::syncMode, 2, "Cycle", 3 },
        { SettingIds::language, 0, "English", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.id) + " " + c.shown);
        manager.setValue (c.id, PropertyValue (c.value));
        auto* record = manager.findSetting (c.id);
        ASSERT_NE (record, nullptr);
        std::unique_ptr<juce::Component> component (record->editor->createComponent (const_cast<PropertyValue&> (manager.getValue (c.id))));
        auto* list = dynamic_cast<settings::ListPropertyEditorComponent*> (component.get());
        ASSERT_NE (list, nullptr);
        EXPECT_EQ (list->getComboBox().getNumItems(), c.items);
        EXPECT_EQ (list->getComboBox().getText(), c.shown);
    }
    manager.removeProvider (*catalogue.provider);
}

//==============================================================================
TEST (SettingChoiceLists, HoldTheirEntriesInOrder)
{
    druvo::test::ScopedEngine engine;
    juce::StringArray curves, levels, modes;
    fillCrossfaderCurveList (curves);
    fillLineLevelList (levels);
    fillSyncModeList (modes);
    EXPECT_EQ (curves, juce::StringArray ({ "Custom", "Constant Volume", "Constant Power", "Mix" }));
    EXPECT_EQ (levels, juce::StringArray ({ "Line", "Phono" }));
    EXPECT_EQ (modes, juce::StringArray ({ "Beat", "Bar", "Cycle" }));
    getLanguageList();
    EXPECT_EQ (getLanguageList(), juce::StringArray ("English"));
}

TEST (SyncModes, NamesAndTheSettingsMapping)
{
    druvo::test::ScopedEngine engine;
    auto* modes = SyncModes::getInstance();
    ASSERT_NE (modes, nullptr);
    EXPECT_EQ (modes, SyncModes::getInstance());
    const char* const names[] = { "Beat", "Bar", "Cycle", "Cross Correlation", "Correlation With Comb", "Maximum",
                                  "Hollow Before Maximum" };
    for (int32_t id = 0; id < 7; ++id)
        EXPECT_EQ (modes->getName (id), names[id]);
    EXPECT_EQ (modes->getName (7), "");
    const int32_t cases[][2] = { { 0, 0 }, { 6, 6 }, { 7, 0 }, { 9, 0 }, { -1, 0 }, { 2, 2 } };
    for (const auto& c : cases)
        EXPECT_EQ (SyncModes::current (c[0]), c[1]) << c[0];

    // The descriptors: the first three align on the grid; requests ask for
    // kind 3 (Beat), 6 (Cycle, the default) or 5 (every other mode).
    const int kinds[] = { 3, 5, 6, 5, 5, 5, 5 };
    for (int32_t index = 0; index < 7; ++index)
    {
        auto* mode = modes->getMode (index);
        ASSERT_NE (mode, nullptr) << index;
        EXPECT_EQ (mode->getIndex(), index);
        EXPECT_EQ (mode->getName(), names[index]);
        EXPECT_EQ (mode->isGridMode(), index < 3);
        EXPECT_EQ (SyncModes::alignmentKind (index), kinds[index]);
    }
    EXPECT_EQ (modes->getMode (7), nullptr);
    EXPECT_EQ (modes->getMode (-1), nullptr);
}

//==============================================================================
TEST (NolvaDevicesPropertyValue, TextForm)
{
    NolvaDevicesPropertyValue devices (juce::StringArray ("Phone", "My Tablet"));
    EXPECT_EQ (devices.toString(), "Phone \"My Tablet\"");
    EXPECT_EQ (devices.getTypeName(), "StringArray");

    NolvaDevicesPropertyValue read;
    read.fromString ("Phone \"My Tablet\"\tThird");
    EXPECT_EQ (read.devices, juce::StringArray ("Phone", "My Tablet", "Third"));
    read.fromString ("");
    EXPECT_TRUE (read.devices.isEmpty());

    std::unique_ptr<settings::CustomPropertyValue> copy (devices.clone());
    EXPECT_TRUE (copy->isSameType (devices));
    EXPECT_FALSE (copy->isSameType (settings::IntPairPropertyValue()));
    EXPECT_TRUE (dynamic_cast<const NolvaDevicesPropertyValue&> (copy->getDefault()).devices.isEmpty());
}

//==============================================================================
namespace
{
struct BpmEditor
{
    explicit BpmEditor (int32_t low, int32_t high) : value (settings::IntPairPropertyValue (low, high))
    {
        component.reset (dynamic_cast<BpmRangePropertyEditorComponent*> (editor.createComponent (value).release()));
        component->setSize (200, 24);
    }

    std::pair<int32_t, int32_t> stored() const
    {
        const auto* pair = value.getCustomAs<settings::IntPairPropertyValue>();
        return { pair->first, pair->second };
    }

    PropertyValue value;
    BpmRangePropertyEditor editor;
    std::unique_ptr<BpmRangePropertyEditorComponent> component;
};
} // namespace

TEST (BpmRangePropertyEditor, ShowsAndStoresThePresets)
{
    struct Case
    {
        int32_t low, high;
        int shownId;
        int32_t storedLow, storedHigh;
    };
    const Case cases[] = {
        { 50, 100, 1, 50, 100 },   { 75, 150, 2, 75, 150 }, { 100, 200, 3, 100, 200 },
        { 60, 120, 2, 75, 150 },   { 120, 240, 0, 120, 240 }, { 0, 0, 1, 50, 100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.low) + "," + juce::String (c.high));
        BpmEditor e (c.low, c.high);
        auto& box = e.component->getComboBox();
        EXPECT_EQ (box.getName(), "bpmRangePresets");
        ASSERT_EQ (box.getNumItems(), 3);
        EXPECT_EQ (box.getItemText (0), "Slow (50 - 100)");
        EXPECT_EQ (box.getItemText (1), "Standard (75 - 150)");
        EXPECT_EQ (box.getItemText (2), "Fast (100 - 200)");
        EXPECT_EQ (box.getSelectedId(), c.shownId);
        ASSERT_TRUE (tandro::test::runPendingMessages());
        EXPECT_EQ (e.stored(), std::make_pair (c.storedLow, c.storedHigh));
        EXPECT_EQ (box.getSelectedId(), c.shownId);
    }
}

TEST (BpmRangePropertyEditor, ChoosingAnItemStoresItsPairAndAValueChangeIsShown)
{
    BpmEditor e (75, 150);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    e.component->getComboBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (e.stored(), std::make_pair (100, 200));

    e.value.setCustom (settings::IntPairPropertyValue (50, 100));
    EXPECT_EQ (e.component->getComboBox().getSelectedId(), 1);

    EXPECT_TRUE (e.editor.canEdit (e.value));
    EXPECT_FALSE (e.editor.canEdit (PropertyValue ((int32_t) 75)));
    EXPECT_FALSE (e.editor.canEdit (PropertyValue (NolvaDevicesPropertyValue())));
}

TEST (BpmRangePropertyEditor, ALanguageChangeKeepsTheSelection)
{
    BpmEditor e (100, 200);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    e.component->languageChanged (*e.component->getRegisteredLocalisation());
    EXPECT_EQ (e.component->getComboBox().getSelectedId(), 3);
    EXPECT_EQ (e.component->getComboBox().getNumItems(), 3);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (e.stored(), std::make_pair (100, 200));
}

//==============================================================================
TEST (QuorvelSettingsProvider, SnapshotOfTheSearchablePage)
{
    druvo::test::ScopedEngine engine;
    Catalogue catalogue;
    settings::SettingsManager manager;
    manager.addProvider (*catalogue.provider);
    {
        std::unique_ptr<settings::SearchablePropertyPage> page (manager.createSearchablePage());
        ASSERT_NE (page, nullptr);
        // The page paints no background of its own: the snapshot is of a
        // backdrop that holds it, as the preferences window does.
        struct Backdrop : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303438)); }
        } backdrop;
        backdrop.setSize (640, 900);
        backdrop.addAndMakeVisible (*page);
        page->setBounds (backdrop.getLocalBounds());
        tandro::test::TestWindow window (backdrop, juce::Colours::darkgrey);
        page->setSearchText ("e"); // the page lists the rows that match a search
        page->layoutRows();
        ASSERT_TRUE (tandro::test::runPendingMessages());
        EXPECT_TRUE (tandro::test::saveSnapshot (backdrop).existsAsFile());

        // The BPM range row is on the page with its preset box.
        bool found = false;
        std::function<void (juce::Component&)> search = [&] (juce::Component& c)
        {
            if (dynamic_cast<BpmRangePropertyEditorComponent*> (&c) != nullptr)
                found = true;
            for (auto* child : c.getChildren())
                search (*child);
        };
        search (*page);
        EXPECT_TRUE (found);

        page->setSearchText ("BPM");
        page->layoutRows();
        EXPECT_TRUE (tandro::test::saveSnapshot (backdrop, "search").existsAsFile());
        backdrop.removeChildComponent (page.get());
    }
    manager.removeProvider (*catalogue.provider);
}
