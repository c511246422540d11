// What every test of this program shares: the test behaviour of the dialogs
// and alerts (ScopedBehaviour.h), in use from the first test to the last.
//
// The skin engine's layout manager and the MIDI preset registry serve the
// whole process, as in the program, which deletes them at quit. This test
// program deletes them after the last test, so it leaves nothing of them
// behind (a preset keeps its parsed graph document).

#include "ScopedBehaviour.h"

#include <maquillage/maquillage_LayoutManager.h>
#include <midi/midi_MidiMappingPreset.h>

#include <gtest/gtest.h>

namespace
{
struct ProcessWideEnvironment : ::testing::Environment
{
    void SetUp() override { behaviour.start(); }

    void TearDown() override
    {
        behaviour.stop();
        maquillage::LayoutManager::deleteInstance();
        midi::MidiPresetRegistry::shutdown();
    }

    druvo::test::TestBehaviourInUse behaviour;
};
const auto* const processWideEnvironment = ::testing::AddGlobalTestEnvironment (new ProcessWideEnvironment());
} // namespace
