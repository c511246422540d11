#pragma once

// The hooks through which the browser's menus get commands that need the
// decks and the samplers: each holds one creator function that
// the program editor installs at start-up. A hook without creator gives no
// command. Beside them the "load" command of the load-in-player hook, and the
// tracks that the decks load for a selection or a drop: rows of the open
// collection as they are, rows of other libraries and files once they are
// brought into the collection's music.

#include <druvo/deck/druvo_DeckAccess.h>

#include <core/core_RefCounted.h>
#include <stuff/stuff_Command.h>
#include <stuff/stuff_Uri.h>

#include <functional>
#include <memory>

namespace tracks { class Track; }

namespace druvo
{
template <class... Args>
class CommandFactory
{
public:
    using Creator = std::function<std::unique_ptr<lube::Command> (Args...)>;

    void setCreator (Creator c)
    {
        const juce::ScopedLock sl (lock);
        creator = std::move (c);
    }

    /** The creator's command, or none without a creator. */
    std::unique_ptr<lube::Command> create (Args... args) const
    {
        Creator c;
        {
            const juce::ScopedLock sl (lock);
            c = creator;
        }
        return c ? c (args...) : nullptr;
    }

    bool hasCreator() const
    {
        const juce::ScopedLock sl (lock);
        return creator != nullptr;
    }

private:
    juce::CriticalSection lock;
    Creator creator;
};

/** (selection, deck 0 for A or 1 for B, force, audio, video): "load". */
struct LoadInPlayerCommandFactory : CommandFactory<const stuff::Uri&, int, bool, bool, bool>
{
    static LoadInPlayerCommandFactory& getInstance();
};

/** (selection, sampler 0 for C or 1 for D, pad 0 .. 7). */
struct LoadInSamplerCommandFactory : CommandFactory<const stuff::Uri&, int, int>
{
    static LoadInSamplerCommandFactory& getInstance();
};

/** (bank, sampler 0 for C or 1 for D): "load-samplebank". */
struct LoadSampleBankCommandFactory : CommandFactory<const stuff::Uri&, int>
{
    static LoadSampleBankCommandFactory& getInstance();
};

// The analyse and cancel-analysis hooks are AnalyzeCommandFactory and
// CancelAnalysisCommandFactory (druvo_AnalysisTaskOwner.h).

/** "load" (deck 0 for A, 1 for B, DeckAccess::activeDeck): the decks'
    loadSelection at execution, so the active deck is the one active then.
    Answers "OK" whether or not a deck took the track: the deck says itself
    why it refused. */
class LoadPlayerCommand : public stuff::Command
{
public:
    /** The decks are not owned and outlive the command. */
    LoadPlayerCommand (DeckAccess& decks, const stuff::Uri& selection, int deckIndex, const DeckLoadOptions& options);

    juce::String getName() const override { return "load"; }
    std::unique_ptr<lube::CommandResult> execute() override;

    const stuff::Uri& getUri() const noexcept { return uri; }
    int getDeckIndex() const noexcept { return deckIndex; }
    const DeckLoadOptions& getOptions() const noexcept { return options; }

    /** The creator of LoadInPlayerCommandFactory: load commands over the decks
        for (selection, deck, force, audio, video). */
    static LoadInPlayerCommandFactory::Creator creatorFor (DeckAccess& decks);

private:
    DeckAccess& decks;
    stuff::Uri uri;
    int deckIndex;
    DeckLoadOptions options;
};

/** The track a deck loads for a selection: the first selected row's track
    when it belongs to the open collection, otherwise the first track that
    importing the selection brings into the collection. Null when the
    selection holds no row or nothing could be brought in. */
core::Ref<tracks::Track> collectionTrackToLoad (const stuff::Uri& selection);

/** Drops the payload (a key of the drag-and-drop pool) on the open
    collection's music, as a forced drop at the end, while the background
    jobs that write to the collection pause (for a bounded time, the reason
    is logged when one does not pause; unless pauseJobs is false, when they
    run on and the collection's connection lock keeps their writes apart);
    the first track it brought there, or null. */
core::Ref<tracks::Track> importFirstTrack (const juce::String& payloadKey, const juce::String& reason, bool pauseJobs = true);

/** Imports the dropped files into the open collection's music; the first
    track the import brought there, or null when it failed (the import
    reports why) or brought nothing. */
core::Ref<tracks::Track> importFirstDroppedFile (const juce::StringArray& files);

/** The first of the rows that a command brought into the open collection's
    music: the one with the lowest id, which is the first file of an import
    or the oldest of the rows. Null when the command moved nothing. */
core::Ref<tracks::Track> firstTransferredTrack (lube::Command& command);
} // namespace druvo
