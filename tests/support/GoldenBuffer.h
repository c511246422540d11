#pragma once

// Golden-buffer checks of offline renders: the rendered buffer is compared,
// sample by sample, with a stored 32-bit float WAV reference.
//
//     EXPECT_TRUE (tandro::test::matchesGolden (rendered, 44100.0,
//                                               tandro::test::testDataFolder().getChildFile ("golden/x.wav")));
//
// On a mismatch the actual buffer is written as a WAV file (its path is in
// the failure message, with the first frame and channel that differ). The
// references change only on request: with TANDRO_UPDATE_GOLDEN=1 in the
// environment the check writes the reference instead of comparing.

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace tandro::test
{
constexpr float goldenTolerance = 1.0e-4f;

::testing::AssertionResult matchesGolden (const juce::AudioBuffer<float>& actual, double sampleRate,
                                          const juce::File& reference, float tolerance = goldenTolerance);

/** Writes a buffer as a 32-bit float WAV file; false on failure. */
bool writeFloatWav (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file);

/** Reads a WAV file into a buffer; false when it cannot be read. */
bool readWav (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate);

/** A block whose channels all hold one value: the input of an offline render. */
juce::AudioBuffer<float> constantBlock (int channels, int frames, float value);

/** Whether references are being regenerated in this run. */
bool updatingGoldenReferences();
} // namespace tandro::test
