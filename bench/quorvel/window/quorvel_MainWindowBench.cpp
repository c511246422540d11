// The program's main window with the built-in skin: the start from nothing to
// the window shown and laid out at 1280 by 720 (every step of the start-up
// before the interface and of the interface, as the program runs them, the
// settings in a private home folder, no sound card), and one full relayout of
// that window. The process runs on one processor, as a start on a small
// machine does. The shut-down ends process-wide objects for good, so one
// program serves every benchmark and is shut down once they ran: this is a
// program of its own (bench_quorvel_window). It needs a display: run it
// under xvfb-run.

#include <quorvel_DevicelessProgram.h>
#include "../../maquillage/maquillage_BenchFramework.h"

#include <maquillage/maquillage_LayoutManager.h>
#include <program/program_ProgramSettings.h>
#include <skarn/skarn_FullScreenState.h>
#include <skarn/skarn_Window.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <sched.h>

#include <core/core_BrokenPipes.h>

namespace
{
/** The program started up to its shown main window. */
struct MainWindowSession
{
    MainWindowSession()
    {
        program.adoptSettings (program.createSettings());
        auto& settings = *program.getSettings();
        program.initialiseBeforeInterface();
        {
            program::ProgramSettingsProvider provider (program.getWindowOptions(), program.getVersion());
            settings.addProvider (provider);
        }
        program.registerSettingsProviders();
        settings.loadStage (false, false);
        window.setSize (1280, 720);
        if (auto* content = program.createMainComponent (fullScreen, window))
            window.setContentNonOwned (content, false);
        settings.loadStage (true, true);
        settings.notifyAllSettings();
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);
        program.mainWindowShown();
        if (auto* layout = maquillage::LayoutManager::getInstance())
            layout->relayout (false);
    }
    ~MainWindowSession() { program.shutdown(); }

    quorvel::test::DevicelessProgram program;
    skarn::Window window { "main", juce::Colours::black, juce::DocumentWindow::allButtons, true };
    skarn::FullScreenState fullScreen { window };
};

std::unique_ptr<MainWindowSession> session;

MainWindowSession& getSession()
{
    if (session == nullptr)
        session = std::make_unique<MainWindowSession>();
    return *session;
}
}

static void BM_StartToTheMainWindow (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (&getSession());
    auto* layout = maquillage::LayoutManager::getInstance();
    auto* main = layout != nullptr ? layout->getMainComponent() : nullptr;
    if (main == nullptr || main->getWidth() != 1280 || main->getHeight() != 720)
        state.SkipWithError ("the skin did not fill the 1280 by 720 window");
}
// Once: the start runs once per process.
BENCHMARK (BM_StartToTheMainWindow)->Iterations (1)->Unit (benchmark::kMillisecond);

static void BM_MainWindowRelayout (benchmark::State& state)
{
    getSession();
    auto* layout = maquillage::LayoutManager::getInstance();
    if (layout == nullptr || layout->getMainComponent() == nullptr)
    {
        state.SkipWithError ("no layout");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize (layout->relayout (false));
}
BENCHMARK (BM_MainWindowRelayout)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    core::catchBrokenPipes();

    // One processor for the whole process, its threads included.
    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (0, &one);
    sched_setaffinity (0, sizeof one, &one);

    // The settings and the collection go into a private home folder.
    const auto home = juce::File::createTempFile ("bench-home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        // The framework, with the X error handler of a bare display.
        maquillage::bench::framework();
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        session.reset();
        benchmark::Shutdown();
    }
    home.deleteRecursively();
    return result;
}
