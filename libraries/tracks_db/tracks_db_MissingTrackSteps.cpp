#include "tracks_db_MissingTrackSteps.h"

#include "tracks_db_CollectionTrack.h"

#include <stuff/stuff_FilteredRows.h>
#include <stuff/stuff_RepositoryRegistry.h>

namespace tracks_db
{
namespace
{
/** A track whose file could not be accessed. */
constexpr int32_t inaccessibleFileKind = 2;

/** The step's rows mapped, checked and handed to the resolver. */
bool resolveRows (stuff::Rows* collection, core::Ref<stuff::Rows> rows, MissingTracksResolver* resolver,
                  skarn::ProgressReporter& progress)
{
    if (collection == nullptr)
        return true;
    auto mapped = mapOntoCollection (*collection, rows.get());
    if (mapped == nullptr)
        return true;
    findMissingTracks (*mapped, progress);
    if (resolver != nullptr)
        resolver->resolveMissingTracks (collection, mapped.get());
    return true;
}
} // namespace

LibraryStep::LibraryStep (const char* title, bool inProgressWindow, const stuff::Uri& libraryUri)
    : skarn::Step (TRANS (title) + "...", inProgressWindow), libraryLocation (libraryUri)
{
}

core::Ref<stuff::Rows> LibraryStep::getLibraryRows() const { return stuff::RepositoryRegistry::getRows (libraryLocation); }

//==============================================================================
RelocateTrackStep::RelocateTrackStep (const stuff::Uri& libraryUri, const stuff::Uri& trackUri)
    : LibraryTrackStep ("Relocating Track", false, libraryUri, trackUri)
{
}

bool RelocateTrackStep::perform (skarn::ProgressReporter&)
{
    auto rows = stuff::RepositoryRegistry::getQueriedRows (getTrackUri(), true);
    if (rows == nullptr || rows->getSize().get() != 1)
        return false;
    core::Ref<CollectionTrack> track (CollectionTrack::fromRow (rows->getRow (lube::Index (0)).get()));
    if (track == nullptr)
        return false;
    checkFileExists (*track);
    const auto status = track->getStatus();
    if (! status.contains (tracks::Track::missingFileKind) && ! status.contains (inaccessibleFileKind))
    {
        RelocationDialogs::get().showWarning (TRANS ("Track Relocation Error"), TRANS ("The track is not missing. It cannot be relocated."));
        return false;
    }
    auto collection = getLibraryRows();
    if (! relocateTrack (dynamic_cast<CollectionTracks*> (collection.get()), *track, track->getFilePath()))
        return false;
    setMissing (*track, false);
    return true;
}

//==============================================================================
CheckMissingLibraryTracksStep::CheckMissingLibraryTracksStep (const stuff::Uri& libraryUri)
    : LibraryStep ("Checking Missing Collection Tracks", true, libraryUri)
{
}

bool CheckMissingLibraryTracksStep::run()
{
    auto rows = getLibraryRows();
    gathered = rows != nullptr ? TrackPaths::of (*rows) : TrackPaths();
    exists.clear();
    const bool ok = skarn::Step::run();
    applyMissingMarks (gathered, exists);
    gathered = TrackPaths();
    return ok;
}

bool CheckMissingLibraryTracksStep::perform (skarn::ProgressReporter& progress)
{
    exists = testFiles (gathered.paths, progress);
    return true;
}

//==============================================================================
ResolveMissingTracksStep::ResolveMissingTracksStep (const stuff::Uri& libraryUri, const stuff::Uri& selection,
                                                    std::unique_ptr<MissingTracksResolver> r)
    : LibraryTracksStep ("Resolving Missing Tracks", false, libraryUri, selection), resolver (std::move (r))
{
}

bool ResolveMissingTracksStep::perform (skarn::ProgressReporter& progress)
{
    auto collection = getLibraryRows();
    return resolveRows (collection.get(), stuff::RepositoryRegistry::getQueriedRows (getTracksUri(), true), resolver.get(), progress);
}

ResolveAllMissingTracksStep::ResolveAllMissingTracksStep (const stuff::Uri& libraryUri, const stuff::Uri& nodeUri,
                                                          std::unique_ptr<MissingTracksResolver> r)
    : LibraryNodeStep ("Resolving All Missing Tracks", false, libraryUri, nodeUri), resolver (std::move (r))
{
}

bool ResolveAllMissingTracksStep::perform (skarn::ProgressReporter& progress)
{
    auto collection = getLibraryRows();
    return resolveRows (collection.get(), stuff::RepositoryRegistry::getRows (getNodeUri()), resolver.get(), progress);
}

ResolveMissingLibraryTracksWithoutCheckingStep::ResolveMissingLibraryTracksWithoutCheckingStep (const stuff::Uri& libraryUri,
                                                                                                std::unique_ptr<MissingTracksResolver> r)
    : LibraryStep ("Resolving Missing Collection Tracks", false, libraryUri), resolver (std::move (r))
{
}

bool ResolveMissingLibraryTracksWithoutCheckingStep::perform (skarn::ProgressReporter&)
{
    auto rows = getLibraryRows();
    if (rows != nullptr && resolver != nullptr)
        resolver->resolveMissingTracks (rows.get(), rows.get());
    return true;
}

//==============================================================================
MultiStep::~MultiStep()
{
    for (auto& step : steps)
        step.reset();
}

bool MultiStep::perform (skarn::ProgressReporter& progress)
{
    for (auto& step : steps)
    {
        progress.setStatus (step->getName());
        if (! step->run())
            return false;
    }
    return true;
}

ResolveMissingLibraryTracksStep::ResolveMissingLibraryTracksStep (const stuff::Uri& libraryUri, std::unique_ptr<MissingTracksResolver> resolver)
    : MultiStep (TRANS ("Resolving Missing Collection Tracks") + "...", false)
{
    add (std::make_unique<CheckMissingLibraryTracksStep> (libraryUri));
    add (std::make_unique<ResolveMissingLibraryTracksWithoutCheckingStep> (libraryUri, std::move (resolver)));
}

//==============================================================================
core::Ref<stuff::Rows> mapOntoCollection (stuff::Rows& collection, stuff::Rows* rows)
{
    if (rows == nullptr || rows->getSize().get() == 0)
        return core::Ref<stuff::Rows> (rows);
    auto first = rows->getRow (lube::Index (0));
    if (dynamic_cast<CollectionTrack*> (first.get()) != nullptr)
        return core::Ref<stuff::Rows> (rows);

    lube::IdSelection ids;
    const auto n = rows->getSize().get();
    for (int64_t i = 0; i < n; ++i)
        if (auto* track = dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (i)).get()))
            if (auto* source = track->getSourceTrack())
                ids.add (source->getId());
    lube::IndexSelection keep;
    collection.indicesFromIds (ids, keep);
    keep.setSize (collection.getSize());
    core::Ref<stuff::FilteredRows> view (new stuff::FilteredRows (&collection));
    view->getFilter().setSelection (keep);
    return core::Ref<stuff::Rows> (view.get());
}

