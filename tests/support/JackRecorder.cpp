// tandro_jack_record: records a JACK client's output ports for the app checks
// (tests/support/app_harness.sh), plays a test tone, and measures a recording.
//
//     tandro_jack_record record [--ports regex] [--wait seconds] [--seconds n] out.wav
//         Waits (30 s unless told) for output ports whose full names match the
//         regular expression (default "^TandroDeck:out_", the program's outputs),
//         connects one input to each, then records until n seconds are taken
//         (600 unless told) or SIGINT/SIGTERM comes, and writes a 32-bit float
//         WAV file of one channel per port, in the order JACK lists them.
//         Prints "recording <ports>" on stdout once connected, and on each
//         SIGUSR1 "mark <frames> <rate>": the frames recorded so far, which
//         place a moment in the recording also when the server runs behind
//         the clock (a busy machine). Prints "period <frames>" once connected
//         and "xrun <frames> <rate>" (the frames recorded when the server
//         told of it) for each overrun of the server: a client, this one or
//         the one recorded, that did not finish its cycle in time. A busy
//         machine's overrun repeats or skips a cycle of the recording at a
//         period's edge, where a check can tell it from the program's own
//         click.
//     tandro_jack_record tone [--name client] [--frequency hz] [--amplitude a] [--channels c] [--phase degrees]
//         A client (default "tandro_tone") with outputs out_1.. playing a sine
//         wave (441 Hz, 0.5, two channels unless told) until SIGINT/SIGTERM;
//         with --phase every even output (out_2, out_4..) lags its odd
//         neighbour by that angle (0 to 360), as a stereo timecode signal does.
//         Prints "playing" on stdout once its ports are there.
//     tandro_jack_record analyse file.wav
//         Prints "channels C frames F rate R rms X peak Y frequency Z" for a WAV
//         file this tool wrote: RMS and peak over all channels, frequency from
//         the upward zero crossings of the first channel.
//     tandro_jack_record levels [--from s] [--to s] [--frequency hz]... [--below hz]... file.wav
//         Measures the part of a recording this tool wrote from..to seconds (the
//         whole file unless told) under a Hann window, channels averaged by
//         power, and prints one line per measure, in dB against a full-scale
//         sine (peak 1, so a sine of peak 0.5 reads -6.02 either way):
//             "tone <hz> <dB>"   the level of the sine at that frequency
//                                (one DFT bin, Goertzel's recurrence);
//             "below <hz> <dB>"  the power of all that lies below that
//                                frequency (the DFT bins from 0 up to it).
//         Silence reads -200.
//
// The server is the one JACK_DEFAULT_SERVER names. Exit codes: 0 done, 1
// usage, 2 no server or no matching port in time, 3 file error.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <core/core_BrokenPipes.h>

namespace
{
std::atomic<bool> stopRequested { false };
std::atomic<int> marksRequested { 0 };
static_assert (std::atomic<int>::is_always_lock_free);

extern "C" void onStopSignal (int)
{
    stopRequested.store (true);
}

extern "C" void onMarkSignal (int)
{
    marksRequested.fetch_add (1);
}

void catchStopSignals()
{
    std::signal (SIGINT, onStopSignal);
    std::signal (SIGTERM, onStopSignal);
}

extern "C" void onServerShutdown (void*)
{
    stopRequested.store (true);
}

/** A client of the server; the tool ends as it would on a signal when the server goes.
    A running server can refuse a new client for a moment: when it cannot
    tell a client that is just closing (the tool's last run, a moment ago)
    about the new one, the open fails as if no server ran. It is tried again
    for two seconds. */
jack_client_t* openClient (const char* name)
{
    jack_status_t status {};
    jack_client_t* client = nullptr;
    for (int attempt = 0; attempt < 20 && client == nullptr; ++attempt)
    {
        if (attempt > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        client = jack_client_open (name, JackNoStartServer, &status);
    }
    if (client == nullptr)
        std::fprintf (stderr, "tandro_jack_record: no JACK server (status 0x%x)\n", (unsigned) status);
    else
        jack_on_shutdown (client, onServerShutdown, nullptr);
    return client;
}

//==============================================================================
struct Recording
{
    std::vector<jack_port_t*> inputs;
    std::vector<float> samples;   // interleaved, preallocated
    size_t capacityFrames = 0;
    std::atomic<size_t> frames { 0 };
    std::atomic<bool> running { false };
    // The server's overruns, told on its notification thread: the frames
    // recorded at each, in a ring the main loop prints from.
    static constexpr int xrunSlots = 256;
    std::atomic<size_t> xrunFrames[xrunSlots] {};
    std::atomic<int> xruns { 0 };
};

int onXrun (void* arg)
{
    auto& r = *static_cast<Recording*> (arg);
    const int n = r.xruns.load (std::memory_order_relaxed);
    r.xrunFrames[n % Recording::xrunSlots].store (r.frames.load (std::memory_order_acquire), std::memory_order_relaxed);
    r.xruns.store (n + 1, std::memory_order_release);
    return 0;
}

int recordCallback (jack_nframes_t n, void* arg)
{
    auto& r = *static_cast<Recording*> (arg);
    if (! r.running.load (std::memory_order_acquire))
        return 0;
    const size_t start = r.frames.load (std::memory_order_relaxed);
    const size_t take = std::min<size_t> (n, r.capacityFrames - start);
    const size_t channels = r.inputs.size();
    for (size_t c = 0; c < channels; ++c)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (r.inputs[c], n));
        for (size_t i = 0; i < take; ++i)
            r.samples[(start + i) * channels + c] = in[i];
    }
    r.frames.store (start + take, std::memory_order_release);
    return 0;
}

