// The ASIO device's driver-thread callback: one 512-frame block of 8 inputs
// and 8 outputs in 32-bit little-endian integers converted in, handed to an
// empty callback and converted out (goal: under 10 us; the "allocations"
// counter is per block and must stay 0). The driver is the stand-in, with its
// clock off, so only the benchmark calls the device.

#include <druvo/device/pace_AsioAudioIODevice.h>

#include <RealtimeCheck.h>

#include <benchmark/benchmark.h>

namespace tandro::test
{
const char* asioStandinLibraryPath() noexcept;
}

namespace
{
struct EmptyCallback : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}
};

void asioBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto folder = juce::File::createTempFile ("asio_bench");
    folder.createDirectory();
    juce::File (tandro::test::asioStandinLibraryPath()).copyFileTo (folder.getChildFile ("bench.so"));
    folder.getChildFile ("bench.control").replaceWithText ("name = Bench\nthread = 0\ninputs = 8\noutputs = 8\ntype = 18\n");
    {
        pace::AsioDriverList list (folder);
        pace::AsioAudioIODevice device ("Bench", list);
        juce::BigInteger channels;
        channels.setRange (0, 8, true);
        if (device.open (channels, channels, 44100.0, 512).isNotEmpty())
        {
            state.SkipWithError (device.getLastError().toRawUTF8());
            return;
        }
        EmptyCallback callback;
        device.start (&callback);
        ASIOTime time {};
        long allocations = 0, blocks = 0;
        int half = 0;
        for (auto _ : state)
        {
            tandro::test::ScopedRealtimeCheck check;
            benchmark::DoNotOptimize (device.bufferSwitchTimeInfo (&time, half, true));
            allocations += check.allocations() + check.mallocCalls();
            half = 1 - half;
            ++blocks;
        }
        state.counters["allocations"] = blocks > 0 ? (double) allocations / (double) blocks : 0.0;
        device.stop();
        device.close();
    }
    folder.deleteRecursively();
}
BENCHMARK (asioBlock)->Unit (benchmark::kMicrosecond);
} // namespace