//==============================================================================
std::unique_ptr<lube::StepCommand> createRelocateTrackCommand (const stuff::Uri& libraryUri, const stuff::Uri& track)
{
    return std::make_unique<lube::StepCommand> (std::make_unique<RelocateTrackStep> (libraryUri, track));
}

std::unique_ptr<lube::StepCommand> createResolveMissingTracksCommand (const stuff::Uri& libraryUri, const stuff::Uri& selection,
                                                                      std::unique_ptr<MissingTracksResolver> resolver)
{
    return std::make_unique<lube::StepCommand> (std::make_unique<ResolveMissingTracksStep> (libraryUri, selection, std::move (resolver)));
}

std::unique_ptr<lube::StepCommand> createResolveAllMissingTracksCommand (const stuff::Uri& libraryUri, const stuff::Uri& nodeUri,
                                                                         std::unique_ptr<MissingTracksResolver> resolver)
{
    return std::make_unique<lube::StepCommand> (std::make_unique<ResolveAllMissingTracksStep> (libraryUri, nodeUri, std::move (resolver)));
}

std::unique_ptr<lube::StepCommand> createResolveMissingLibraryTracksCommand (const stuff::Uri& libraryUri,
                                                                             std::unique_ptr<MissingTracksResolver> resolver)
{
    return std::make_unique<lube::StepCommand> (std::make_unique<ResolveMissingLibraryTracksStep> (libraryUri, std::move (resolver)));
}
}
