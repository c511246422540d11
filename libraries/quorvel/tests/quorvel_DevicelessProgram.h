#pragma once

// The shipped program with an audio interface without device types: the
// tests and the benchmarks start it without a sound card or a sound server.

#include <quorvel/quorvel_TandroDjKvProgram.h>

#include <druvo/device/druvo_AudioIO.h>

#include <memory>

namespace quorvel::test
{
struct DevicelessAudioFactory final : druvo::AudioIOFactory
{
    std::unique_ptr<druvo::AudioIO> createAudioIO() override
    {
        druvo::ConcreteAudioIO::Options options;
        options.deviceTypes = [] (juce::OwnedArray<juce::AudioIODeviceType>&) {};
        options.showWarning = [] (const juce::String&, const juce::String&) {};
        return std::make_unique<druvo::ConcreteAudioIO> (std::move (options));
    }
};

struct DevicelessProgram final : TandroDjKvReleaseProgram
{
    std::unique_ptr<druvo::AudioIOFactory> createAudioIOFactory() override { return std::make_unique<DevicelessAudioFactory>(); }
};
} // namespace quorvel::test
