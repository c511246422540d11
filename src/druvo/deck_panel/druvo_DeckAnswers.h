#pragma once

// The decks' answers to the external control devices' direct questions: each
// deck panel publishes a snapshot of its deck (positions, cue, slip, locators,
// loop, track texts and overview peaks) whenever the deck reports a change,
// and the questions read only these snapshots, so that a driver may ask from
// any thread while the message thread changes the decks. A deck byte names
// the deck: 254 the active one, else 1 for deck A, 2 for deck B.

#include <druvo/deck/druvo_PlayerComponent.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace druvo
{
class Player;

class DeckAnswers : public PlayerComponent
{
public:
    static constexpr juce::uint8 activeDeck = 254;
    static constexpr int maxDecks = 2;

    /** What the questions answer for one deck; times in ms. */
    struct Snapshot
    {
        double elapsedMs = 0.0, lengthMs = 0.0, slipMs = 0.0;
        /** -1 without a cue point (no processor, track or media source). */
        double cueMs = -1.0;
        std::array<double, 8> locatorMs { -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0 };
        /** Both 0 unless the loop range is valid and active. */
        double loopStartMs = 0.0, loopEndMs = 0.0;
        juce::String title, artist, album, genre;
        double bpm = 0.0;
        /** The overview's source bytes (the left peaks); null or empty
            without an analysis. */
        std::shared_ptr<const std::vector<std::uint8_t>> peaks;
    };

    /** The deck as it stands now (message thread). With readPeaks false the
        peaks are left null. */
    static Snapshot read (const Player& deck, bool readPeaks);
    /** Reads the deck's track's stored peaks (left row); empty without. */
    static std::shared_ptr<const std::vector<std::uint8_t>> readPeaks (const Player& deck);

    DeckAnswers() = default;
    ~DeckAnswers() override;

    /** Replaces deck index's snapshot (index 1 to maxDecks; others ignored). */
    void publish (int index, Snapshot snapshot);
    /** The deck at index has nothing to answer any more. */
    void withdraw (int index);
    /** The deck that byte 254 names (1 or 2; 0 none). */
    void setActiveDeck (int index) noexcept { active.store (index); }

    /** The snapshot a deck byte names; null for bytes naming no deck. */
    std::shared_ptr<const Snapshot> get (juce::uint8 deck) const;

    // PlayerComponent
    double outputTimeSeconds (juce::uint8 deck) override;
    double outputTimeSeconds2 (juce::uint8 deck) override;
    double outputTimeSeconds3 (juce::uint8 deck) override;
    double outputLengthSeconds (juce::uint8 deck) override;
    double outputLocator (juce::uint8 deck, int n) override;
    void outputLoopValue (juce::uint8 deck, double& start, double& end) override;
    juce::String outputTrackText (juce::uint8 deck) override;
    juce::String outputTrackText2 (juce::uint8 deck) override;
    juce::String outputTrackText3 (juce::uint8 deck) override;
    juce::String outputTrackGenre (juce::uint8 deck) override;
    double outputTrackTempo (juce::uint8 deck) override;
    void outputPeaks (juce::uint8 deck, juce::uint8* bytes, int& n) override;

private:
    /** One member of the snapshot a deck byte names, else the fallback. */
    template <typename T>
    T field (juce::uint8 deck, T Snapshot::*member, T fallback) const;

    // Each deck's snapshot is swapped whole; the lock is held only while
    // the pointer is copied or replaced, never while a snapshot is made.
    mutable std::array<std::mutex, maxDecks> locks;
    std::array<std::shared_ptr<const Snapshot>, maxDecks> decks;
    std::atomic<int> active { 0 };

    JUCE_DECLARE_NON_COPYABLE (DeckAnswers)
};
} // namespace druvo
