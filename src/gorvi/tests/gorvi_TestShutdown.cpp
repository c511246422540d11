// The skin engine's layout manager serves the whole process, as in the
// program, which deletes it when its main window goes: the engine's panels
// made by these tests ask for it. This test program deletes it after the
// last test, so it leaves nothing of the engine behind.

#include <maquillage/maquillage_LayoutManager.h>

#include <gtest/gtest.h>

namespace
{
struct LayoutShutdown : ::testing::Environment
{
    void TearDown() override { maquillage::LayoutManager::deleteInstance(); }
};
const auto* const layoutShutdown = ::testing::AddGlobalTestEnvironment (new LayoutShutdown());
} // namespace
