#include <druvo/deck/druvo_GorviMixer.h>

namespace gorvi
{
void Mixer::notifyChanged()
{
    listeners.notify (this, core::NullaryNotification<Mixer, MixerListener, &MixerListener::mixerChanged>());
}

MixerListener::~MixerListener()
{
    setMixer (nullptr);
}

void MixerListener::setMixer (Mixer* newMixer)
{
    if (newMixer == mixer.get())
        return;
    if (mixer != nullptr)
        removeMixer (*mixer, this);
    core::Ref<Mixer> old (std::move (mixer));
    mixer = newMixer;
    old = nullptr;
    if (mixer != nullptr)
        addMixer (*mixer, this);
}
}
