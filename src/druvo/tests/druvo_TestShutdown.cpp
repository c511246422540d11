// The skin engine's layout manager and the MIDI preset registry serve the
// whole process, as in the program, which deletes them at quit. This test
// program deletes them after the last test, so it leaves nothing of them
// behind (a preset keeps its parsed graph document).

#include <maquillage/maquillage_LayoutManager.h>
#include <midi/midi_MidiMappingPreset.h>

#include <gtest/gtest.h>

namespace
{
struct ProcessWideShutdown : ::testing::Environment
{
    void TearDown() override
    {
        maquillage::LayoutManager::deleteInstance();
        midi::MidiPresetRegistry::shutdown();
    }
};
const auto* const processWideShutdown = ::testing::AddGlobalTestEnvironment (new ProcessWideShutdown());
} // namespace
