// The stand-in ASIO driver: a sound card that exists only in software. What it
// offers (name, channels, sample types, block sizes, rates, latencies, the
// failures it reports) comes from its control file, read at every ASIOInit.
// Once initialised the card "plays" on a real-time thread of its own: every
// block it calls the host back, then appends what the host left in the output
// halves to a WAV file (one per sample rate); while nothing is started it
// appends silence, so the file is the card's output as a listener hears it.
// Requests (reset, resync, rate change, a stalled clock) come from a request
// file beside the library, or from a test through ASIOStandinRequest.
//
// Files beside the library "<stem>.so": "<stem>.control" (key = value lines)
// and "<stem>.request" (one request a line; taken and deleted when read).

#include <asio_standin/asio_standin_HostInterface.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#define ASIO_STANDIN_EXPORT extern "C" __attribute__ ((visibility ("default")))

namespace asio_standin
{
namespace
{
struct Config
{
    std::string name = "TandroDeck Stand-in";
    int inputs = 2, outputs = 2;
    ASIOSampleType inputType = ASIOSTInt32LSB, outputType = ASIOSTInt32LSB;
    int minimumSize = 64, maximumSize = 2048, preferredSize = 512, granularity = -1;
    std::vector<double> rates { 44100.0, 48000.0 };
    double rate = 44100.0;
    int inputLatency = 512, outputLatency = 512;
    std::string initError;        // ASIOInit fails with this message when set
    bool thread = true;           // false: blocks run only through ASIOStandinStep
    bool timeInfo = true;         // calls bufferSwitchTimeInfo when the host supports it
    bool outputReady = true;
    bool failChannelInfo = false;
    bool failCreateBuffers = false;
    bool failStart = false;
    std::string wav;              // "<wav>-<rate>.wav"; none when empty
};

std::string trim (const std::string& s)
{
    const auto b = s.find_first_not_of (" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr (b, s.find_last_not_of (" \t\r\n") - b + 1);
}

bool toInt (const std::string& text, int& out)
{
    try
    {
        std::size_t used = 0;
        const long value = std::stol (text, &used);
        if (used != text.size() || value < -1000000000L || value > 1000000000L)
            return false;
        out = static_cast<int> (value);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool toDouble (const std::string& text, double& out)
{
    try
    {
        std::size_t used = 0;
        const double value = std::stod (text, &used);
        if (used != text.size() || ! std::isfinite (value))
            return false;
        out = value;
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// A line it cannot use is reported on stderr and leaves that value as it was.
Config readConfig (const std::string& path)
{
    Config c;
    std::ifstream in (path);
    std::string line;
    int lineNumber = 0;
    auto complain = [&] (const std::string& why) { std::fprintf (stderr, "asio_standin: %s:%d: %s\n", path.c_str(), lineNumber, why.c_str()); };
    while (std::getline (in, line))
    {
        ++lineNumber;
        line = trim (line);
        if (line.empty() || line[0] == '#')
            continue;
        const auto eq = line.find ('=');
        if (eq == std::string::npos)
        {
            complain ("no \"=\"");
            continue;
        }
        const auto key = trim (line.substr (0, eq));
        const auto value = trim (line.substr (eq + 1));
        auto setInt = [&] (int& field, int low) {
            int v = 0;
            if (toInt (value, v) && v >= low)
                field = v;
            else
                complain ("\"" + value + "\" is no number for " + key);
        };
        auto setBool = [&] (bool& field) { field = value == "1" || value == "true" || value == "yes"; };
        if (key == "name")
            c.name = value;
        else if (key == "inputs")
            setInt (c.inputs, 0);
        else if (key == "outputs")
            setInt (c.outputs, 0);
        else if (key == "type")
        {
            setInt (c.inputType, 0);
            c.outputType = c.inputType;
        }
        else if (key == "input_type")
            setInt (c.inputType, 0);
        else if (key == "output_type")
            setInt (c.outputType, 0);
        else if (key == "minimum")
            setInt (c.minimumSize, 1);
        else if (key == "maximum")
            setInt (c.maximumSize, 1);
        else if (key == "preferred")
            setInt (c.preferredSize, 1);
        else if (key == "granularity")
            setInt (c.granularity, -1);
        else if (key == "input_latency")
            setInt (c.inputLatency, 0);
        else if (key == "output_latency")
            setInt (c.outputLatency, 0);
        else if (key == "rates")
        {
            std::vector<double> rates;
            std::istringstream words (value);
            std::string word;
            bool good = true;
            while (words >> word)
            {
                double r = 0;
                if (toDouble (word, r) && r > 0)
                    rates.push_back (r);
                else
                    good = false;
            }
            if (good)
                c.rates = rates;
            else
                complain ("\"" + value + "\" is no list of rates");
        }
        else if (key == "rate")
        {
            double r = 0;
            if (toDouble (value, r) && r > 0)
                c.rate = r;
            else
                complain ("\"" + value + "\" is no rate");
        }
        else if (key == "init_error")
            c.initError = value;
        else if (key == "thread")
            setBool (c.thread);
        else if (key == "time_info")
            setBool (c.timeInfo);
        else if (key == "output_ready")
            setBool (c.outputReady);
        else if (key == "fail_channel_info")
            setBool (c.failChannelInfo);
        else if (key == "fail_create_buffers")
            setBool (c.failCreateBuffers);
        else if (key == "fail_start")
            setBool (c.failStart);
        else if (key == "wav")
            c.wav = value;
        else
            complain ("unknown key \"" + key + "\"");
    }
    return c;
}

int bytesPerSample (ASIOSampleType type)
{
    switch (type)
    {
        case ASIOSTInt16MSB: case ASIOSTInt16LSB: return 2;
        case ASIOSTInt24MSB: case ASIOSTInt24LSB: return 3;
        case ASIOSTFloat64MSB: case ASIOSTFloat64LSB: return 8;
        case ASIOSTInt32MSB: case ASIOSTFloat32MSB: case ASIOSTInt32LSB: case ASIOSTFloat32LSB:
        case ASIOSTInt32MSB16: case ASIOSTInt32MSB18: case ASIOSTInt32MSB20: case ASIOSTInt32MSB24:
        case ASIOSTInt32LSB16: case ASIOSTInt32LSB18: case ASIOSTInt32LSB20: case ASIOSTInt32LSB24: return 4;
        default: return 0;
    }
}

bool isBigEndian (ASIOSampleType type) { return type < ASIOSTInt16LSB; }
bool isFloat (ASIOSampleType type)
{
    return type == ASIOSTFloat32MSB || type == ASIOSTFloat64MSB || type == ASIOSTFloat32LSB || type == ASIOSTFloat64LSB;
}

/** One WAV file that grows block by block; its header is kept up to date so
    that it can be read while the card plays. */
class WavWriter
{
public:
    WavWriter (const std::string& path, int channels, double rate, ASIOSampleType type)
        : bytes (bytesPerSample (type)), channelCount (channels)
    {
        fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
        {
            std::fprintf (stderr, "asio_standin: can't write %s\n", path.c_str());
            return;
        }
        unsigned char header[44] = {};
        auto put32 = [&] (int at, std::uint32_t v) { for (int i = 0; i < 4; ++i) header[at + i] = static_cast<unsigned char> (v >> (8 * i)); };
        auto put16 = [&] (int at, std::uint32_t v) { for (int i = 0; i < 2; ++i) header[at + i] = static_cast<unsigned char> (v >> (8 * i)); };
        std::memcpy (header, "RIFF", 4);
        std::memcpy (header + 8, "WAVEfmt ", 8);
        put32 (16, 16);
        put16 (20, isFloat (type) ? 3 : 1);
        put16 (22, static_cast<std::uint32_t> (channels));
        put32 (24, static_cast<std::uint32_t> (rate));
        put32 (28, static_cast<std::uint32_t> (rate * channels * bytes));
        put16 (32, static_cast<std::uint32_t> (channels * bytes));
        put16 (34, static_cast<std::uint32_t> (bytes * 8));
        std::memcpy (header + 36, "data", 4);
        writeAll (header, sizeof (header));
        updateSizes();
    }

    ~WavWriter()
    {
        if (fd >= 0)
            ::close (fd);
    }

    /** Appends interleaved frames already in the file's byte order. */
    void append (const unsigned char* data, std::size_t size)
    {
        if (fd < 0)
            return;
        writeAll (data, size);
        dataBytes += size;
        updateSizes();
    }

    int channels() const { return channelCount; }
    int sampleBytes() const { return bytes; }

private:
    void writeAll (const void* data, std::size_t size)
    {
        auto* p = static_cast<const unsigned char*> (data);
        while (size > 0)
        {
            const auto done = ::write (fd, p, size);
            if (done <= 0)
                return;
            p += done;
            size -= static_cast<std::size_t> (done);
        }
    }

    void updateSizes()
    {
        unsigned char v[4];
        auto at = [&] (off_t offset, std::uint64_t value) {
            for (int i = 0; i < 4; ++i)
                v[i] = static_cast<unsigned char> (value >> (8 * i));
            [[maybe_unused]] auto written = ::pwrite (fd, v, 4, offset);
        };
        at (4, 36 + dataBytes);
        at (40, dataBytes);
    }

    int fd = -1;
    int bytes;
    int channelCount;
    std::uint64_t dataBytes = 0;
};

class Card
{
public:
    ~Card() { shutDown(); }

    void setLibraryPath (const std::string& path)
    {
        auto stem = path;
        if (stem.size() > 3 && stem.compare (stem.size() - 3, 3, ".so") == 0)
            stem.resize (stem.size() - 3);
        controlPath = stem + ".control";
        requestPath = stem + ".request";
    }

    const char* listedName()
    {
        std::lock_guard<std::mutex> l (lock);
        listName = readConfig (controlPath).name;
        return listName.c_str();
    }

    ASIOError init (ASIODriverInfo* info)
    {
        std::unique_lock<std::mutex> l (lock);
        config = readConfig (controlPath);
        if (info != nullptr)
        {
            std::snprintf (info->name, sizeof (info->name), "%s", config.name.c_str());
            info->errorMessage[0] = 0;
            info->driverVersion = 1;
        }
        if (! config.initError.empty())
        {
            if (info != nullptr)
                std::snprintf (info->errorMessage, sizeof (info->errorMessage), "%s", config.initError.c_str());
            initialised = false;
            return kAsioNotPresent;
        }
        initialised = true;
        currentRate = config.rate;
        blockSize = config.preferredSize;
        if (config.thread && ! clock.joinable())
        {
            quit = false;
            clock = std::thread ([this] { runClock(); });
            watcher = std::thread ([this] { watchRequests(); });
        }
        return kAsioOk;
    }

    ASIOError exit()
    {
        stop();
        disposeBuffers();
        std::lock_guard<std::mutex> l (lock);
        initialised = false;
        return kAsioOk;
    }

    ASIOError start()
    {
        std::lock_guard<std::mutex> l (lock);
        if (! initialised || channels.empty())
            return kAsioInvalidMode;
        if (config.failStart)
            return kAsioHardwareMalfunction;
        started = true;
        return kAsioOk;
    }

    ASIOError stop()
    {
        std::lock_guard<std::mutex> l (lock);
        if (! initialised)
            return kAsioInvalidMode;
        started = false;
        return kAsioOk;
    }

    ASIOError getChannels (std::int32_t* ins, std::int32_t* outs)
    {
        std::lock_guard<std::mutex> l (lock);
        if (! initialised)
            return kAsioNotPresent;
        if (ins != nullptr)
            *ins = config.inputs;
        if (outs != nullptr)
            *outs = config.outputs;
        return kAsioOk;
    }

    ASIOError getLatencies (std::int32_t* in, std::int32_t* out)
    {
        std::lock_guard<std::mutex> l (lock);
        if (! initialised)
            return kAsioNotPresent;
        if (in != nullptr)
            *in = config.inputLatency;
        if (out != nullptr)
            *out = config.outputLatency;
        return kAsioOk;
    }

    ASIOError getBufferSize (std::int32_t* mn, std::int32_t* mx, std::int32_t* pref, std::int32_t* gran)
    {
        std::lock_guard<std::mutex> l (lock);
        if (! initialised)
            return kAsioNotPresent;
        *mn = config.minimumSize;
        *mx = config.maximumSize;
        *pref = config.preferredSize;
        *gran = config.granularity;
        return kAsioOk;
    }

    ASIOError canSampleRate (double rate)
    {
        std::lock_guard<std::mutex> l (lock);
        if (! initialised)
            return kAsioNotPresent;
        return std::find (config.rates.begin(), config.rates.end(), rate) != config.rates.end() ? kAsioOk : kAsioNoClock;
    }

    ASIOError getSampleRate (double* rate)
    {
        std::lock_guard<std::mutex> l (lock);
        if (! initialised)
            return kAsioNotPresent;
        *rate = currentRate;
        return kAsioOk;
    }

    ASIOError setSampleRate (double rate)
    {
        std::lock_guard<std::mutex> l (lock);
        if (! initialised)
            return kAsioNotPresent;
        if (std::find (config.rates.begin(), config.rates.end(), rate) == config.rates.end())
            return kAsioNoClock;
        currentRate = rate;
        return kAsioOk;
    }

    ASIOError getClockSources (ASIOClockSource* clocks, std::int32_t* count)
    {
        if (clocks == nullptr || count == nullptr || *count < 1)
            return kAsioInvalidParameter;
        *clocks = {};
        clocks->index = 0;
        clocks->associatedChannel = -1;
        clocks->isCurrentSource = 1;
        std::snprintf (clocks->name, sizeof (clocks->name), "Internal");
        *count = 1;
        return kAsioOk;
    }

    ASIOError getSamplePosition (std::int64_t* position, std::int64_t* systemTime)
    {
        if (position != nullptr)
            *position = samplePosition.load();
        if (systemTime != nullptr)
            *systemTime = std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
        return kAsioOk;
    }

    ASIOError getChannelInfo (ASIOChannelInfo* info)
    {
        std::lock_guard<std::mutex> l (lock);
        if (! initialised)
            return kAsioNotPresent;
        if (info == nullptr || config.failChannelInfo)
            return kAsioInvalidParameter;
        const int count = info->isInput ? config.inputs : config.outputs;
        if (info->channel < 0 || info->channel >= count)
            return kAsioInvalidParameter;
        info->isActive = findChannel (info->isInput != 0, info->channel) != nullptr;
        info->channelGroup = 0;
        info->type = info->isInput ? config.inputType : config.outputType;
        std::snprintf (info->name, sizeof (info->name), "%s %d", info->isInput ? "In" : "Out", info->channel + 1);
        return kAsioOk;
    }

    ASIOError createBuffers (ASIOBufferInfo* infos, std::int32_t count, std::int32_t size, ASIOCallbacks* cb)
    {
        std::unique_lock<std::mutex> l (lock);
        if (! initialised)
            return kAsioNotPresent;
        if (! channels.empty())
            return kAsioInvalidMode;
        if (config.failCreateBuffers)
            return kAsioNoMemory;
        if (infos == nullptr || cb == nullptr || count <= 0 || size < config.minimumSize || size > config.maximumSize)
            return kAsioInvalidParameter;
        for (int i = 0; i < count; ++i)
        {
            const bool input = infos[i].isInput != 0;
            if (infos[i].channelNum < 0 || infos[i].channelNum >= (input ? config.inputs : config.outputs))
            {
                channels.clear();
                return kAsioInvalidParameter;
            }
            Channel ch;
            ch.input = input;
            ch.number = infos[i].channelNum;
            ch.type = input ? config.inputType : config.outputType;
            const auto halfBytes = static_cast<std::size_t> (size) * static_cast<std::size_t> (std::max (1, bytesPerSample (ch.type)));
            ch.halves[0].assign (halfBytes, 0);
            ch.halves[1].assign (halfBytes, 0);
            channels.push_back (std::move (ch));
        }
        for (std::size_t i = 0; i < channels.size(); ++i)
        {
            infos[i].buffers[0] = channels[i].halves[0].data();
            infos[i].buffers[1] = channels[i].halves[1].data();
        }
        blockSize = size;
        callbacks = *cb;
        hasCallbacks = true;
        l.unlock();
        // Asked outside the lock: the host answers on this thread.
        const bool useTimeInfo = config.timeInfo && cb->asioMessage != nullptr
                                 && cb->asioMessage (kAsioSelectorSupported, kAsioSupportsTimeInfo, nullptr, nullptr) == 1
                                 && cb->asioMessage (kAsioSupportsTimeInfo, 0, nullptr, nullptr) == 1;
        l.lock();
        timeInfoCalls = useTimeInfo;
        return kAsioOk;
    }

    ASIOError disposeBuffers()
    {
        std::lock_guard<std::mutex> l (lock);
        started = false;
        channels.clear();
        hasCallbacks = false;
        return kAsioOk;
    }

    ASIOError outputReady() { return config.outputReady ? kAsioOk : kAsioNotPresent; }

    /** Runs blocks on the caller's thread, as the card's clock would. */
    void step (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            playOneBlock();
    }

    void request (const std::string& text)
    {
        std::istringstream words (text);
        std::string what;
        words >> what;
        if (what == "reset" || what == "buffersize" || what == "latencies" || what == "resync")
        {
            const std::int32_t selector = what == "reset" ? kAsioResetRequest
                                          : what == "buffersize" ? kAsioBufferSizeChange
                                          : what == "latencies" ? kAsioLatenciesChanged : kAsioResyncRequest;
            if (auto* message = currentCallbacks().asioMessage)
                message (selector, 0, nullptr, nullptr);
        }
        else if (what == "rate")
        {
            double rate = 0;
            words >> rate;
            if (rate <= 0)
                return;
            {
                std::lock_guard<std::mutex> l (lock);
                currentRate = rate;
                if (std::find (config.rates.begin(), config.rates.end(), rate) == config.rates.end())
                    config.rates.push_back (rate);
            }
            if (auto* changed = currentCallbacks().sampleRateDidChange)
                changed (rate);
        }
        else if (what == "stall")
        {
            int ms = 0;
            words >> ms;
            stalledUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds (std::max (0, ms));
        }
        else if (! what.empty())
            std::fprintf (stderr, "asio_standin: unknown request \"%s\"\n", what.c_str());
    }

private:
    struct Channel
    {
        bool input = false;
        int number = 0;
        ASIOSampleType type = ASIOSTInt32LSB;
        std::vector<unsigned char> halves[2];
    };

    const Channel* findChannel (bool input, int number) const
    {
        for (const auto& ch : channels)
            if (ch.input == input && ch.number == number)
                return &ch;
        return nullptr;
    }

    ASIOCallbacks currentCallbacks()
    {
        std::lock_guard<std::mutex> l (lock);
        return hasCallbacks ? callbacks : ASIOCallbacks {};
    }

    void playOneBlock()
    {
        std::unique_lock<std::mutex> l (lock);
        if (! initialised)
            return;
        const bool stalled = std::chrono::steady_clock::now() < stalledUntil.load();
        const bool playing = started && hasCallbacks && ! stalled;
        const int frames = blockSize;
        if (playing)
        {
            const int half = nextHalf;
            nextHalf = 1 - nextHalf;
            ASIOTime time {};
            time.timeInfo.speed = 1.0;
            time.timeInfo.sampleRate = currentRate;
            time.timeInfo.samplePosition = samplePosition.load();
            time.timeInfo.systemTime = std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
            time.timeInfo.flags = kAsioSystemTimeValid | kAsioSamplePositionValid;
            // The host is called with the card's lock held: stopping or
            // disposing waits for the block in progress to end.
            if (timeInfoCalls && callbacks.bufferSwitchTimeInfo != nullptr)
                callbacks.bufferSwitchTimeInfo (&time, half, 1);
            else if (callbacks.bufferSwitch != nullptr)
                callbacks.bufferSwitch (half, 1);
            writeBlock (half, frames, false);
        }
        else if (stalled && started)
            return;  // a stalled clock plays nothing and calls nobody: time stands still
        else
            writeBlock (0, frames, true);
        samplePosition += frames;
    }

    void writeBlock (int half, int frames, bool silent)
    {
        if (config.wav.empty() || config.outputs <= 0 || bytesPerSample (config.outputType) == 0)
            return;
        if (writer == nullptr || writerRate != currentRate)
        {
            char suffix[32];
            std::snprintf (suffix, sizeof (suffix), "-%d.wav", static_cast<int> (currentRate));
            writer = std::make_unique<WavWriter> (config.wav + suffix, config.outputs, currentRate, config.outputType);
            writerRate = currentRate;
        }
        const int bytes = writer->sampleBytes();
        const int outs = writer->channels();
        frame.assign (static_cast<std::size_t> (frames) * static_cast<std::size_t> (outs * bytes), 0);
        if (! silent)
            for (int c = 0; c < outs; ++c)
                if (const auto* ch = findChannel (false, c); ch != nullptr && ch->type == config.outputType)
                    for (int i = 0; i < frames; ++i)
                        toFileOrder (&ch->halves[half][static_cast<std::size_t> (i * bytes)],
                                     &frame[static_cast<std::size_t> ((i * outs + c) * bytes)], ch->type);
        writer->append (frame.data(), frame.size());
    }

    static void toFileOrder (const unsigned char* in, unsigned char* out, ASIOSampleType type)
    {
        const int bytes = bytesPerSample (type);
        for (int b = 0; b < bytes; ++b)
            out[b] = isBigEndian (type) ? in[bytes - 1 - b] : in[b];
        if (const int shift = asioShiftCount (type); shift > 0)
        {
            std::uint32_t word = 0;
            std::memcpy (&word, out, 4);
            word <<= shift;
            std::memcpy (out, &word, 4);
        }
    }

    void runClock()
    {
        auto next = std::chrono::steady_clock::now();
        while (! quit.load())
        {
            double rate;
            int frames;
            {
                std::lock_guard<std::mutex> l (lock);
                rate = currentRate;
                frames = blockSize;
            }
            next += std::chrono::nanoseconds (static_cast<std::int64_t> (1.0e9 * frames / std::max (1.0, rate)));
            // Far behind (a stalled or stopped machine): play on from now.
            const auto now = std::chrono::steady_clock::now();
            if (next < now - std::chrono::milliseconds (200))
                next = now;
            {
                std::unique_lock<std::mutex> w (wakeLock);
                if (wake.wait_until (w, next, [this] { return quit.load(); }))
                    break;
            }
            playOneBlock();
        }
    }

    void watchRequests()
    {
        while (! quit.load())
        {
            {
                std::unique_lock<std::mutex> w (wakeLock);
                if (wake.wait_for (w, std::chrono::milliseconds (10), [this] { return quit.load(); }))
                    break;
            }
            std::ifstream in (requestPath);
            if (! in)
                continue;
            std::vector<std::string> lines;
            for (std::string line; std::getline (in, line);)
                lines.push_back (trim (line));
            in.close();
            ::unlink (requestPath.c_str());
            for (const auto& line : lines)
                request (line);
        }
    }

    void shutDown()
    {
        {
            std::lock_guard<std::mutex> w (wakeLock);
            quit = true;
        }
        wake.notify_all();
        if (clock.joinable())
            clock.join();
        if (watcher.joinable())
            watcher.join();
    }

    std::mutex lock;
    Config config;
    std::string controlPath, requestPath, listName;
    bool initialised = false, started = false, hasCallbacks = false, timeInfoCalls = false;
    double currentRate = 44100.0;
    int blockSize = 512;
    int nextHalf = 0;
    std::vector<Channel> channels;
    ASIOCallbacks callbacks {};
    std::atomic<std::int64_t> samplePosition { 0 };
    std::atomic<std::chrono::steady_clock::time_point> stalledUntil {};

    std::unique_ptr<WavWriter> writer;
    double writerRate = 0.0;
    std::vector<unsigned char> frame;

    std::mutex wakeLock;
    std::condition_variable wake;
    std::atomic<bool> quit { false };
    std::thread clock, watcher;
};

Card& card()
{
    static Card* instance = [] {
        auto* c = new Card();
        Dl_info info {};
        if (dladdr (reinterpret_cast<void*> (&card), &info) != 0 && info.dli_fname != nullptr)
            c->setLibraryPath (info.dli_fname);
        return c;
    }();
    return *instance;
}

// The card's threads end when the library goes (or the process ends).
struct CardOwner
{
    ~CardOwner() { delete &card(); }
} cardOwner;
} // namespace
} // namespace asio_standin

using asio_standin::card;

ASIO_STANDIN_EXPORT ASIOError ASIOInit (ASIODriverInfo* info) { return card().init (info); }
ASIO_STANDIN_EXPORT ASIOError ASIOExit() { return card().exit(); }
ASIO_STANDIN_EXPORT ASIOError ASIOStart() { return card().start(); }
ASIO_STANDIN_EXPORT ASIOError ASIOStop() { return card().stop(); }
ASIO_STANDIN_EXPORT ASIOError ASIOGetChannels (std::int32_t* ins, std::int32_t* outs) { return card().getChannels (ins, outs); }
ASIO_STANDIN_EXPORT ASIOError ASIOGetLatencies (std::int32_t* in, std::int32_t* out) { return card().getLatencies (in, out); }
ASIO_STANDIN_EXPORT ASIOError ASIOGetBufferSize (std::int32_t* mn, std::int32_t* mx, std::int32_t* pref, std::int32_t* gran)
{
    return card().getBufferSize (mn, mx, pref, gran);
}
ASIO_STANDIN_EXPORT ASIOError ASIOCanSampleRate (ASIOSampleRate rate) { return card().canSampleRate (rate); }
ASIO_STANDIN_EXPORT ASIOError ASIOGetSampleRate (ASIOSampleRate* rate) { return card().getSampleRate (rate); }
ASIO_STANDIN_EXPORT ASIOError ASIOSetSampleRate (ASIOSampleRate rate) { return card().setSampleRate (rate); }
ASIO_STANDIN_EXPORT ASIOError ASIOGetClockSources (ASIOClockSource* clocks, std::int32_t* count) { return card().getClockSources (clocks, count); }
ASIO_STANDIN_EXPORT ASIOError ASIOGetSamplePosition (std::int64_t* position, std::int64_t* systemTime)
{
    return card().getSamplePosition (position, systemTime);
}
ASIO_STANDIN_EXPORT ASIOError ASIOGetChannelInfo (ASIOChannelInfo* info) { return card().getChannelInfo (info); }
ASIO_STANDIN_EXPORT ASIOError ASIOCreateBuffers (ASIOBufferInfo* infos, std::int32_t count, std::int32_t size, ASIOCallbacks* callbacks)
{
    return card().createBuffers (infos, count, size, callbacks);
}
ASIO_STANDIN_EXPORT ASIOError ASIODisposeBuffers() { return card().disposeBuffers(); }
ASIO_STANDIN_EXPORT ASIOError ASIOControlPanel() { return kAsioNotPresent; }
#ifndef ASIO_STANDIN_WITHOUT_OUTPUT_READY
ASIO_STANDIN_EXPORT ASIOError ASIOOutputReady() { return card().outputReady(); }
#endif

ASIO_STANDIN_EXPORT const char* ASIOGetDriverName() { return card().listedName(); }
/** For tests: runs blocks on the caller's thread (with "thread = 0"). */
ASIO_STANDIN_EXPORT void ASIOStandinStep (int blocks) { card().step (blocks); }
/** For tests: a request as the request file takes it ("reset", "rate 48000"...). */
ASIO_STANDIN_EXPORT void ASIOStandinRequest (const char* text) { card().request (text != nullptr ? text : ""); }
