// A small mutation driver for the targets of FuzzTargets.cpp:
//
//   tandro_fuzz <target> [--runs N] [--seconds S] [--random-seed R]
//                        [--max-length L] [--seeds DIR]... [--save DIR]
//   tandro_fuzz --list   (the targets' names, one a line)
//
// The corpus starts with the seed files; each run takes one of its inputs,
// changes it one to six times (bit flips, random bytes, insertions and
// removals, copied ranges, splices with another input, dictionary tokens)
// and hands it to the target. Inputs the target accepts join the corpus
// (up to a bound), which keeps the mutations close to valid documents.
// An input that crashes the process is written to fuzz-crash-<target>.bin
// (or under --save); one that runs longer than 10 s is reported as a hang.

#include "FuzzTargets.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <core/core_BrokenPipes.h>

namespace
{
using Bytes = std::string;

// What the crash handler writes: set before each run.
const char* volatile currentData = nullptr;
volatile size_t currentSize = 0;
char crashPath[4096] = "fuzz-crash.bin";

extern "C" void onCrash (int signalNumber)
{
    const int file = ::open (crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file >= 0)
    {
        if (currentData != nullptr)
        {
            const ssize_t written = ::write (file, currentData, currentSize);
            (void) written;
        }
        ::close (file);
    }
    const char message[] = "fuzz: the input that crashed was written to ";
    ssize_t w = ::write (2, message, sizeof (message) - 1);
    w = ::write (2, crashPath, std::strlen (crashPath));
    w = ::write (2, "\n", 1);
    (void) w;
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

class Mutator
{
public:
    Mutator (uint64_t seed, const std::vector<std::string>& words, size_t maxLength)
        : random (seed), dictionary (words), limit (maxLength) {}

    Bytes mutate (const Bytes& input, const std::vector<Bytes>& corpus)
    {
        Bytes data = input;
        const int steps = 1 + (int) below (6);
        for (int i = 0; i < steps; ++i)
            step (data, corpus);
        if (data.size() > limit)
            data.resize (limit);
        return data;
    }

    size_t below (size_t n) { return n == 0 ? 0 : (size_t) (random() % n); }

private:
    void step (Bytes& data, const std::vector<Bytes>& corpus)
    {
        const size_t at = below (data.size() + 1);
        switch (below (9))
        {
            case 0: // flip a bit
                if (! data.empty())
                    data[below (data.size())] ^= (char) (1u << below (8));
                break;
            case 1: // a random byte
                if (! data.empty())
                    data[below (data.size())] = (char) below (256);
                break;
            case 2: // insert random bytes
            {
                Bytes extra (1 + below (4), '\0');
                for (auto& c : extra)
                    c = (char) below (256);
                data.insert (at, extra);
                break;
            }
            case 3: // remove a range
                if (! data.empty())
                    data.erase (below (data.size()), 1 + below (16));
                break;
            case 4: // copy a range to another place
                if (! data.empty())
                {
                    const size_t from = below (data.size());
                    const auto piece = data.substr (from, 1 + below (32));
                    data.insert (below (data.size() + 1), piece);
                }
                break;
            case 5: // splice with another input
                if (! corpus.empty())
                {
                    const auto& other = corpus[below (corpus.size())];
                    const size_t from = below (other.size() + 1);
                    data = data.substr (0, at) + other.substr (from);
                }
                break;
            case 6: // cut the end (unfinished input)
                data.resize (at);
                break;
            default: // a dictionary token
                if (! dictionary.empty())
                {
                    const auto& word = dictionary[below (dictionary.size())];
                    if (below (3) == 0 && at + word.size() <= data.size())
                        data.replace (at, word.size(), word);
                    else
                        data.insert (at, word);
                }
                break;
        }
    }

    std::mt19937_64 random;
    const std::vector<std::string>& dictionary;
    size_t limit;
};

void addSeeds (const juce::File& folder, std::vector<Bytes>& corpus)
{
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
    {
        juce::MemoryBlock block;
        if (file.loadFileAsData (block))
            corpus.emplace_back (static_cast<const char*> (block.getData()), block.getSize());
    }
}

int usage()
{
    std::fprintf (stderr, "usage: tandro_fuzz <target> [--runs N] [--seconds S] [--random-seed R] [--max-length L] "
                          "[--seeds DIR]... [--save DIR]\ntargets:");
    for (const auto& t : tandro::fuzz::getTargets())
        std::fprintf (stderr, " %s", t.name);
    std::fprintf (stderr, "\n");
    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    core::catchBrokenPipes();

    if (argc < 2)
        return usage();
    // The names of every target, one a line (scripts/fuzz-long runs them all).
    if (std::strcmp (argv[1], "--list") == 0)
    {
        for (const auto& t : tandro::fuzz::getTargets())
            std::printf ("%s\n", t.name);
        return 0;
    }

    const tandro::fuzz::Target* target = nullptr;
    for (const auto& t : tandro::fuzz::getTargets())
        if (std::strcmp (t.name, argv[1]) == 0)
            target = &t;
    if (target == nullptr)
        return usage();

    long long runs = 20000;
    double seconds = 0;
    uint64_t randomSeed = 1;
    size_t maxLength = 16384;
    std::vector<Bytes> corpus;
    juce::File saveFolder = juce::File::getCurrentWorkingDirectory();

    for (int i = 2; i < argc; ++i)
    {
        const std::string option (argv[i]);
        if (i + 1 >= argc)
            return usage();
        const juce::String value (argv[++i]);
        if (option == "--runs")
            runs = value.getLargeIntValue();
        else if (option == "--seconds")
            seconds = value.getDoubleValue();
        else if (option == "--random-seed")
            randomSeed = (uint64_t) value.getLargeIntValue();
        else if (option == "--max-length")
            maxLength = (size_t) juce::jmax ((juce::int64) 1, value.getLargeIntValue());
        else if (option == "--seeds")
            addSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (value), corpus);
        else if (option == "--save")
            saveFolder = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else
            return usage();
    }
    if (corpus.empty())
        corpus.emplace_back();
    const size_t seedCount = corpus.size();

    std::snprintf (crashPath, sizeof (crashPath), "%s/fuzz-crash-%s.bin", saveFolder.getFullPathName().toRawUTF8(), target->name);
    for (int s : { SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL })
        std::signal (s, onCrash);

    tandro::fuzz::setUp();

    // Hangs: a watchdog that reports an input running for more than 10 s.
    std::atomic<long long> progress { 0 };
    std::atomic<bool> finished { false };
    std::thread watchdog ([&]
    {
        long long last = -1;
        int stuck = 0;
        while (! finished)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            const auto now = progress.load();
            stuck = now == last ? stuck + 1 : 0;
            last = now;
            if (stuck >= 100)
            {
                std::fprintf (stderr, "fuzz: %s: an input ran for more than 10 s (a hang)\n", target->name);
                onCrash (SIGABRT);
            }
        }
    });

    Mutator mutator (randomSeed, target->dictionary, maxLength);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    long long accepted = 0, done = 0;

    // Every seed as it is first, then the mutations.
    for (size_t i = 0; i < seedCount; ++i, ++done)
    {
        currentData = corpus[i].data();
        currentSize = corpus[i].size();
        accepted += target->run (reinterpret_cast<const uint8_t*> (corpus[i].data()), corpus[i].size());
        ++progress;
    }

    for (; runs <= 0 || done < runs; ++done)
    {
        if (seconds > 0 && (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0 >= seconds)
            break;
        const auto input = mutator.mutate (corpus[mutator.below (corpus.size())], corpus);
        currentData = input.data();
        currentSize = input.size();
        const int result = target->run (reinterpret_cast<const uint8_t*> (input.data()), input.size());
        accepted += result;
        if (result != 0 && corpus.size() < 4000)
            corpus.push_back (input);
        ++progress;
    }

    currentData = nullptr;
    finished = true;
    watchdog.join();
    tandro::fuzz::tearDown();
    std::printf ("fuzz: %s: %lld inputs (%zu seeds), %lld accepted, %.1f s, no crash, hang or broken promise\n",
                 target->name, done, seedCount, accepted, (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0);
    return 0;
}
