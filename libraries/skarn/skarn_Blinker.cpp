#include <skarn/skarn_Blinker.h>

#include <core/core_Singleton.h>

namespace skarn
{
BlinkingElement::~BlinkingElement()
{
    detach();
}

void BlinkingElement::detach()
{
    if (blinker != nullptr)
        blinker->removeElement (this);
}

bool BlinkingElement::isOn() const noexcept
{
    return blinker != nullptr && blinker->getPhase();
}

Blinker::Blinker (int periodMs) : Refreshable ("Blinker"), period (periodMs) {}

Blinker::~Blinker()
{
    for (int i = elements.size(); --i >= 0;)
        elements[i]->blinker = nullptr;
    elements.clear();
    stopTimer();
}

void Blinker::addElement (BlinkingElement* element)
{
    if (element == nullptr)
        return;
    if (element->blinker != nullptr && element->blinker != this)
        element->blinker->removeElement (element);
    elements.insert (element);
    element->blinker = this;
    if (! isTimerRunning() && elements.size() > 0)
    {
        phase = true;
        refreshNow();
        startTimer (period);
    }
}

void Blinker::removeElement (BlinkingElement* element)
{
    if (element == nullptr)
        return;
    elements.erase (element);
    if (element->blinker == this)
        element->blinker = nullptr;
    if (elements.size() == 0)
        stopTimer();
}

void Blinker::timerCallback()
{
    phase = ! phase;
    refreshNow();
}

void Blinker::refresh (double)
{
    for (int i = elements.size(); --i >= 0;)
        elements[i]->blinkStateChanged (phase);
}

namespace
{
template <class Shared>
core::Singleton<Shared>& holderOf()
{
    static core::Singleton<Shared> holder (core::Singleton<Shared>::AfterDeletion::refuse);
    return holder;
}

template <class Shared>
void forgetShared (Shared* self)
{
    auto& holder = holderOf<Shared>();
    if (holder.getWithoutCreating() == self)
        (void) holder.release();
}
}

FastBlinker* FastBlinker::getInstance() { return holderOf<FastBlinker>().get ([] { return new FastBlinker(); }); }
SlowBlinker* SlowBlinker::getInstance() { return holderOf<SlowBlinker>().get ([] { return new SlowBlinker(); }); }
VeryFastBlinker* VeryFastBlinker::getInstance() { return holderOf<VeryFastBlinker>().get ([] { return new VeryFastBlinker(); }); }
FastBlinker::~FastBlinker() { forgetShared (this); }
SlowBlinker::~SlowBlinker() { forgetShared (this); }
VeryFastBlinker::~VeryFastBlinker() { forgetShared (this); }
}
