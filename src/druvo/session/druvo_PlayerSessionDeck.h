#pragma once

// The session graph's view of a real deck: its audio processor, driven
// through the calls the graph makes on every block.

#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/session/druvo_SessionDeck.h>

#include <memory>

namespace druvo
{
class PlayerSessionDeck : public SessionDeck
{
public:
    explicit PlayerSessionDeck (std::unique_ptr<PlayerAudioProcessor> processor);

    PlayerAudioProcessor& getPlayer() noexcept { return *player; }

    juce::AudioProcessor& getProcessor() override { return *player; }
    BeatClock& getBeatClock() override { return *player; }
    bool isPlaying() const override { return player->isPlaying(); }
    double getElapsedPosition() const override { return player->getElapsedPosition(); }
    void copyStateFrom (SessionDeck& other) override;
    void seekTo (double positionMs, int resolution, bool slipJump) override { player->seekTo (positionMs, resolution, slipJump); }
    void adoptPendingBeatGrid() override { player->adoptPendingBeatGrid(); }
    void setBaseTempo (double bpm) override { player->setBaseTempo (bpm); }
    BeatClock* getPendingActionClock() const override { return player->getPendingActionClock(); }
    bool controlMayScratch() const override { return player->mayControlScratch(); }
    /** The deck reads the channel's state from the frames themselves. */
    void setExternalFrames (const ControlFrame* frames, int count, bool present, const ControlChannelStatus&, bool) override
    {
        player->setExternalFrames (frames, count, present);
    }
    bool alignClockTo (BeatClock& source, bool tempoOnly, int resolution, bool tempoArgument) override
    {
        return player->syncTo (source, tempoOnly, resolution, tempoArgument);
    }
    void setControlModeSwitches (bool automaticModeSwitching, bool scratchInKeyLockModes) override
    {
        PlayerAudioProcessor::automaticModeSwitching = automaticModeSwitching;
        PlayerAudioProcessor::scratchInKeyLockModes = scratchInKeyLockModes;
    }

    /** Decks A and B as real players with the Rubber Band stretcher. */
    static SessionDeckFactory createFactory();

private:
    std::unique_ptr<PlayerAudioProcessor> player;
};
} // namespace druvo
