#include <druvo/base/druvo_DruvoAudioProcessor.h>

#include <core/core_MessageThread.h>

namespace druvo
{
DruvoAudioProcessor::DruvoAudioProcessor (const juce::String& processorName, int numInputChannels, int numOutputChannels)
    : name (processorName)
{
    parameters.reserve (64);
    setPlayConfigDetails (numInputChannels, numOutputChannels, 0.0, 0);
}

DruvoAudioProcessor::~DruvoAudioProcessor() = default;

void DruvoAudioProcessor::setParameter (int index, float value)
{
    if (parameters.getValue (index) == value)
        return;
    parameters.setValue (index, value);
    announceChange();
}

void DruvoAudioProcessor::setParameterNotifyingListeners (int index, float value)
{
    if (! juce::isPositiveAndBelow (index, parameters.size()))
        return;
    setParameter (index, value);
    sendParamChangeMessageToListeners (index, value);
}

void DruvoAudioProcessor::setParameters (const ParameterTable& stored)
{
    for (int i = 0; i < stored.size(); ++i)
    {
        const int index = parameters.indexOf (stored.getName (i));
        if (index < parameters.size())
            setParameter (index, stored.getValue (i));
    }
}

void DruvoAudioProcessor::announceChange() noexcept
{
    if (core::isMessageThread())
        sendChangeMessage();
    else
        announcer.triggerAsyncUpdate();
}
} // namespace druvo
