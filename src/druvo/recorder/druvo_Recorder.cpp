#include <druvo/recorder/druvo_Recorder.h>
#include <rec/rec_RecordingRepair.h>

#include <druvo/base/druvo_EngineSlot.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/session/druvo_SamplerAudioProcessor.h>

namespace druvo
{
namespace
{
// The recording settings in the order they are applied.
constexpr int32_t recorderSettings[] = { SettingIds::recBasePath, SettingIds::recAudioFormat, SettingIds::recQuality,
                                         SettingIds::recNamingPattern, SettingIds::recAutoStart, SettingIds::recInput };

std::unique_ptr<juce::AudioFormat> makeFormat (int kind)
{
    switch (kind)
    {
        case 0: return std::make_unique<juce::WavAudioFormat>();
        case 1: return std::make_unique<juce::AiffAudioFormat>();
        case 2: return std::make_unique<juce::OggVorbisAudioFormat>();
        case 3: return std::make_unique<juce::FlacAudioFormat>();
        default: return nullptr;
    }
}

/** The channel letters and their own input bits (the master bit aside). */
constexpr uint32_t channelBits[] = { rec::Inputs::channelA, rec::Inputs::channelB, rec::Inputs::channelC, rec::Inputs::channelD };
} // namespace

Recorder::Recorder (settings::SettingsManager* s) : settings (s)
{
    thread.setPaused (true);
    if (settings != nullptr)
    {
        settings->addListener (this);
        settings->sendAllSettings (*this);
    }
    if (inputs == 0)
        inputs = rec::Inputs::masterMix;
    thread.addChangeListener (this);
    repairCutRecordings();
}

void Recorder::repairCutRecordings()
{
    // A recording cut short by a crash or a kill gets the length of the audio
    // it holds, and the DJ is told which.
    const auto repaired = rec::repairCutRecordings (thread.getFolder());
    if (repaired.isEmpty())
        return;
    juce::StringArray paths;
    for (const auto& file : repaired)
    {
        paths.add ("\"" + file.getFullPathName() + "\"");
        juce::Logger::writeToLog ("Recording cut short, length repaired: " + file.getFullPathName());
    }
    thread.tell ((repaired.size() == 1 ? TRANS ("The recording %s was cut short; its length has been repaired.")
                                       : TRANS ("The recordings %s were cut short; their lengths have been repaired."))
                     .replace ("%s", paths.joinIntoString (", ")));
}

Recorder::~Recorder()
{
    thread.removeChangeListener (this);
    thread.setAccepting (false);
    thread.setPaused (true);
    thread.closeAllStems();
    if (settings != nullptr)
        settings->removeListener (this);
}

Recorder* Recorder::getInstance() noexcept
{
    return EngineSlot<Recorder>::get();
}

void Recorder::setDeckAccess (std::function<Player* (int)> access)
{
    deckAt = std::move (access);
}

//==============================================================================
void Recorder::settingChanged (settings::SettingsManager&, int32_t id)
{
    for (size_t i = 0; i < std::size (recorderSettings); ++i)
        if (recorderSettings[i] == id)
        {
            changed[i] = true;
            applyChangedSettings();
        }
}

void Recorder::applyChangedSettings()
{
    if (settings == nullptr)
        return;
    const auto value = [this] (size_t i) -> const settings::PropertyValue& { return settings->getValue (recorderSettings[i]); };
    bool notify = false;

    if (std::exchange (changed[0], false))
    {
        const auto path = value (0).getString();
        if (juce::File::isAbsolutePath (path))
        {
            thread.setFolder (juce::File (path));
            // The settings name the folder after the recorder is made: its
            // recordings are looked at once it is known.
            if (! active)
                repairCutRecordings();
        }
    }
    if (std::exchange (changed[1], false))
        if (auto format = makeFormat (value (1).getInt())) // an unknown kind keeps the format
            thread.setFormat (std::move (format));
    if (std::exchange (changed[2], false))
        thread.setQuality (value (2).getInt());
    if (std::exchange (changed[3], false))
        thread.setNamingPattern (value (3).getString());
    if (std::exchange (changed[4], false))
    {
        autoStart = value (4).getBool();
        thread.setAutoStart (autoStart);
        notify = true;
    }
    if (std::exchange (changed[5], false))
    {
        const auto mask = (uint32_t) value (5).getInt() & rec::Inputs::all;
        if (mask != 0)
            inputs = mask;
        else // never nothing: the setting is written back, which comes back as a change
            settings->setValue (SettingIds::recInput, settings::PropertyValue ((int32_t) (inputs != 0 ? inputs : rec::Inputs::masterMix)));
        notify = true;
    }
    if (notify)
        notifyListeners();
}

//==============================================================================
RecorderState Recorder::getState() const noexcept
{
    return { recording, (int32_t) inputs, autoStart && waitingForAutoStart };
}

void Recorder::notifyListeners()
{
    // A recording paused by itself (a full disk, a failed write) is still
    // open: it records on when un-paused, and the record button stops it.
    recording = active && thread.isRunning() && ! (autoStart && waitingForAutoStart);
    const auto state = getState();
    listeners.call ([state] (RecorderListener& l) { l.recorderStateChanged (state); });
}

void Recorder::addRecorderListener (RecorderListener* listener)
{
    if (listener == nullptr || listeners.contains (listener))
        return;
    listeners.add (listener);
    listener->recorderStateChanged (getState());
}

void Recorder::removeRecorderListener (RecorderListener* listener)
{
    listeners.remove (listener);
}

void Recorder::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A pause, an un-pause, a start by level, a full disk or a failed write.
    if (active && thread.isTriggered() && ! thread.isPaused())
        waitingForAutoStart = false;
    notifyListeners();
}

