#include <druvo/controllers/druvo_CdjDrivers.h>
#include <druvo/controllers/druvo_HidPlayerSlots.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>
#include <druvo/base/druvo_SettingIds.h>

#include <midi/midi_MidiInputs.h>
#include <settings/settings_SettingsManager.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <vector>

#include "ScopedEngine.h"

using namespace druvo;

namespace
{
struct SlotsReset
{
    SlotsReset() { clear(); }
    ~SlotsReset() { clear(); }
    static void clear()
    {
        setHidPlayerSlot (0, nullptr);
        setHidPlayerSlot (1, nullptr);
    }
};
} // namespace

TEST (HidPlayerSlots, TheFreeSlotWalks)
{
    SlotsReset reset;
    int deviceA = 0, deviceB = 0;

    struct Case
    {
        const void* slot0;
        const void* slot1;
        int from;
        int next, previous;
    };
    const Case cases[] = {
        { nullptr, nullptr, 0, 0, 0 },
        { nullptr, nullptr, 1, 1, 1 },
        { &deviceA, nullptr, 0, 1, 1 },
        { &deviceA, nullptr, 1, 1, 1 },
        { nullptr, &deviceB, 1, 0, 0 },
        { &deviceA, &deviceB, 0, noFreeHidPlayerSlot, noFreeHidPlayerSlot },
        { &deviceA, &deviceB, 1, noFreeHidPlayerSlot, noFreeHidPlayerSlot },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.slot0 != nullptr ? "taken" : "free") + "/" + (c.slot1 != nullptr ? "taken" : "free")
                      + " from " + juce::String (c.from));
        setHidPlayerSlot (0, c.slot0);
        setHidPlayerSlot (1, c.slot1);
        EXPECT_EQ (nextFreeHidPlayerSlot (c.from), c.next);
        EXPECT_EQ (previousFreeHidPlayerSlot (c.from), c.previous);
    }

    setHidPlayerSlot (0, &deviceA);
    EXPECT_TRUE (isHidPlayerSlotUsed (0));
    EXPECT_EQ (getHidPlayerSlot (0), &deviceA);
    setHidPlayerSlot (2, &deviceB); // not a slot
    for (int index : { 2, -1, 3 })
    {
        EXPECT_FALSE (isHidPlayerSlotUsed (index)) << index;
        EXPECT_EQ (getHidPlayerSlot (index), nullptr) << index;
    }
}

TEST (HidPlayerSlots, PositiveModuloAndCentredTitles)
{
    const int cases[][3] = { { 5, 2, 1 }, { -1, 2, 1 }, { -4, 3, 2 }, { 0, 7, 0 }, { -7, 7, 0 }, { 13, 4, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (positiveModulo (c[0], c[1]), c[2]) << c[0] << " mod " << c[1];

    EXPECT_EQ (formatDeviceTitle ("abc", 8), "  abc");
    EXPECT_EQ (formatDeviceTitle ("abcd", 8), "  abcd");
    EXPECT_EQ (formatDeviceTitle ("12345678", 8), "12345678");
    EXPECT_EQ (formatDeviceTitle ("123456789", 8), "123456789");
    EXPECT_EQ (formatDeviceTitle ("", 5), "  ");
}

namespace
{
std::vector<juce::String> calls;

template <int model>
void install() { calls.push_back ("install " + juce::String (model)); }
template <int model>
void uninstall() { calls.push_back ("uninstall " + juce::String (model)); }

/** Names test functions for the 400 and the 2000 and none for the other models. */
struct FakeDrivers
{
    FakeDrivers()
    {
        calls.clear();
        setCdjDriverFunctions (CdjModel::cdj400, install<1>, uninstall<1>);
        setCdjDriverFunctions (CdjModel::cdj2000, install<4>, uninstall<4>);
    }
    ~FakeDrivers()
    {
        for (int m = 0; m < numCdjModels; ++m)
            setCdjDriverFunctions ((CdjModel) m, nullptr, nullptr);
        midi::MidiInputs::deleteInstance();
        getCdjHotCueFlags().cdj2000 = false;
        getCdjHotCueFlags().cdj2000Nexus = false;
    }
};
} // namespace

TEST (CdjDrivers, TheSixModelsInOrder)
{
    const char* const models[] = { "CDJ-350", "CDJ-400", "CDJ-850", "CDJ-900", "CDJ-2000", "CDJ-2000nexus" };
    const auto& drivers = getCdjDrivers();
    for (int i = 0; i < numCdjModels; ++i)
    {
        EXPECT_STREQ (drivers[(size_t) i].modelName, models[i]);
        EXPECT_EQ (juce::String (drivers[(size_t) i].portName), "PIONEER " + juce::String (models[i]));
        EXPECT_EQ (juce::String (drivers[(size_t) i].midiPortName), "PIONEER " + juce::String (models[i]) + " MIDI");
    }
}

TEST (CdjDrivers, SetUpInstallsTheBuiltDriversWithdrawsTheirPortsAndFollowsTheHotCueSetting)
{
    druvo::test::ScopedEngine engine;
    FakeDrivers fakes;
    QuorvelSettingsProvider::Options options;
    options.outputConfigurationCount = [] { return 5; };
    tandro::test::TempFolder collection;
    options.collectionFolder = [&] { return collection.getFile(); };
    QuorvelSettingsProvider provider (1, true, options);
    settings::SettingsManager manager;
    manager.addProvider (provider);
    manager.setValue (SettingIds::pioneerHotCuesFor2000series, settings::PropertyValue (true));

    registerCdjMidiPortNames (&manager);
    EXPECT_EQ (calls, (std::vector<juce::String> { "install 1", "install 4" }));
    auto& inputs = midi::MidiInputs::getInstance();
    for (const char* name : { "PIONEER CDJ-400", "PIONEER CDJ-400 MIDI", "PIONEER CDJ-2000", "PIONEER CDJ-2000 MIDI" })
        EXPECT_TRUE (inputs.isIgnoredName (name)) << name;
    for (const char* name : { "PIONEER CDJ-350", "PIONEER CDJ-900 MIDI", "PIONEER CDJ-2000nexus" })
        EXPECT_FALSE (inputs.isIgnoredName (name)) << name; // no driver: the MIDI ports stay usable

    // The current value reached the flags when the listener was registered.
    EXPECT_TRUE (getCdjHotCueFlags().cdj2000);
    EXPECT_TRUE (getCdjHotCueFlags().cdj2000Nexus);

    manager.setValue (SettingIds::pioneerHotCuesFor2000series, settings::PropertyValue (false));
    EXPECT_FALSE (getCdjHotCueFlags().cdj2000);
    EXPECT_FALSE (getCdjHotCueFlags().cdj2000Nexus);

    // Other settings leave the flags alone.
    getCdjHotCueFlags().cdj2000 = true;
    manager.setValue (SettingIds::securityMode, settings::PropertyValue (false));
    manager.setValue (SettingIds::syncMode, settings::PropertyValue ((int32_t) 1));
    EXPECT_TRUE (getCdjHotCueFlags().cdj2000);

    calls.clear();
    removeShutdownSettingsListener();
    EXPECT_EQ (calls, (std::vector<juce::String> { "uninstall 1", "uninstall 4" }));
    manager.setValue (SettingIds::pioneerHotCuesFor2000series, settings::PropertyValue (true));
    EXPECT_FALSE (getCdjHotCueFlags().cdj2000Nexus); // no longer listening
    manager.removeProvider (provider);
}