void putLE (std::FILE* f, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc ((int) ((v >> (8 * i)) & 255), f);
}

bool writeFloatWav (const char* path, const float* data, size_t frames, unsigned channels, unsigned rate)
{
    std::FILE* f = std::fopen (path, "wb");
    if (f == nullptr)
        return false;
    const auto dataBytes = (uint32_t) (frames * channels * sizeof (float));
    std::fwrite ("RIFF", 1, 4, f);
    putLE (f, 4 + 26 + 12 + 8 + dataBytes, 4);
    std::fwrite ("WAVEfmt ", 1, 8, f);
    putLE (f, 18, 4);
    putLE (f, 3, 2);   // IEEE float
    putLE (f, channels, 2);
    putLE (f, rate, 4);
    putLE (f, rate * channels * 4, 4);
    putLE (f, channels * 4, 2);
    putLE (f, 32, 2);
    putLE (f, 0, 2);
    std::fwrite ("fact", 1, 4, f);
    putLE (f, 4, 4);
    putLE (f, (uint32_t) frames, 4);
    std::fwrite ("data", 1, 4, f);
    putLE (f, dataBytes, 4);
    const bool ok = std::fwrite (data, sizeof (float), frames * channels, f) == frames * channels;
    return std::fclose (f) == 0 && ok;
}

