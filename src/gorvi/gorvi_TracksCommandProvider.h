#pragma once

// The context menus and Delete-key commands of the browser's track tables:
// one sub-provider per kind of list, the first that takes the selection's Uri
// building the whole menu; and the collection's own track commands that the
// menus run (removal from the collection, resetting the played state).

#include <stuff/stuff_RowsCommandProvider.h>

namespace druvo { class DeckAccess; }

namespace gorvi
{
/** What a menu knows of its selection: the rows, their number and, for a
    single track, whether its file is missing (tested once, when asked). */
struct TrackSelectionSummary
{
    explicit TrackSelectionSummary (const stuff::Uri& selection);

    bool isSingle() const noexcept { return count == 1; }
    /** Single and its file is missing; never true for several tracks. */
    bool isMissing();
    /** Not (single and missing). */
    bool isPresent() { return ! isMissing(); }

    bool missingKnown = false;
    bool missing = false;
    stuff::Uri selectionUri;
    core::Ref<stuff::Rows> rows;
    int32_t count = 0;
};

/** Questions the menus ask the rest of the program: whether autoplay is busy
    (a transition pending) or enabled, which the installed autoplay
    controller answers, and whether a track of the rows is loaded in a deck
    that cannot be emptied now, which the decks of the living context answer:
    the browser panel holds one over the decks it was given. Message thread. */
class TrackMenuContext
{
public:
    /** The menus ask these decks (not owned) while the context lives; a
        context made while another lives stands in for it until it goes. */
    explicit TrackMenuContext (druvo::DeckAccess& decks);
    ~TrackMenuContext();

    static bool isAutoPlayBusy();
    static bool isAutoPlayEnabled();
    /** False while no context lives. */
    static bool isLoadedInBusyDeck (stuff::Rows& rows);

private:
    druvo::DeckAccess& decks;
    TrackMenuContext* previous;

    JUCE_DECLARE_NON_COPYABLE (TrackMenuContext)
};

/** The kinds of list whose menus the providers build. */
enum class TrackListKind
{
    playlist, sampleBank, smartPlaylist, collection, autoplay, prepare, history, itunes, files
};

/** One sub-provider: the kind's menu for selections lying within its Uri. */
class TracksKindCommandProvider : public stuff::SingleRowsCommandProvider
{
public:
    explicit TracksKindCommandProvider (TrackListKind kindToUse) : kind (kindToUse) {}
    bool accepts (const stuff::Uri& selection) const;
    bool addMenuCommands (lube::CommandPopupMenu& menu, const stuff::Uri& selection) override;
    std::unique_ptr<lube::Command> createRemoveCommand (const stuff::Uri& selection, const juce::ModifierKeys& modifiers) override;
    TrackListKind getKind() const noexcept { return kind; }

private:
    TrackListKind kind;
};

class TracksCommandProvider : public stuff::RowsCommandProvider
{
public:
    /** The nine sub-providers: playlist, sample bank, smart playlist,
        collection, autoplay, prepare, history, iTunes, files. */
    TracksCommandProvider();
    /** None for a selection that resolves to no rows. */
    std::unique_ptr<lube::Command> createRemoveCommand (const stuff::Uri& rows, const juce::ModifierKeys& modifiers) override;
};

/** Whether a collection track of the selection has an entry in the history
    ("HistoryTracks"); false outside a collection. */
bool belongsToHistory (const stuff::Uri& selection);

/** "remove-player-track": removes tracks from the collection. A selection
    holding a track of the history always asks; otherwise it asks first
    (unless Ctrl is held, or the entry was chosen with the right button while
    Ctrl is held); when a track sits in a deck that cannot be emptied now,
    the warning that playback stops replaces the question. */
class RemoveTracksCommand : public stuff::Command
{
public:
    RemoveTracksCommand (const stuff::Uri& selection, const juce::ModifierKeys& modifiersToUse) : uri (selection), modifiers (modifiersToUse) {}
    juce::String getName() const override { return "remove-player-track"; }
    std::unique_ptr<lube::CommandResult> execute() override;
    const stuff::Uri& getUri() const noexcept { return uri; }
    const juce::ModifierKeys& getModifiers() const noexcept { return modifiers; }

private:
    stuff::Uri uri;
    juce::ModifierKeys modifiers;
};

/** "resetPlayedStatusTrackFileCommand": the selected tracks lose their
    played mark. */
class ResetPlayedStatusCommand : public stuff::Command
{
public:
    explicit ResetPlayedStatusCommand (const stuff::Uri& selection) : uri (selection) {}
    juce::String getName() const override { return "resetPlayedStatusTrackFileCommand"; }
    std::unique_ptr<lube::CommandResult> execute() override;

private:
    stuff::Uri uri;
};
} // namespace gorvi