//==============================================================================
bool Recorder::start()
{
    applyChangedSettings();
    if (active)
    {
        // Paused by itself (a full disk, a failed write): go on.
        thread.setPaused (false);
        notifyListeners();
        return recording;
    }
    if (! thread.startRecording (nullptr, inputs))
    {
        notifyListeners();
        return false;
    }
    thread.setPaused (false);
    thread.setAccepting (true);
    thread.startThread (juce::Thread::Priority::normal);
    active = true;
    recording = true;
    if (autoStart)
    {
        waitingForAutoStart = ! decksOrSamplersPlayRecordedChannel();
        if (! waitingForAutoStart)
            thread.triggerAutoStart();
    }
    notifyListeners();
    return recording || waitingForAutoStart;
}

void Recorder::stop()
{
    if (active || recording || waitingForAutoStart)
    {
        recording = waitingForAutoStart = false;
        active = false;
        // No more blocks; the thread writes what the ring holds, then ends.
        // It is waited for however long the disk takes: stopping loses nothing.
        thread.setAccepting (false);
        thread.signalThreadShouldExit();
        thread.waitForThreadToExit (-1);
        thread.setPaused (true);
        thread.closeAllStems();
    }
    notifyListeners();
}

bool Recorder::stopStem (int index)
{
    thread.setPaused (true);
    if (index < 0)
        thread.closeAllStems();
    else
        thread.closeStem (index);
    return true;
}

bool Recorder::setPaused (bool shouldPause)
{
    thread.setPaused (shouldPause);
    return thread.isPaused();
}

void Recorder::selectChannels (const juce::BigInteger& channels)
{
    if (! active)
        thread.selectChannels (channels);
}

void Recorder::sinkAboutToStart (juce::AudioIODevice* device)
{
    // A recording that goes on keeps its ring.
    if (! active)
        callback.audioDeviceAboutToStart (device);
}

//==============================================================================
bool Recorder::deckPlaysRecordedChannel (int deckIndex) const
{
    if (deckIndex < 0 || deckIndex > 1 || external[(size_t) deckIndex]
        || (inputs & (channelBits[deckIndex] | rec::Inputs::masterMix)) == 0 || ! deckAt)
        return false;
    auto* deck = deckAt (deckIndex);
    return deck != nullptr && deck->isPlaying();
}

bool Recorder::samplerPlaysRecordedChannel (int samplerIndex) const
{
    if (samplerIndex < 0 || samplerIndex > 1 || external[(size_t) (2 + samplerIndex)]
        || (inputs & (channelBits[2 + samplerIndex] | rec::Inputs::masterMix)) == 0)
        return false;
    auto* sampler = Session::samplerAt (samplerIndex);
    return sampler != nullptr && sampler->isAnySlotPlaying();
}

bool Recorder::decksOrSamplersPlayRecordedChannel() const
{
    return deckPlaysRecordedChannel (0) || deckPlaysRecordedChannel (1) || samplerPlaysRecordedChannel (0)
           || samplerPlaysRecordedChannel (1);
}

void Recorder::playbackStateChanged (Player* deck, int state, bool)
{
    if (! autoStart || deck == nullptr || ! deckAt)
        return;
    if (state == 0 || state == 2)
        for (int i = 0; i < 2; ++i)
            if (deckAt (i) == deck && deckPlaysRecordedChannel (i))
            {
                waitingForAutoStart = false;
                thread.triggerAutoStart();
            }
    notifyListeners();
}

void Recorder::samplePlayerStateChanged (int samplerNumber, int state)
{
    if (! autoStart)
        return;
    if (state == 0 && (samplerNumber == 1 || samplerNumber == 2) && samplerPlaysRecordedChannel (samplerNumber - 1))
    {
        waitingForAutoStart = false;
        thread.triggerAutoStart();
    }
    notifyListeners();
}

void Recorder::setChannelSwitch (bool isExternal, const juce::String& channelName)
{
    const int index = channelName.length() == 1 ? juce::String ("ABCD").indexOf (channelName) : -1;
    if (index < 0)
        return;
    external[(size_t) index] = isExternal;
    thread.setExternal (index, isExternal);
    if ((inputs & channelBits[index]) != 0 && ! isExternal
        && (index < 2 ? deckPlaysRecordedChannel (index) : samplerPlaysRecordedChannel (index - 2)))
        thread.triggerAutoStart();
}

//==============================================================================
void Recorder::Tap::audioDeviceIOCallback (const float* const* in, int numIn, float* const* out, int numOut, int numSamples)
{
    const juce::AudioIODeviceCallbackContext context {};
    owner.callback.audioDeviceIOCallbackWithContext (in, numIn, out, numOut, numSamples, context);
}
} // namespace druvo
