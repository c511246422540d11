#include <TestSupport.h>
#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <alsa/asoundlib.h>
#include <curl/curl.h>
#include <hidapi/hidapi.h>

#include <atomic>
#include <cstdlib>

TEST (Hidapi, EnumeratesWithoutDevices)
{
    ASSERT_EQ (hid_init(), 0);
    hid_device_info* devices = hid_enumerate (0, 0);
    hid_free_enumeration (devices);
    EXPECT_EQ (hid_open (0x1234, 0x5678, nullptr), nullptr);
    EXPECT_EQ (hid_exit(), 0);
}

TEST (Alsa, LibraryAnswers)
{
    EXPECT_NE (snd_asoundlib_version(), nullptr);
}

TEST (Curl, LibraryIsTheGnuTlsFlavour)
{
    const curl_version_info_data* info = curl_version_info (CURLVERSION_NOW);
    ASSERT_NE (info, nullptr);
    ASSERT_NE (info->ssl_version, nullptr);
    EXPECT_NE (std::string (info->ssl_version).find ("GnuTLS"), std::string::npos) << info->ssl_version;
}

TEST (JuceAudioDevices, OffersAlsaAndJackTypes)
{
    juce::AudioDeviceManager manager;
    juce::StringArray names;
    for (auto* type : manager.getAvailableDeviceTypes())
        names.add (type->getTypeName());
    EXPECT_TRUE (names.contains ("ALSA")) << names.joinIntoString (",");
    EXPECT_TRUE (names.contains ("JACK")) << names.joinIntoString (",");
}

// Runs only where the test command started a JACK dummy server.
TEST (JuceAudioDevices, JackDummyDeviceRunsTheCallback)
{
    if (std::getenv ("TANDRO_JACK_RUNNING") == nullptr)
        GTEST_SKIP() << "no JACK server started for this run";

    struct Counter final : juce::AudioIODeviceCallback
    {
        std::atomic<int> frames { 0 };
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* out, int numOut, int numSamples,
                                               const juce::AudioIODeviceCallbackContext&) override
        {
            for (int ch = 0; ch < numOut; ++ch)
                if (out[ch] != nullptr)
                    juce::FloatVectorOperations::clear (out[ch], numSamples);
            frames += numSamples;
        }
        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
    } counter;

    juce::AudioDeviceManager manager;
    manager.setCurrentAudioDeviceType ("JACK", true);
    const auto error = manager.initialise (0, 2, nullptr, true);
    ASSERT_TRUE (error.isEmpty()) << error;
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    manager.addAudioCallback (&counter);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return counter.frames.load() > 4096; }, 10000));
    manager.removeAudioCallback (&counter);
    manager.closeAudioDevice();
}
