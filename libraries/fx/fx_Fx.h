#pragma once

// The base of every effect: an audio unit that the engine configures,
// prepares, processes and releases, and a tweakable whose own parameters and
// tempo options share one index space. On and off go through a request that
// the audio thread takes once per block: the block after a switch-on request
// runs in state 1 (switching on), the block after a switch-off request in
// state 3 (switching off); subclasses fade, trigger or resume accordingly.
//
// process() takes no lock and allocates nothing. The request word and the
// state are atomics; the control side may set a request at any time.

#include <fx/fx_AsyncTweakPoller.h>
#include <fx/fx_ParametersWrapper.h>
#include <fx/fx_TimeTweaks.h>
#include <fx/fx_Tweakable.h>

#include <audio/audio_ChannelsBuffer.h>
#include <audio/audio_Unit.h>

#include <atomic>
#include <memory>
#include <string>

namespace fx
{
/** The current time options of an effect (null without). */
class TimeTweaksController
{
public:
    TimeTweaks* getTimeTweaks() const noexcept { return timeTweaks; }

protected:
    TimeTweaks* timeTweaks = nullptr;
};

/** The current meter poller of an effect (null without). */
class TweakPollerController
{
public:
    AsyncTweakPoller* getTweakPoller() const noexcept { return poller; }

protected:
    AsyncTweakPoller* poller = nullptr;
};

class Fx : public audio::Unit, public Tweakable
{
public:
    enum State { off = 0, switchingOn = 1, on = 2, switchingOff = 3 };
    enum Request { requestOn = 1, requestOff = 3, noRequest = -1 };

    /** Takes the wrapper (may be null); makes time options and a poller when
        the wrapper asks for them. */
    Fx (const std::string& name, std::unique_ptr<ParametersWrapper> wrapper);
    ~Fx() override;

    // audio::Unit
    void configureBuses (audio::BusLayout& layout) override;
    void prepare (const audio::ProcessSetup& setup) override;
    void process (audio::ProcessContext& context) override;
    void release() override;

    // tempo
    virtual void updateTimeParameters (bool continuous);
    virtual void setBeatLength (double ms, bool continuous);
    virtual double getTimeTweakValue (bool continuous) const;

    /** An idle effect keeps its sound state running but leaves the block alone. */
    virtual void setIdle (bool idle);

    // own parameters
    virtual int getNumParameters() const = 0;
    virtual const TweakInfo& getParameterInfo (int index) const = 0;
    virtual Tweak& getParameter (int index) = 0;
    virtual void setParameter (int index, const Tweak& tweak) = 0;
    virtual std::string getParameterText (int index, int channel);

    // Tweakable: own parameters first, then the time options
    int getNumTweaks() const override;
    const TweakInfo& getTweakInfo (int index) const override;
    Tweak& getTweak (int index) override;
    void setTweak (int index, const Tweak& tweak) override;
    std::string getTweakText (int index, int channel) override;

    /** 0 requests switching off, 2 switching on; others request nothing.
        Any thread; the request is taken at the start of the next block. */
    void setState (int requested);
    int getState() const noexcept { return state.load (std::memory_order_acquire); }
    int getPendingRequest() const noexcept { return pendingRequest.load (std::memory_order_acquire); }

    std::string getName() const;
    ParametersWrapper* getParametersWrapper() const noexcept;
    TimeTweaks* getTimeTweaks() const noexcept;
    AsyncTweakPoller* getTweakPoller() const noexcept;

    /** Publishes a meter tweak every periodMs of audio (needs a poller). */
    void addPolledTweak (int index, double periodMs);

protected:
    virtual void configureBusesImpl (audio::BusLayout& layout) = 0;
    virtual void prepareImpl (const audio::ProcessSetup& setup) = 0;
    virtual void processImpl (audio::ProcessContext& context) = 0;
    virtual void releaseImpl() = 0;
    virtual void stateRequested (int) {}

    std::atomic<int> state { off };
    std::atomic<int> pendingRequest { 0 };

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    Fx (const Fx&) = delete;
    Fx& operator= (const Fx&) = delete;
};

/** The process-wide scratch buffer of idle effects: 4 channels. */
audio::ChannelsBuffer<float>& getScratchBuffer() noexcept;

/** Sizes the scratch buffer for the setup's largest block (kept when already
    large enough); false when it cannot be allocated. Call from the mixer's
    prepare, while no effect processes. */
bool prepareScratchBuffer (const audio::ProcessSetup& setup);

constexpr int scratchChannels = 4;
}
