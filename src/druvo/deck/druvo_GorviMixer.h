#pragma once

// The mixer seen from the browser side: autoplay reads and moves the
// crossfader through it and hears its changes. The mixer panel implements it.
//
// These classes are in the gorvi namespace but live in this library: the
// mixer panel (druvo::MixerComponent) implements them, and the browser
// library builds on this one.

#include <core/core_Notifier.h>
#include <core/core_RefCounted.h>

namespace gorvi
{
class MixerListener;

class Mixer : public core::RefCounted
{
public:
    using Listeners = core::Notifier<Mixer, MixerListener>;

    ~Mixer() override = default;

    /** 0.0 with only deck A audible, 1.0 with only deck B. */
    virtual double getCrossfader() = 0;
    /** Moves the crossfader, then notifyChanged. */
    virtual void setCrossfader (double position) = 0;

    /** mixerChanged to every listener, synchronously, in the notifier's order. */
    void notifyChanged();

    /** During a notification the addition or removal waits until it ends. */
    void addListener (MixerListener* listener) { listeners.addListener (listener); }
    void removeListener (MixerListener* listener) { listeners.removeListener (listener); }
    int getNumListeners() const noexcept { return listeners.getNumListeners(); }

private:
    Listeners listeners;
};

/** Hears one mixer at a time. */
class MixerListener
{
public:
    virtual ~MixerListener();

    virtual void mixerChanged (Mixer*) {}

    /** Registers the listener with the mixer's notifier, or removes it;
        while a notification runs the change waits until it ends, so that a
        listener added from mixerChanged hears the next one. */
    static void addMixer (Mixer& mixer, MixerListener* listener) { mixer.addListener (listener); }
    static void removeMixer (Mixer& mixer, MixerListener* listener) { mixer.removeListener (listener); }

    /** Moves the listener to another mixer (null: to none). */
    void setMixer (Mixer* mixer);
    Mixer* getMixer() const noexcept { return mixer.get(); }

private:
    core::Ref<Mixer> mixer;
};

/** The autoplay controller's hold on the current mixer; hears nothing. */
class MixerController : public MixerListener
{
public:
    MixerController() = default;
};
}
