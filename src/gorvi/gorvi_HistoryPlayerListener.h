#pragma once

// The deck listener of the browser panel that writes the play history: every
// collection track loaded into deck A or B gets one more play and its
// last-played date, and an entry in the current history session (filed under
// its year and month folders) that is stamped with its start when the deck
// first plays it and with its stop and play time when it leaves the deck. An
// entry never played is taken out again.

#include <druvo/deck/druvo_GorviPlayer.h>
#include <stuff/stuff_Node.h>

#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <pipes/pipes_StringPort.h>
#include <pipes/pipes_TriggerPort.h>

#include <array>
#include <functional>
#include <vector>

namespace gorvi
{
class HistoryPlayerListener : public PlayerListener, public pipes::PortHolder, public stuff::NodeListener
{
public:
    using PlayerPort = pipes::RefConnectionPort<Player>;
    using NodePort = pipes::RefConnectionPort<stuff::Node>;

    HistoryPlayerListener();
    /** Closes the session first. */
    ~HistoryPlayerListener() override;

    /** Deck A (1) and deck B (2). */
    pipes::Input<PlayerPort> deckAInput, deckBInput;
    /** The collection's "History" node; its model's two triggers drive the
        two trigger inputs. */
    pipes::Input<NodePort> historyRootInput;
    /** A new session asked for; the current session ended. */
    pipes::Input<pipes::TriggerPort> newListInput, closeListInput;
    /** The time format that names a new session ("%c" at first); cleaned
        before it is used. */
    pipes::StringPort namingPatternInput;

    void trackLoaded (Player* deck, const PlayerListener* requester, core::Ref<tracks::Track> track) override;
    void trackUnloaded (Player* deck, const PlayerListener* requester, core::Ref<tracks::Track> track) override;
    /** The deck plays its track: the deck's entry awaiting its start gets it. */
    void trackUpdated (Player* deck, core::Ref<tracks::Track> track, double value) override;

    /** Forgets the open entries and those awaiting their start, writing
        nothing (the collection changed, or the panel goes). */
    void clearPending();
    /** Completes the open entries (newest first; one never played is taken
        out), then drops the current session. */
    void closeSession();
    /** Closes a current session, then makes a new one at once. */
    void startNewSession();

    /** The session receiving the entries, or null. */
    stuff::Node* getCurrentList() const noexcept { return currentList.get(); }
    int getNumOpenEntries() const noexcept { return (int) open.size(); }

    /** Tests: the clock that says "now" (the current time by default). */
    void setClock (std::function<juce::Time()> clockToUse) { clock = std::move (clockToUse); }

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "HistoryPlayerListener"; }
    void nodeDeleted (stuff::Node* node) override;

private:
    struct OpenEntry
    {
        core::Ref<tracks::Track> entry;
        core::Ref<tracks::Track> source;
        int slot = 0;
    };

    /** Makes the current session under its year and month folders. */
    bool makeCurrentList();
    /** Closes this deck's newest open entry over the source. */
    void closeEntry (int slot, tracks::Track* source);
    void completeEntry (tracks::Track& entry);
    void removeEntry (tracks::Track& entry);
    void dropCurrentList();
    void takeDeck (pipes::Input<PlayerPort>& input, int deckNumber);
    void takeRoot();

    std::function<juce::Time()> clock;
    core::Ref<stuff::Node> root;
    core::Ref<stuff::Node> currentList;
    std::vector<OpenEntry> open;
    std::array<core::Ref<tracks::Track>, 2> awaitingStart;
};
} // namespace gorvi
