// The skin engine's layout manager and the Info sections' factory serve the
// whole process, as in the program, which deletes them while its windows and
// the desktop still exist: the engine's panels made by these tests ask for
// the one, the Info pane's tests for the other. This test program deletes
// both after the last test; left to the framework's shut-down, the sections'
// editors would ask for the desktop after it went.

#include <gorvi/gorvi_InfoSectionFactory.h>
#include <maquillage/maquillage_LayoutManager.h>

#include <gtest/gtest.h>

namespace
{
struct ProcessWideShutdown : ::testing::Environment
{
    void TearDown() override
    {
        delete gorvi::InfoSectionFactory::getExistingInstance();
        maquillage::LayoutManager::deleteInstance();
    }
};
const auto* const processWideShutdown = ::testing::AddGlobalTestEnvironment (new ProcessWideShutdown());
} // namespace
