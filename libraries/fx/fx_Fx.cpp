#include <fx/fx_Fx.h>

#include <stdexcept>

namespace fx
{
struct Fx::Impl : TimeTweaksController, TweakPollerController
{
    Impl (Fx& fx, const std::string& n, std::unique_ptr<ParametersWrapper> w)
        : owner (fx), name (n), wrapper (std::move (w))
    {
        if (wrapper == nullptr)
            return;
        if (wrapper->hasTimeParameters())
        {
            ownedTimeTweaks = std::make_unique<TimeTweaks> (owner, *wrapper);
            timeTweaks = ownedTimeTweaks.get();
        }
        if (wrapper->wantsPolling())
        {
            ownedPoller = std::make_unique<AsyncTweakPoller> (owner);
            poller = ownedPoller.get();
        }
    }

    ~Impl()
    {
        timeTweaks = nullptr;
        ownedTimeTweaks.reset();
        poller = nullptr;
        ownedPoller.reset();
        wrapper.reset();
    }

    Fx& owner;
    std::string name;
    std::unique_ptr<ParametersWrapper> wrapper;
    std::unique_ptr<TimeTweaks> ownedTimeTweaks;
    std::unique_ptr<AsyncTweakPoller> ownedPoller;
};

Fx::Fx (const std::string& name, std::unique_ptr<ParametersWrapper> wrapper)
    : impl (std::make_unique<Impl> (*this, name, std::move (wrapper)))
{
}

Fx::~Fx() = default;

void Fx::configureBuses (audio::BusLayout& layout)
{
    configureBusesImpl (layout);
}

void Fx::prepare (const audio::ProcessSetup& setup)
{
    prepareImpl (setup);
    if (auto* p = impl->getTweakPoller())
        p->prepare (setup);
}

void Fx::process (audio::ProcessContext& context)
{
    // Taken in one exchange: a request set while this block runs stays for
    // the next one.
    const int request = pendingRequest.exchange (noRequest, std::memory_order_acq_rel);
    if (request == requestOn)
        state.store (switchingOn, std::memory_order_release);
    else if (request == requestOff)
        state.store (switchingOff, std::memory_order_release);

    processImpl (context);

    if (auto* p = impl->getTweakPoller())
        p->process (context);

    if (request == requestOn)
        state.store (on, std::memory_order_release);
    else if (request == requestOff)
        state.store (off, std::memory_order_release);
}

void Fx::release()
{
    if (auto* p = impl->getTweakPoller())
        p->release();
    releaseImpl();
}

void Fx::updateTimeParameters (bool continuous)
{
    if (auto* t = impl->getTimeTweaks())
        t->updateTimeParameters (continuous);
}

void Fx::setBeatLength (double ms, bool continuous)
{
    if (auto* t = impl->getTimeTweaks())
        t->setBeatLength (ms, continuous);
}

double Fx::getTimeTweakValue (bool continuous) const
{
    if (auto* t = impl->getTimeTweaks())
        return t->getBeatLength (continuous);
    return 0.0;
}

void Fx::setIdle (bool) {}

std::string Fx::getParameterText (int index, int channel)
{
    if (index < 0 || index >= getNumParameters())
        return {};
    return defaultText (getParameter (index), getParameterInfo (index), channel);
}

int Fx::getNumTweaks() const
{
    const auto* t = impl->getTimeTweaks();
    return getNumParameters() + (t != nullptr ? t->getNumTweaks() : 0);
}

const TweakInfo& Fx::getTweakInfo (int index) const
{
    if (index >= 0 && index < getNumParameters())
        return getParameterInfo (index);
    if (auto* t = impl->getTimeTweaks(); t != nullptr && index >= 0)
        return t->getTweakInfo (index);
    throw std::out_of_range ("effect tweak index");
}

Tweak& Fx::getTweak (int index)
{
    if (index >= 0 && index < getNumParameters())
        return getParameter (index);
    if (auto* t = impl->getTimeTweaks(); t != nullptr && index >= 0)
        return t->getTweak (index);
    return InvalidTweak::instance;
}

void Fx::setTweak (int index, const Tweak& tweak)
{
    if (index >= 0 && index < getNumParameters())
    {
        setParameter (index, tweak);
        if (auto* t = impl->getTimeTweaks())
            t->setFreeValue (index, tweak);
    }
    else if (auto* t = impl->getTimeTweaks(); t != nullptr && index >= 0)
    {
        t->setTweak (index, tweak);
    }
    notifyChanged();
}

std::string Fx::getTweakText (int index, int channel)
{
    if (index >= 0 && index < getNumParameters())
        return getParameterText (index, channel);
    if (auto* t = impl->getTimeTweaks(); t != nullptr && index >= 0)
        return t->getTweakText (index, channel);
    return {};
}

void Fx::setState (int requested)
{
    if (requested == off)
        pendingRequest.store (requestOff, std::memory_order_release);
    else if (requested == on)
        pendingRequest.store (requestOn, std::memory_order_release);
    stateRequested (requested);
}

std::string Fx::getName() const { return impl->name; }
ParametersWrapper* Fx::getParametersWrapper() const noexcept { return impl->wrapper.get(); }
TimeTweaks* Fx::getTimeTweaks() const noexcept { return impl->getTimeTweaks(); }
AsyncTweakPoller* Fx::getTweakPoller() const noexcept { return impl->getTweakPoller(); }

void Fx::addPolledTweak (int index, double periodMs)
{
    if (auto* p = impl->getTweakPoller())
        p->addPolledTweak (index, periodMs);
}

audio::ChannelsBuffer<float>& getScratchBuffer() noexcept
{
    static audio::ChannelsBuffer<float> scratch;
    return scratch;
}

bool prepareScratchBuffer (const audio::ProcessSetup& setup)
{
    auto& scratch = getScratchBuffer();
    if (! scratch.isEmpty() && scratch.getNumChannels() >= scratchChannels && scratch.getNumFrames() >= setup.maxBlockSize)
        return true;
    return scratch.allocate (scratchChannels, setup.maxBlockSize) && (setup.maxBlockSize <= 0 || ! scratch.isEmpty());
}
}
