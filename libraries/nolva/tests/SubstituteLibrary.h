#pragma once

// The tests' hold on the substitute remote-control library (tests/substitute):
// its log of every call the module made, and the device it plays. Tests of
// other libraries that send through the module read the same log.

#include <nolva/nolva_Module.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nolva::test
{
using tandro::test::runMessageLoopUntil;

/** The test's hold on the substitute library: its log and the device it plays. */
class Substitute
{
public:
    explicit Substitute (const juce::String& folder)
    {
        const auto path = juce::File (folder).getChildFile (nolva::Module::getLibraryFileName()).getFullPathName();
        opened = library.open (path);
        readLog = (ReadLog) library.getFunction ("nolvaTestReadLog");
        clearLog = (VoidFn) library.getFunction ("nolvaTestClearLog");
        setDevice = (SetDevice) library.getFunction ("nolvaTestSetDevice");
        setMidi = (SetMidi) library.getFunction ("nolvaTestSetMidi");
        runFn = (Run) library.getFunction ("nolvaTestRun");
        busy = (IntFn) library.getFunction ("nolvaTestBusy");
        result = (IntFn) library.getFunction ("nolvaTestResult");
        join = (VoidFn) library.getFunction ("nolvaTestJoin");
        if (isValid())
        {
            clearLog();
            setDevice ("Tablet", "id-1", 0);
        }
    }

    ~Substitute()
    {
        if (isValid())
            join();
    }

    bool isValid() const { return opened && readLog && clearLog && setDevice && setMidi && runFn && busy && result && join; }

    std::vector<std::string> lines() const
    {
        const int n = readLog (nullptr, 0);
        std::string text ((size_t) n + 1, '\0');
        readLog (text.data(), n + 1);
        text.resize ((size_t) n);
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n')
            {
                out.push_back (text.substr (start, i - start));
                start = i + 1;
            }
        return out;
    }

    int count (const std::string& line) const
    {
        const auto all = lines();
        return (int) std::count (all.begin(), all.end(), line);
    }

    bool waitFor (const std::string& line) const
    {
        return runMessageLoopUntil ([&] { return count (line) > 0; }, 10000);
    }

    /** Plays one device action on the library's thread, turning the message loop until it is done. */
    int play (int what)
    {
        runFn (what);
        runMessageLoopUntil ([&] { return busy() == 0; }, 10000);
        join();
        return result();
    }

    int connect() { return play (1); }

    /** Queues a marker through the module (MIDI, which nothing stores) and
        waits for it: answers what was sent before it, and clears the log. */
    std::vector<std::string> sentUntilMarker (nolva::Module& module)
    {
        juce::MidiBuffer marker;
        marker.addEvent (juce::MidiMessage::noteOff (16, 127, (juce::uint8) 127), 0);
        module.sendMidiMessage (marker);
        EXPECT_TRUE (waitFor ("sendMidiMessage 8f 7f 7f"));
        auto sent = lines();
        if (! sent.empty())
            sent.pop_back();
        clearLog();
        return sent;
    }

    using ReadLog = int (*) (char*, int);
    using VoidFn = void (*)();
    using SetDevice = void (*) (const char*, const char*, int);
    using SetMidi = void (*) (const unsigned char*, int);
    using Run = void (*) (int);
    using IntFn = int (*)();

    juce::DynamicLibrary library;
    bool opened = false;
    ReadLog readLog = nullptr;
    VoidFn clearLog = nullptr;
    SetDevice setDevice = nullptr;
    SetMidi setMidi = nullptr;
    Run runFn = nullptr;
    IntFn busy = nullptr;
    IntFn result = nullptr;
    VoidFn join = nullptr;
};
} // namespace nolva::test
