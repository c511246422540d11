#pragma once

// The base of every processor of the engine: a framework audio processor with
// a name, a table of named float parameters and default answers for the
// framework operations the engine does not use (programs, editor, MIDI, state).
//
// Change messages may be sent from any thread: on the message thread they go
// straight to the change broadcaster; from any other thread (the audio thread)
// they are handed to the polled updater, which sends them on the message
// thread within 10 ms. Several changes fold into one listener call.

#include <druvo/base/druvo_MacFriendlyAsyncUpdater.h>
#include <druvo/base/druvo_ParameterTable.h>

#include <juce_audio_processors/juce_audio_processors.h>

// The engine keeps the framework's index-based parameter operations.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace druvo
{
class DruvoAudioProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster
{
public:
    DruvoAudioProcessor (const juce::String& name, int numInputChannels, int numOutputChannels);
    ~DruvoAudioProcessor() override;

    const juce::String getName() const override { return name; }

    const juce::String getInputChannelName (int channelIndex) const override { return "IN" + juce::String (channelIndex); }
    const juce::String getOutputChannelName (int channelIndex) const override { return "OUT" + juce::String (channelIndex); }
    bool isInputChannelStereoPair (int) const override { return false; }
    bool isOutputChannelStereoPair (int) const override { return false; }

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    void reset() override {}

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumParameters() override { return parameters.size(); }
    const juce::String getParameterName (int index) override { return parameters.getName (index); }
    float getParameter (int index) override { return parameters.getValue (index); }
    const juce::String getParameterText (int index) override { return juce::String (parameters.getValue (index)); }
    /** Stores a differing value and sends a change message; an equal value changes nothing. */
    void setParameter (int index, float value) override;
    /** Sets the parameter through setParameter, then gives the processor's
        listeners the value (the index-based form of notifying the host, for a
        processor without parameter objects). Indices out of range do nothing. */
    void setParameterNotifyingListeners (int index, float value);
    bool isParameterAutomatable (int) const override { return false; }
    bool isMetaParameter (int) const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /** For each stored entry, in table order, sets the parameter of the same
        name through setParameter; names this processor lacks are skipped. */
    void setParameters (const ParameterTable& stored);

    ParameterTable& getParameterTable() noexcept { return parameters; }
    const ParameterTable& getParameterTable() const noexcept { return parameters; }

    /** Sends a change message from any thread (see above). */
    void announceChange() noexcept;

protected:
    ParameterTable parameters;

private:
    struct Announcer final : MacFriendlyAsyncUpdater
    {
        explicit Announcer (DruvoAudioProcessor& p) : owner (p) {}
        void handleAsyncUpdate() override { owner.sendChangeMessage(); }
        DruvoAudioProcessor& owner;
    };

    juce::String name;
    Announcer announcer { *this };

    JUCE_DECLARE_NON_COPYABLE (DruvoAudioProcessor)
};
} // namespace druvo

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
