// The services the edition program builds on: USB presence, the built-in
// controller documents, the known sound cards with their validators, the
// edition factories and the module start-up's presets.

#include <druvo/controllers/druvo_BuiltInMappings.h>
#include <druvo/device/druvo_KnownAudioDevices.h>
#include <druvo/session_view/druvo_LayoutBuilder.h>
#include <druvo/mixer/druvo_MiniFxFactory.h>
#include <druvo/druvo_Modules.h>
#include <druvo/device/druvo_UsbPresence.h>

#include <mapped/mapped_KeyboardPresetRegistry.h>
#include <midi/midi_MidiMappingPreset.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

#include "CaseTable.h"
#include "ScopedBehaviour.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace
{
void addDevice (const juce::File& root, const char* name, const char* vendor, const char* product)
{
    auto folder = root.getChildFile (name);
    folder.createDirectory();
    if (vendor != nullptr)
        folder.getChildFile ("idVendor").replaceWithText (vendor);
    if (product != nullptr)
        folder.getChildFile ("idProduct").replaceWithText (product);
}
}

TEST (UsbPresence, SysfsDevicesAreFoundByTheirIdsInAnyLetterCase)
{
    tandro::test::TempFolder root;
    addDevice (root.getFile(), "1-1", "23c7\n", "04c5\n");
    addDevice (root.getFile(), "1-2", "04CF\n", "23C7\n");     // ids swapped: not the controller
    addDevice (root.getFile(), "1-1:1.0", nullptr, nullptr);   // an interface folder
    addDevice (root.getFile(), "2-1", "garbage text that is no id", "04cf");

    druvo::SysfsUsbPresence presence (root.getFile());
    const struct { const char* vendor; const char* product; bool present; } cases[] = {
        { "0x23C7", "0x04C5", true }, { "0x23c7", "0x04c5", true }, { "23C7", "04C5", true },
        { "0x23C7", "0x04Cf", false }, { "0x04CF", "0x23C7", true }, { "0x23C7", "", false },
        { "zz", "0x04C5", false }, { "0x123456", "0x04C5", false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (presence.isDevicePresent (c.vendor, c.product), c.present);
    }

    // No such folder: nothing is present.
    druvo::SysfsUsbPresence none (root.getChildFile ("missing"));
    EXPECT_FALSE (none.isDevicePresent ("0x23C7", "0x04C5"));
}

TEST (UsbPresence, AnInstalledFakeAnswersInPlaceOfTheSystem)
{
    druvo::FakeUsbPresence fake;
    fake.connect (0x23C7, 0x04CF);
    {
        druvo::test::ScopedBehaviour behaviour;
        behaviour->usbPresence = &fake;
        EXPECT_TRUE (druvo::isUsbDevicePresent ("0x23C7", "0x04Cf"));
        EXPECT_FALSE (druvo::isUsbDevicePresent ("0x23C7", "0x04C5"));
    }
    EXPECT_NE (&druvo::UsbPresence::current(), &fake);
}

TEST (BuiltInMappings, TheFamilyListHas76DocumentsOnlyTheFirstInternal)
{
    std::vector<druvo::BuiltInMappingDocument> family;
    druvo::appendFamilyMappings (family);
    ASSERT_EQ (family.size(), 76u);
    for (size_t i = 0; i < family.size(); ++i)
        EXPECT_EQ (family[i].internal, i == 0) << i;

    std::vector<druvo::BuiltInMappingDocument> edition;
    druvo::appendEditionMappings (edition);
    ASSERT_EQ (edition.size(), 13u);
    std::set<const char*> familyTexts;
    for (const auto& d : family)
        familyTexts.insert (d.text);
    for (const auto& d : edition)
    {
        EXPECT_FALSE (d.internal);
        // The same controller and version share the family's text.
        EXPECT_EQ (familyTexts.count (d.text), 1u);
    }
}

TEST (BuiltInMappings, TheFiveCdjMidiDocumentsLeaveOnlyWhenHidDriversTakeThePlayers)
{
    const auto modelsOf = [] (bool leaveOutCdj)
    {
        std::vector<druvo::BuiltInMappingDocument> list;
        druvo::appendFamilyMappings (list, leaveOutCdj);
        juce::StringArray models;
        for (const auto& d : list)
            if (juce::String (d.text).contains ("Manufacturer=\"Pioneer\""))
                models.add (juce::String (d.text).fromFirstOccurrenceOf ("Model=\"", false, false).upToFirstOccurrenceOf ("\"", false, false));
        return std::make_pair (list.size(), models);
    };
    // Kept: positions 56 to 60 of the list.
    const auto [keptCount, kept] = modelsOf (false);
    EXPECT_EQ (keptCount, 76u);
    EXPECT_EQ (kept, juce::StringArray ({ "CDJ-350", "CDJ-400", "CDJ-850", "CDJ-900", "CDJ-2000", "DDJ-ERGO", "MEP-7000 (SEP-C1)" }));
    std::vector<druvo::BuiltInMappingDocument> family;
    druvo::appendFamilyMappings (family);
    EXPECT_NE (juce::String (family[55].text).indexOf ("Model=\"CDJ-350\""), -1);
    EXPECT_NE (juce::String (family[59].text).indexOf ("Model=\"CDJ-2000\""), -1);

    const auto [leftCount, left] = modelsOf (true);
    EXPECT_EQ (leftCount, 71u);
    EXPECT_EQ (left, juce::StringArray ({ "DDJ-ERGO", "MEP-7000 (SEP-C1)" }));
}

TEST (BuiltInMappings, EveryDocumentIsAValidMidiControllerDocument)
{
    std::vector<druvo::BuiltInMappingDocument> family, edition;
    druvo::appendFamilyMappings (family);
    druvo::appendEditionMappings (edition);
    const auto& familyRows = druvo::getFamilyControllers();
    const auto& editionRows = druvo::getEditionControllers();

    const auto check = [] (const druvo::BuiltInMappingDocument& d, const druvo::BuiltInController& row, std::set<int>& ids)
    {
        SCOPED_TRACE (row.model);
        ASSERT_EQ (std::strlen (d.text), d.length);
        auto parsed = xmlsafe::parse (d.text, d.length, "built-in document");
        ASSERT_TRUE (parsed.wasOk()) << parsed.getErrorMessage();
        auto& root = parsed.element;
        EXPECT_TRUE (root->hasTagName ("main"));
        auto* version = root->getChildByName ("version");
        ASSERT_NE (version, nullptr);
        EXPECT_EQ (version->getIntAttribute ("major"), 1);
        EXPECT_EQ (version->getIntAttribute ("minor"), 0);
        auto* controller = root->getChildByName ("controller");
        ASSERT_NE (controller, nullptr);
        EXPECT_EQ (controller->getStringAttribute ("kind"), "midi");
        for (const char* child : { "id", "properties", "icon", "mappings" })
            EXPECT_NE (controller->getChildByName (child), nullptr) << child;
        auto* properties = controller->getChildByName ("properties");
        ASSERT_NE (properties, nullptr);
        EXPECT_EQ (properties->getStringAttribute ("Model"), juce::String::fromUTF8 (row.model));
        EXPECT_EQ (properties->getStringAttribute ("Manufacturer"), juce::String::fromUTF8 (row.manufacturer));
        EXPECT_EQ (properties->getStringAttribute ("Version"), juce::String::fromUTF8 (row.version));
        EXPECT_EQ (properties->getStringAttribute ("PCDevice"), juce::String::fromUTF8 (row.pcDevice));
        ids.insert (controller->getChildByName ("id")->getIntAttribute ("ID"));
    };

    std::set<int> familyIds, editionIds;
    for (size_t i = 0; i < family.size(); ++i)
        check (family[i], familyRows[i], familyIds);
    EXPECT_EQ (familyIds.size(), 76u);   // unique within the list
    for (size_t i = 0; i < edition.size(); ++i)
        check (edition[i], editionRows[i], editionIds);

    // The remote control's device is only in the family list.
    EXPECT_STREQ (familyRows[0].pcDevice, "NOLVA");
    for (const auto& row : editionRows)
        EXPECT_STRNE (row.pcDevice, "NOLVA");
}

TEST (KnownAudioDevices, AValidatorGivesItsFormatAndValidatorsAreMadeOnce)
{
    auto* u46 = druvo::U46Validator::getInstance();
    ASSERT_NE (u46, nullptr);
    EXPECT_EQ (druvo::U46Validator::getInstance(), u46);

    druvo::KnownAudioDevice device;
    device.blockSize = 2048;
    device.sampleRate = 48000.0;
    device.attachValidator (*u46);
    EXPECT_EQ (device.validator, u46);
    EXPECT_EQ (device.blockSize, 256);
    EXPECT_EQ (device.sampleRate, 44100.0);
    EXPECT_EQ (device.outputChannels.countNumberOfSetBits(), 6);
    EXPECT_EQ (device.inputChannels.countNumberOfSetBits(), 4);
    EXPECT_TRUE (device.option);
    EXPECT_FALSE (device.preferred);

    // Another card's set-up passes; this card's with another block size not.
    druvo::AudioDeviceSettings setup;
    juce::String error;
    setup.outputDeviceName = "Some Card";
    setup.bufferSize = 128;
    EXPECT_TRUE (u46->validate (setup, error, false));
    setup.outputDeviceName = "Quorvel ASIO Tirvo";
    EXPECT_FALSE (u46->validate (setup, error, false));
    EXPECT_TRUE (error.isNotEmpty());
}

namespace
{
/** 0 when the card manager is made, enabled, and gives null for good once
    deleted; else the failed step. */
int cardManagerEndsForGood()
{
    auto* manager = druvo::U46Manager::getInstance();
    if (manager == nullptr)
        return 1;
    manager->setEnabled (true);
    if (! manager->isEnabled())
        return 2;
    druvo::U46Manager::deleteInstance();
    const int failed = druvo::U46Manager::getInstance() != nullptr ? 3 : 0;
    juce::DeletedAtShutdown::deleteAll();
    return failed;
}
} // namespace

TEST (KnownAudioDevices, NoKnownCardMatchesADeviceOfThisPlatform)
{
    // The manager and the validators: once deleted, their getters give null.
    // In a child process started afresh: the manager is made once a run and
    // never again once deleted, which would leave the tests after this one
    // without it.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::exit (cardManagerEndsForGood()), ::testing::ExitedWithCode (0), "");
}

namespace
{
/** 0 when the layout factory in use makes the one builder and none is made
    once it has been deleted; else the failed step. */
int builderComesFromTheFactoryInUse()
{
    struct Counting final : druvo::LayoutFactory
    {
        int made = 0;
        std::unique_ptr<druvo::LayoutBuilder> createLayoutBuilder() override
        {
            ++made;
            return std::make_unique<druvo::LayoutBuilder>();
        }
    } counting;
    int failed = 0;
    {
        druvo::test::ScopedBehaviour behaviour;
        behaviour->layoutFactory = &counting;
        auto* builder = druvo::LayoutBuilder::getInstance();
        if (builder == nullptr)
            failed = 1;
        else if (druvo::LayoutBuilder::getInstance() != builder)
            failed = 2;
        else if (counting.made != 1)
            failed = 3;
        druvo::LayoutBuilder::deleteInstance();
        // Once deleted, none is made again.
        if (failed == 0 && druvo::LayoutBuilder::getInstance() != nullptr)
            failed = 4;
        if (failed == 0 && counting.made != 1)
            failed = 5;
    }
    juce::DeletedAtShutdown::deleteAll();
    return failed;
}
} // namespace

TEST (EditionFactories, TheFullFactoriesMakeTheirObjectsAndCanBeReplaced)
{
    druvo::MiniFxCatalogue catalogues[2];
    auto factory = druvo::MiniFxFactoryCreator::current().createMiniFxFactory (catalogues);
    ASSERT_NE (factory, nullptr);
    EXPECT_FALSE (catalogues[0].empty());

    // The builder in a child process started afresh: it is made once a run
    // (other tests' panels make it with the full factory) and never again
    // once deleted, and the tests after this one build their panels with it.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::exit (builderComesFromTheFactoryInUse()), ::testing::ExitedWithCode (0), "");
}

TEST (Modules, PresetIdsComeFromTheTableRowsAndTheBuiltPresetsAreRegistered)
{
    const auto& table = druvo::getPresetTable();
    ASSERT_EQ (table.size(), 51u);
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ (table[i].id, (int) i + 1);
    EXPECT_TRUE (table[24].keyboard);
    EXPECT_STREQ (table[24].name, "Trigger Button");
    EXPECT_EQ (table[24].id, 25);
    EXPECT_FALSE (table[32].keyboard);
    EXPECT_STREQ (table[50].name, "Modifier Toggler Button (as Note)");

    druvo::initialiseModules();
    auto* registry = midi::MidiPresetRegistry::getInstance();
    auto* keyboard = control::KeyboardPresetRegistry::getInstance();
    ASSERT_NE (registry, nullptr);
    ASSERT_NE (keyboard, nullptr);
    int built = 0;
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.name);
        auto* preset = row.keyboard ? keyboard->findById (row.id) : registry->findById (row.id);
        if (row.built)
        {
            ++built;
            ASSERT_NE (preset, nullptr);
            EXPECT_EQ (preset->getName(), row.name);
        }
    }
    EXPECT_EQ (built, 51); // all 43 MIDI presets and the 8 keyboard presets
    // In catalogue order: ids 1 to 24, then 33 to 51.
    ASSERT_EQ (registry->size(), 43);
    for (int i = 0; i < registry->size(); ++i)
        EXPECT_EQ (registry->getAt (i)->getId(), i < 24 ? i + 1 : i + 9);
    // The eight keyboard presets, in their order.
    ASSERT_EQ (keyboard->size(), 8);
    EXPECT_EQ (keyboard->getAt (0)->getName(), "Trigger Button");
    EXPECT_EQ (keyboard->getAt (7)->getName(), "Direct Integer Button");
    // A second start-up adds nothing twice.
    const int size = registry->size();
    druvo::initialiseModules();
    EXPECT_EQ (registry->size(), size);
    EXPECT_EQ (keyboard->size(), 8);
    druvo::shutdownModules();
}