int record (const std::string& pattern, double waitSeconds, double seconds, const char* out)
{
    auto* client = openClient ("tandro_record");
    if (client == nullptr)
        return 2;

    std::vector<std::string> sources;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (waitSeconds);
    for (;;)
    {
        if (const char** ports = jack_get_ports (client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput))
        {
            for (const char** p = ports; *p != nullptr; ++p)
                sources.emplace_back (*p);
            jack_free (ports);
        }
        if (! sources.empty() || std::chrono::steady_clock::now() > deadline || stopRequested.load())
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    if (sources.empty())
    {
        std::fprintf (stderr, "tandro_jack_record: no output port matches \"%s\"\n", pattern.c_str());
        jack_client_close (client);
        return 2;
    }

    Recording r;
    const auto rate = jack_get_sample_rate (client);
    r.capacityFrames = (size_t) std::ceil (seconds * rate);
    r.samples.assign (r.capacityFrames * sources.size(), 0.0f);
    for (size_t i = 0; i < sources.size(); ++i)
        r.inputs.push_back (jack_port_register (client, ("in_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                JackPortIsInput, 0));
    jack_set_process_callback (client, recordCallback, &r);
    jack_set_xrun_callback (client, onXrun, &r);
    if (jack_activate (client) != 0)
    {
        std::fprintf (stderr, "tandro_jack_record: cannot activate the client\n");
        jack_client_close (client);
        return 2;
    }
    std::string names;
    for (size_t i = 0; i < sources.size(); ++i)
    {
        if (jack_connect (client, sources[i].c_str(), jack_port_name (r.inputs[i])) != 0)
            std::fprintf (stderr, "tandro_jack_record: cannot connect %s\n", sources[i].c_str());
        names += (i > 0 ? " " : "") + sources[i];
    }
    std::signal (SIGUSR1, onMarkSignal);
    r.running.store (true, std::memory_order_release);
    std::printf ("recording %s\nperiod %u\n", names.c_str(), (unsigned) jack_get_buffer_size (client));
    std::fflush (stdout);

    int marked = 0, toldXruns = 0;
    const auto tellXruns = [&] {
        for (const int seen = r.xruns.load (std::memory_order_acquire); toldXruns < seen; ++toldXruns)
            if (seen - toldXruns <= Recording::xrunSlots)
                std::printf ("xrun %zu %u\n", r.xrunFrames[toldXruns % Recording::xrunSlots].load (std::memory_order_relaxed),
                             (unsigned) rate);
        std::fflush (stdout);
    };
    while (! stopRequested.load() && r.frames.load (std::memory_order_acquire) < r.capacityFrames)
    {
        if (const int asked = marksRequested.load(); asked != marked)
        {
            marked = asked;
            std::printf ("mark %zu %u\n", r.frames.load (std::memory_order_acquire), (unsigned) rate);
            std::fflush (stdout);
        }
        if (r.xruns.load (std::memory_order_acquire) != toldXruns)
            tellXruns();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    r.running.store (false, std::memory_order_release);
    jack_deactivate (client);
    tellXruns();
    const size_t frames = r.frames.load();
    jack_client_close (client);

    if (! writeFloatWav (out, r.samples.data(), frames, (unsigned) sources.size(), rate))
    {
        std::fprintf (stderr, "tandro_jack_record: cannot write %s\n", out);
        return 3;
    }
    return 0;
}

//==============================================================================
struct Tone
{
    std::vector<jack_port_t*> outputs;
    double phase = 0, step = 0, lag = 0;
    float amplitude = 0.5f;
};

int toneCallback (jack_nframes_t n, void* arg)
{
    auto& t = *static_cast<Tone*> (arg);
    double phase = t.phase;
    for (size_t k = 0; k < t.outputs.size(); ++k)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (t.outputs[k], n));
        phase = t.phase - (k % 2 == 1 ? t.lag : 0.0);
        for (jack_nframes_t i = 0; i < n; ++i)
        {
            out[i] = t.amplitude * (float) std::sin (phase);
            phase += t.step;
        }
    }
    t.phase = std::fmod (t.phase + t.step * n, 2.0 * M_PI);
    return 0;
}

int tone (const std::string& name, double frequency, double amplitude, int channels, double lagDegrees)
{
    auto* client = openClient (name.c_str());
    if (client == nullptr)
        return 2;
    Tone t;
    t.step = 2.0 * M_PI * frequency / jack_get_sample_rate (client);
    t.amplitude = (float) amplitude;
    t.lag = lagDegrees * M_PI / 180.0;
    for (int c = 0; c < channels; ++c)
        t.outputs.push_back (jack_port_register (client, ("out_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                 JackPortIsOutput, 0));
    jack_set_process_callback (client, toneCallback, &t);
    if (jack_activate (client) != 0)
    {
        jack_client_close (client);
        return 2;
    }
    std::printf ("playing\n");
    std::fflush (stdout);
    while (! stopRequested.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    jack_deactivate (client);
    jack_client_close (client);
    return 0;
}

//==============================================================================
uint32_t getLE (const unsigned char* p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes; --i >= 0;)
        v = (v << 8) | p[i];
    return v;
}

/** The samples of a float WAV file this tool wrote, interleaved; 0, or the exit code 3 with a message. */
int readFloatWav (const char* path, unsigned& channels, unsigned& rate, std::vector<float>& data)
{
    std::FILE* f = std::fopen (path, "rb");
    if (f == nullptr)
    {
        std::fprintf (stderr, "tandro_jack_record: cannot read %s\n", path);
        return 3;
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    for (size_t n; (n = std::fread (buffer, 1, sizeof buffer, f)) > 0;)
        bytes.insert (bytes.end(), buffer, buffer + n);
    std::fclose (f);

    unsigned format = 0, bits = 0;
    channels = rate = 0;
    bool hasData = false;
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
    {
        std::fprintf (stderr, "tandro_jack_record: %s is not a WAV file\n", path);
        return 3;
    }
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint32_t size = getLE (&bytes[at + 4], 4);
        const size_t body = at + 8;
        if (size > bytes.size() - body)
            break;
        if (std::memcmp (&bytes[at], "fmt ", 4) == 0 && size >= 16)
        {
            format = getLE (&bytes[body], 2);
            channels = getLE (&bytes[body + 2], 2);
            rate = getLE (&bytes[body + 4], 4);
            bits = getLE (&bytes[body + 14], 2);
        }
        else if (std::memcmp (&bytes[at], "data", 4) == 0)
        {
            hasData = true;
            data.resize (size / sizeof (float));
            std::memcpy (data.data(), &bytes[body], data.size() * sizeof (float));
        }
        at = body + size + (size & 1);
    }
    if (format != 3 || bits != 32 || channels == 0 || rate == 0 || ! hasData)
    {
        std::fprintf (stderr, "tandro_jack_record: %s is not a float WAV file of this tool\n", path);
        return 3;
    }
    return 0;
}

int analyse (const char* path)
{
    unsigned channels = 0, rate = 0;
    std::vector<float> data;
    if (const int error = readFloatWav (path, channels, rate, data))
        return error;
    const size_t frames = data.size() / channels;
    double sumSquares = 0, peak = 0;
    size_t crossings = 0;
    for (size_t i = 0; i < frames * channels; ++i)
    {
        const double v = data[i];
        sumSquares += v * v;
        peak = std::max (peak, std::fabs (v));
    }
    for (size_t i = 1; i < frames; ++i)
        if (data[(i - 1) * channels] < 0.0f && data[i * channels] >= 0.0f)
            ++crossings;
    const double rms = frames > 0 ? std::sqrt (sumSquares / (double) (frames * channels)) : 0.0;
    const double frequency = frames > 0 ? (double) crossings * rate / (double) frames : 0.0;
    std::printf ("channels %u frames %zu rate %u rms %.4f peak %.4f frequency %.1f\n", channels, frames, rate, rms, peak,
                 frequency);
    return 0;
}

//==============================================================================
/** One channel of a stretch of a recording under a Hann window. */
struct WindowedChannel
{
    std::vector<double> samples;
    double windowSum = 0, windowSquareSum = 0;
};

WindowedChannel windowedChannel (const std::vector<float>& data, unsigned channels, unsigned channel, size_t first,
                                 size_t count)
{
    WindowedChannel c;
    c.samples.resize (count);
    for (size_t i = 0; i < count; ++i)
    {
        const double w = count > 1 ? 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / (double) (count - 1)) : 1.0;
        c.samples[i] = w * data[(first + i) * channels + channel];
        c.windowSum += w;
        c.windowSquareSum += w * w;
    }
    return c;
}

/** |X(f)|^2 of the windowed samples at one frequency, by Goertzel's recurrence. */
double dftPower (const std::vector<double>& x, double frequency, double rate)
{
    const double w = 2.0 * M_PI * frequency / rate, coefficient = 2.0 * std::cos (w);
    double s1 = 0, s2 = 0;
    for (const double v : x)
    {
        const double s0 = v + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::max (0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2);
}

double toDb (double powerOfFullScaleSine)
{
    return powerOfFullScaleSine > 1e-20 ? 10.0 * std::log10 (powerOfFullScaleSine) : -200.0;
}

int levels (const char* path, double from, double to, const std::vector<double>& tones, const std::vector<double>& below)
{
    unsigned channels = 0, rate = 0;
    std::vector<float> data;
    if (const int error = readFloatWav (path, channels, rate, data))
        return error;
    const size_t frames = data.size() / channels;
    const size_t first = std::min (frames, (size_t) std::llround (from * rate));
    const size_t last = to > 0 ? std::min (frames, (size_t) std::llround (to * rate)) : frames;
    if (last <= first + 1)
    {
        std::fprintf (stderr, "tandro_jack_record: %s holds no samples from %.3f to %.3f s\n", path, from, to);
        return 3;
    }
    const size_t count = last - first;
    std::vector<WindowedChannel> windowed;
    for (unsigned c = 0; c < channels; ++c)
        windowed.push_back (windowedChannel (data, channels, c, first, count));

    // A sine of peak A on a bin gives |X| = A * windowSum / 2; its power
    // against a full-scale sine is A^2.
    for (const double f : tones)
    {
        double sum = 0;
        for (const auto& w : windowed)
            sum += dftPower (w.samples, f, rate) * 4.0 / (w.windowSum * w.windowSum);
        std::printf ("tone %g %.2f\n", f, toDb (sum / channels));
    }
    // Parseval over the bins 0 to the limit (each bin but 0 stands for its
    // mirror too): the mean square of what lies below, against a full-scale
    // sine's 0.5.
    for (const double f : below)
    {
        const auto bins = (size_t) std::ceil (f * (double) count / rate);
        double sum = 0;
        for (const auto& w : windowed)
        {
            double power = 0;
            for (size_t k = 0; k < bins; ++k)
                power += (k == 0 ? 1.0 : 2.0) * dftPower (w.samples, (double) k * rate / (double) count, rate);
            sum += power / ((double) count * w.windowSquareSum) / 0.5;
        }
        std::printf ("below %g %.2f\n", f, toDb (sum / channels));
    }
    return 0;
}

int usage()
{
    std::fprintf (stderr, "usage: tandro_jack_record record [--ports regex] [--wait s] [--seconds n] out.wav\n"
                          "       tandro_jack_record tone [--name client] [--frequency hz] [--amplitude a] [--channels c] [--phase degrees]\n"
                          "       tandro_jack_record analyse file.wav\n"
                          "       tandro_jack_record levels [--from s] [--to s] [--frequency hz]... [--below hz]... file.wav\n");
    return 1;
}

bool positiveNumber (const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod (text, &end);
    return end != text && *end == 0 && out > 0 && std::isfinite (out);
}

bool nonNegativeNumber (const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod (text, &end);
    return end != text && *end == 0 && out >= 0 && std::isfinite (out);
}
}

int main (int argc, char** argv)
{
    core::catchBrokenPipes();

    if (argc < 2)
        return usage();
    const std::string mode = argv[1];
    std::string ports = "^TandroDeck:out_", name = "tandro_tone";
    double wait = 30, seconds = 600, frequency = 441, amplitude = 0.5, channels = 2, from = 0, to = 0, value = 0, lag = 0;
    std::vector<double> tones, below;
    std::vector<const char*> rest;
    for (int i = 2; i < argc; ++i)
    {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--ports" && hasValue)
            ports = argv[++i];
        else if (a == "--name" && hasValue)
            name = argv[++i];
        else if (a == "--wait" && hasValue && positiveNumber (argv[i + 1], wait))
            ++i;
        else if (a == "--seconds" && hasValue && positiveNumber (argv[i + 1], seconds) && seconds <= 3600)
            ++i;
        else if (a == "--frequency" && hasValue && positiveNumber (argv[i + 1], frequency))
        {
            tones.push_back (frequency);
            ++i;
        }
        else if (a == "--below" && hasValue && positiveNumber (argv[i + 1], value))
        {
            below.push_back (value);
            ++i;
        }
        else if (a == "--from" && hasValue && nonNegativeNumber (argv[i + 1], from))
            ++i;
        else if (a == "--to" && hasValue && positiveNumber (argv[i + 1], to))
            ++i;
        else if (a == "--amplitude" && hasValue && positiveNumber (argv[i + 1], amplitude) && amplitude <= 1)
            ++i;
        else if (a == "--phase" && hasValue && nonNegativeNumber (argv[i + 1], lag) && lag <= 360)
            ++i;
        else if (a == "--channels" && hasValue && positiveNumber (argv[i + 1], channels) && channels <= 64)
            ++i;
        else if (a.rfind ("--", 0) == 0)
            return usage();
        else
            rest.push_back (argv[i]);
    }
    catchStopSignals();
    if (mode == "record" && rest.size() == 1)
        return record (ports, wait, seconds, rest[0]);
    if (mode == "tone" && rest.empty())
        return tone (name, frequency, amplitude, (int) channels, lag);
    if (mode == "analyse" && rest.size() == 1)
        return analyse (rest[0]);
    if (mode == "levels" && rest.size() == 1 && (! tones.empty() || ! below.empty()) && (to == 0 || to > from))
        return levels (rest[0], from, to, tones, below);
    return usage();
}
