#include "GoldenBuffer.h"

#include "AudioFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>

namespace tandro::test
{
bool updatingGoldenReferences()
{
    const char* value = std::getenv ("TANDRO_UPDATE_GOLDEN");
    return value != nullptr && *value != '\0' && std::string (value) != "0";
}

bool writeFloatWav (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file)
{
    return writeWav (file, buffer, sampleRate, 32);
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate)
{
    juce::WavAudioFormat wav;
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return false;
    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    sampleRate = reader->sampleRate;
    return reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
}

::testing::AssertionResult matchesGolden (const juce::AudioBuffer<float>& actual, double sampleRate,
                                          const juce::File& reference, float tolerance)
{
    if (updatingGoldenReferences())
    {
        if (! writeFloatWav (actual, sampleRate, reference))
            return ::testing::AssertionFailure() << "could not write the reference " << reference.getFullPathName();
        return ::testing::AssertionSuccess() << "reference written: " << reference.getFullPathName();
    }

    const auto actualFile = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("tandro-golden-actual")
                                .getChildFile (reference.getFileName());
    const auto fail = [&] (const juce::String& why) {
        writeFloatWav (actual, sampleRate, actualFile);
        return ::testing::AssertionFailure() << why << "; the actual buffer is in " << actualFile.getFullPathName()
                                             << " (rerun with TANDRO_UPDATE_GOLDEN=1 to accept it as the reference)";
    };

    juce::AudioBuffer<float> expected;
    double expectedRate = 0.0;
    if (! readWav (reference, expected, expectedRate))
        return fail ("no readable reference " + reference.getFullPathName());
    if (expected.getNumChannels() != actual.getNumChannels() || expected.getNumSamples() != actual.getNumSamples())
        return fail ("the reference has " + juce::String (expected.getNumChannels()) + " channel(s) of "
                     + juce::String (expected.getNumSamples()) + " frame(s), the render "
                     + juce::String (actual.getNumChannels()) + " of " + juce::String (actual.getNumSamples()));
    if (expectedRate != sampleRate)
        return fail ("the reference runs at " + juce::String (expectedRate) + " Hz, the render at " + juce::String (sampleRate));

    for (int frame = 0; frame < actual.getNumSamples(); ++frame)
        for (int c = 0; c < actual.getNumChannels(); ++c)
        {
            const float a = actual.getSample (c, frame), e = expected.getSample (c, frame);
            if (! (std::abs (a - e) <= tolerance))
                return fail ("first bad frame " + juce::String (frame) + ", channel " + juce::String (c) + ": expected "
                             + juce::String (e, 7) + ", got " + juce::String (a, 7));
        }
    return ::testing::AssertionSuccess();
}

juce::AudioBuffer<float> constantBlock (int channels, int frames, float value)
{
    juce::AudioBuffer<float> b (channels, frames);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value, frames);
    return b;
}
} // namespace tandro::test
