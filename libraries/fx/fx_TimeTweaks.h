#pragma once

// The tempo options of an effect's time parameters. Per time parameter four
// options are published (name + "SyncOnBeat", "DiscardOddBeats",
// "BeatDivisions", "SyncOnBeatContinuous"); while sync is on, the parameter
// is driven with a musical division times the beat length, fitted into the
// parameter's range. Indexes are those of the owning effect: the options
// follow its own parameters.
//
// Option values are shared between the control side and the audio thread
// through relaxed atomics. An update made off the message thread (the audio
// thread feeding the tempo) does not notify there: it is relayed to the
// message thread by a polled update.

#include <fx/fx_ParametersWrapper.h>
#include <fx/fx_PolledAsyncUpdater.h>
#include <fx/fx_Tweakable.h>

#include <vector>

namespace fx
{
class TimeTweaks : public Tweakable
{
public:
    enum Option { syncOption = 0, discardOddOption, divisionOption, continuousOption, optionsPerParameter };

    static constexpr double defaultBeatLengthMs = 500.0;

    /** Both must outlive the options. */
    TimeTweaks (Tweakable& effect, ParametersWrapper& wrapper);
    ~TimeTweaks() override;

    int getNumTweaks() const override { return static_cast<int> (infos.size()); }
    const TweakInfo& getTweakInfo (int index) const override;
    Tweak& getTweak (int index) override;
    void setTweak (int index, const Tweak& tweak) override;
    std::string getTweakText (int index, int channel) override;

    /** Drives every synced time parameter (with continuous, only those that
        follow the tempo continuously); notifies the effect when one changed. */
    void updateTimeParameters (bool continuous);

    /** A length of 0 or less counts as 500 ms. */
    void setBeatLength (double ms, bool continuous);
    double getBeatLength (bool continuous) const noexcept;

    /** The time in ms that parameter i would get. */
    double timeForParameter (int parameter, bool continuous) const;

    /** Keeps the user's value of an own parameter, restored when sync goes off. */
    void setFreeValue (int parameter, const Tweak& tweak) noexcept;
    double getFreeValue (int parameter) const noexcept;

    /** The number of the effect's own parameters, which come first. */
    int getOwnCount() const noexcept { return static_cast<int> (entries.size()); }

    /** The division table: 14 entries, or 10 when odd divisions are left out. */
    static int divisionCount (bool discardOdd) noexcept { return discardOdd ? 10 : 14; }
    static double divisionBeats (bool discardOdd, int index) noexcept;
    static const char* divisionLabel (bool discardOdd, int index) noexcept;

    /** The table position of a division value (clamped to 0..1 first). */
    static int divisionIndex (double value, bool discardOdd) noexcept;

private:
    struct Entry
    {
        bool isTime = false;
        MultiTweak<1> sync, discardOdd, division, continuous { 1.0 }, freeValue;
        Tweak& option (int o) noexcept;
    };

    class ChangeRelay final : public PolledAsyncUpdater
    {
    public:
        explicit ChangeRelay (Tweakable& t) : target (t) {}
        void handleAsyncUpdate() override { target.notifyChanged(); }

    private:
        Tweakable& target;
    };

    bool locate (int index, int& entry, int& option) const noexcept;
    void applyTime (int parameter, bool continuous);
    void restoreOrRecompute (int parameter);
    void notifyEffect();

    Tweakable& effect;
    ParametersWrapper& wrapper;
    std::vector<Entry> entries;
    std::vector<TweakInfo> infos;
    std::vector<int> entryOfInfo;
    double beatLength = defaultBeatLengthMs;
    double continuousBeatLength = defaultBeatLengthMs;
    ChangeRelay relay;
};
}
