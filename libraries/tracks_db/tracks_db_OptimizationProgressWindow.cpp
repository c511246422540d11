#include <tracks_db/tracks_db_OptimizationProgressWindow.h>

#include <tracks_db/tracks_db_Collection.h>

namespace tracks_db
{
OptimizationProgressWindow::OptimizationProgressWindow (core::Ref<CollectionRepository> r)
    : skarn::SkarnThreadWithProgressWindow (juce::translate ("Optimizing the collection") + "...", false, 10000),
      repository (std::move (r))
{
    setStatusMessage (juce::translate ("This can take up to several minutes"));
    setProgress (-1.0);
}

OptimizationProgressWindow::~OptimizationProgressWindow()
{
    stopWorker (-1);
}

void OptimizationProgressWindow::run()
{
    result = repository != nullptr && repository->getDatabase().vacuum();
}
}
