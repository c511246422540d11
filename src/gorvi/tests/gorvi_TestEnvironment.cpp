// What every test of this program shares: the test behaviour of the dialogs
// and alerts (the engine's ScopedBehaviour.h), in use from the first test to
// the last.
//
// The skin engine's layout manager and the Info sections' factory serve the
// whole process, as in the program, which deletes them while its windows and
// the desktop still exist: the engine's panels made by these tests ask for
// the one, the Info pane's tests for the other. This test program deletes
// both after the last test; left to the framework's shut-down, the sections'
// editors would ask for the desktop after it went.

#include <ScopedBehaviour.h>

#include <gorvi/gorvi_InfoSectionFactory.h>
#include <maquillage/maquillage_LayoutManager.h>

#include <gtest/gtest.h>

namespace
{
struct ProcessWideEnvironment : ::testing::Environment
{
    void SetUp() override { behaviour.start(); }

    void TearDown() override
    {
        behaviour.stop();
        gorvi::InfoSectionFactory::deleteInstance();
        maquillage::LayoutManager::deleteInstance();
    }

    druvo::test::TestBehaviourInUse behaviour;
};
const auto* const processWideEnvironment = ::testing::AddGlobalTestEnvironment (new ProcessWideEnvironment());
} // namespace
