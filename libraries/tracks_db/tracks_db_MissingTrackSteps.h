#pragma once

// The steps that check the collection for missing files, hand the missing
// tracks to a resolver, and relocate one track; and the commands that run
// them from menus.

#include <tracks_db/tracks_db_MissingTracks.h>

#include <lube/objects/lube_StepCommand.h>

#include <memory>
#include <vector>

namespace tracks_db
{
/** A step over the collection (its music node's Uri). Every name here is
    the translated title followed by "...". */
class LibraryStep : public skarn::Step
{
public:
    LibraryStep (const char* title, bool inProgressWindow, const stuff::Uri& library);
    const stuff::Uri& getLibraryUri() const noexcept { return libraryLocation; }
    core::Ref<stuff::Rows> getLibraryRows() const;

private:
    stuff::Uri libraryLocation;
};

class LibraryTrackStep : public LibraryStep
{
public:
    LibraryTrackStep (const char* title, bool inProgressWindow, const stuff::Uri& library, const stuff::Uri& trackUri)
        : LibraryStep (title, inProgressWindow, library), trackLocation (trackUri) {}
    const stuff::Uri& getTrackUri() const noexcept { return trackLocation; }

private:
    stuff::Uri trackLocation;
};

class LibraryTracksStep : public LibraryStep
{
public:
    LibraryTracksStep (const char* title, bool inProgressWindow, const stuff::Uri& library, const stuff::Uri& selection)
        : LibraryStep (title, inProgressWindow, library), selectionLocation (selection) {}
    const stuff::Uri& getTracksUri() const noexcept { return selectionLocation; }

private:
    stuff::Uri selectionLocation;
};

class LibraryNodeStep : public LibraryStep
{
public:
    LibraryNodeStep (const char* title, bool inProgressWindow, const stuff::Uri& library, const stuff::Uri& nodeUri)
        : LibraryStep (title, inProgressWindow, library), nodeLocation (nodeUri) {}
    const stuff::Uri& getNodeUri() const noexcept { return nodeLocation; }

private:
    stuff::Uri nodeLocation;
};

/** "Relocating Track": re-checks the one track's file and, when it is
    missing or could not be accessed, asks for its new file. */
class RelocateTrackStep : public LibraryTrackStep
{
public:
    RelocateTrackStep (const stuff::Uri& library, const stuff::Uri& trackUri);
    bool perform (skarn::ProgressReporter& progress) override;
};

/** "Checking Missing Collection Tracks", in a progress window: every
    collection track's file is tested on the window's worker, and the marks
    are set on the message thread once it ended. */
class CheckMissingLibraryTracksStep : public LibraryStep
{
public:
    explicit CheckMissingLibraryTracksStep (const stuff::Uri& library);
    bool run() override;
    bool perform (skarn::ProgressReporter& progress) override;

private:
    TrackPaths gathered;
    std::vector<bool> exists;
};

/** "Resolving Missing Tracks": a selection, mapped onto the collection,
    checked and handed to the resolver. */
class ResolveMissingTracksStep : public LibraryTracksStep
{
public:
    ResolveMissingTracksStep (const stuff::Uri& library, const stuff::Uri& selection, std::unique_ptr<MissingTracksResolver> resolver);
    bool perform (skarn::ProgressReporter& progress) override;

private:
    std::unique_ptr<MissingTracksResolver> resolver;
};

/** "Resolving All Missing Tracks": the same for every row of a node. */
class ResolveAllMissingTracksStep : public LibraryNodeStep
{
public:
    ResolveAllMissingTracksStep (const stuff::Uri& library, const stuff::Uri& node, std::unique_ptr<MissingTracksResolver> resolver);
    bool perform (skarn::ProgressReporter& progress) override;

private:
    std::unique_ptr<MissingTracksResolver> resolver;
};

/** "Resolving Missing Collection Tracks": the collection's rows, as they are
    marked, handed to the resolver. */
class ResolveMissingLibraryTracksWithoutCheckingStep : public LibraryStep
{
public:
    ResolveMissingLibraryTracksWithoutCheckingStep (const stuff::Uri& library, std::unique_ptr<MissingTracksResolver> resolver);
    bool perform (skarn::ProgressReporter& progress) override;

private:
    std::unique_ptr<MissingTracksResolver> resolver;
};

/** Runs its sub-steps in order, stopping at the first that fails; deletes
    them in order. */
class MultiStep : public skarn::Step
{
public:
    using skarn::Step::Step;
    ~MultiStep() override;
    void add (std::unique_ptr<skarn::Step> step) { steps.push_back (std::move (step)); }
    int getNumSteps() const noexcept { return (int) steps.size(); }
    skarn::Step* getStep (int i) const { return steps[(size_t) i].get(); }
    bool perform (skarn::ProgressReporter& progress) override;

private:
    std::vector<std::unique_ptr<skarn::Step>> steps;
};

/** "Resolving Missing Collection Tracks": the check, then the resolver over
    the whole collection. */
class ResolveMissingLibraryTracksStep : public MultiStep
{
public:
    ResolveMissingLibraryTracksStep (const stuff::Uri& library, std::unique_ptr<MissingTracksResolver> resolver);
};

/** The rows of a playlist, the history or a sample bank mapped onto the
    collection rows of the same tracks (tracks outside the collection left
    out); collection rows, and no or empty rows, as they are. */
core::Ref<stuff::Rows> mapOntoCollection (stuff::Rows& collection, stuff::Rows* rows);

// The commands (the step's name their identifier); each owns its step, and
// the resolver given is handed over to it.
std::unique_ptr<lube::StepCommand> createRelocateTrackCommand (const stuff::Uri& library, const stuff::Uri& track);
std::unique_ptr<lube::StepCommand> createResolveMissingTracksCommand (const stuff::Uri& library, const stuff::Uri& selection,
                                                                      std::unique_ptr<MissingTracksResolver> resolver);
std::unique_ptr<lube::StepCommand> createResolveAllMissingTracksCommand (const stuff::Uri& library, const stuff::Uri& node,
                                                                         std::unique_ptr<MissingTracksResolver> resolver);
std::unique_ptr<lube::StepCommand> createResolveMissingLibraryTracksCommand (const stuff::Uri& library,
                                                                             std::unique_ptr<MissingTracksResolver> resolver);
}
