#include <druvo/device/druvo_SystemVolume.h>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

namespace volume
{
namespace
{
constexpr long controlRange = 65535;

// One card's mixer, open while the object lives.
class AlsaMixer
{
public:
    AlsaMixer (const juce::String& deviceName)
    {
        for (int card = -1; snd_card_next (&card) == 0 && card >= 0;)
        {
            char* name = nullptr;
            if (snd_card_get_name (card, &name) != 0 || name == nullptr)
                continue;
            const bool matches = juce::String (name).contains (deviceName);
            std::free (name);
            if (matches && open ("hw:" + juce::String (card)))
                return;
        }
    }
    ~AlsaMixer()
    {
        if (mixer != nullptr)
            snd_mixer_close (mixer);
    }

    /** The first element with a volume on the side, or null. */
    snd_mixer_elem_t* element (bool input) const
    {
        if (mixer == nullptr)
            return nullptr;
        for (auto* e = snd_mixer_first_elem (mixer); e != nullptr; e = snd_mixer_elem_next (e))
            if (snd_mixer_selem_is_active (e) && (input ? snd_mixer_selem_has_capture_volume (e) : snd_mixer_selem_has_playback_volume (e)))
            {
                // The program's scale, whatever the card's own range.
                if (input)
                    snd_mixer_selem_set_capture_volume_range (e, 0, controlRange);
                else
                    snd_mixer_selem_set_playback_volume_range (e, 0, controlRange);
                return e;
            }
        return nullptr;
    }

private:
    bool open (const juce::String& cardName)
    {
        if (snd_mixer_open (&mixer, 0) != 0)
            return false;
        if (snd_mixer_attach (mixer, cardName.toRawUTF8()) == 0 && snd_mixer_selem_register (mixer, nullptr, nullptr) == 0
            && snd_mixer_load (mixer) == 0)
            return true;
        snd_mixer_close (mixer);
        mixer = nullptr;
        return false;
    }

    snd_mixer_t* mixer = nullptr;
};

class AlsaImpl final : public Traverser::Impl
{
public:
    explicit AlsaImpl (juce::String name) : deviceName (std::move (name)) {}

    bool isAvailable (bool input) override
    {
        AlsaMixer mixer (deviceName);
        return mixer.element (input) != nullptr;
    }

    bool setVolume (float level, bool mute, bool input) override
    {
        AlsaMixer mixer (deviceName);
        auto* e = mixer.element (input);
        if (e == nullptr)
            return false;
        const long value = Traverser::controlValue (level);
        bool ok = (input ? snd_mixer_selem_set_capture_volume_all (e, value) : snd_mixer_selem_set_playback_volume_all (e, value)) == 0;
        if (input ? snd_mixer_selem_has_capture_switch (e) : snd_mixer_selem_has_playback_switch (e))
            ok = ok && (input ? snd_mixer_selem_set_capture_switch_all (e, mute ? 0 : 1)
                              : snd_mixer_selem_set_playback_switch_all (e, mute ? 0 : 1)) == 0;
        return ok;
    }

    float getVolume (bool& mute, bool input) override
    {
        AlsaMixer mixer (deviceName);
        auto* e = mixer.element (input);
        if (e == nullptr)
            return 0.0f;
        long value = 0;
        int on = 1;
        if (input)
        {
            snd_mixer_selem_get_capture_volume (e, SND_MIXER_SCHN_FRONT_LEFT, &value);
            if (snd_mixer_selem_has_capture_switch (e))
                snd_mixer_selem_get_capture_switch (e, SND_MIXER_SCHN_FRONT_LEFT, &on);
        }
        else
        {
            snd_mixer_selem_get_playback_volume (e, SND_MIXER_SCHN_FRONT_LEFT, &value);
            if (snd_mixer_selem_has_playback_switch (e))
                snd_mixer_selem_get_playback_switch (e, SND_MIXER_SCHN_FRONT_LEFT, &on);
        }
        mute = on == 0;
        return (float) value / (float) controlRange;
    }

private:
    juce::String deviceName;
};
}

Traverser::Traverser (const juce::String& deviceName)
    : Traverser (std::make_unique<AlsaImpl> (deviceName), druvo::SoundCardArrivals::shared())
{
}

Traverser::Traverser (std::unique_ptr<Impl> implementation, std::shared_ptr<druvo::SoundCardArrivals> source)
    : impl (std::move (implementation)), arrivals (std::move (source))
{
    if (arrivals != nullptr)
        arrivals->addListener (this);
}

Traverser::~Traverser()
{
    if (arrivals != nullptr)
        arrivals->removeListener (this);
}

void Traverser::soundCardArrived (const juce::String&)
{
    // Any card may be the device's: its mixer is looked up by name.
    if (impl->isAvailable (true) || impl->isAvailable (false))
        deviceArrived();
}

int Traverser::controlValue (float level) noexcept
{
    const float clamped = std::isfinite (level) ? juce::jlimit (0.0f, 1.0f, level) : 0.0f;
    return (int) (clamped * (float) controlRange);
}

bool Traverser::isAvailable (bool& inputFound, bool& outputFound)
{
    inputFound = impl->isAvailable (true);
    outputFound = impl->isAvailable (false);
    return inputFound || outputFound;
}

void Traverser::addListener (TraverserListener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void Traverser::removeListener (TraverserListener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void Traverser::deviceArrived()
{
    const auto copy = listeners;
    for (auto* listener : copy)
        listener->deviceArrived (*this);
}

bool FakeImpl::setVolume (float level, bool mute, bool isInput)
{
    auto& s = side (isInput);
    if (! s.present)
        return false;
    s.value = Traverser::controlValue (level);
    s.mute = mute;
    ++s.writes;
    return true;
}

float FakeImpl::getVolume (bool& mute, bool isInput)
{
    auto& s = side (isInput);
    mute = s.mute;
    return s.present ? (float) s.value / (float) controlRange : 0.0f;
}
} // namespace volume
