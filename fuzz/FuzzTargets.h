#pragma once

// The program's readers as plain functions over bytes, for the mutation
// driver of fuzz/FuzzDriver.cpp (and for libFuzzer, which calls the same
// functions). A target returns 1 when the reader accepted the input and 0
// when it refused it; a broken promise (a round trip that does not hold)
// ends the process through fail().

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tandro::fuzz
{
using TargetFunction = int (*) (const uint8_t* data, size_t size);

struct Target
{
    const char* name;
    TargetFunction run;
    /** Fragments the mutator splices in: the tokens the reader cares about. */
    std::vector<std::string> dictionary;
};

/** Every target, one per reader. */
const std::vector<Target>& getTargets();

/** Once per process, before the first input: libraries and scratch folders. */
void setUp();

/** Once at the end: what setUp() and the targets made process-wide. */
void tearDown();

/** Reports a broken promise and aborts. */
[[noreturn]] void fail (const std::string& what);

int fuzzXml (const uint8_t*, size_t);
int fuzzValueTexts (const uint8_t*, size_t);
int fuzzControlAddresses (const uint8_t*, size_t);
int fuzzGraphDocuments (const uint8_t*, size_t);
int fuzzSettingsFile (const uint8_t*, size_t);
int fuzzSettingsUpgrader (const uint8_t*, size_t);
int fuzzPluginRegistry (const uint8_t*, size_t);
int fuzzUpdateAnswer (const uint8_t*, size_t);
int fuzzSingleInstanceMessage (const uint8_t*, size_t);
int fuzzBeatGrid (const uint8_t*, size_t);
int fuzzAnalysisDocument (const uint8_t*, size_t);
int fuzzColumnsViewSettings (const uint8_t*, size_t);
int fuzzControllerDocument (const uint8_t*, size_t);
int fuzzCollectionFile (const uint8_t*, size_t);
int fuzzMediaFile (const uint8_t*, size_t);
int fuzzTagFiles (const uint8_t*, size_t);
int fuzzHidReportDescriptor (const uint8_t*, size_t);
int fuzzStoredLocation (const uint8_t*, size_t);
int fuzzLegacyFiles (const uint8_t*, size_t);
int fuzzOtherLibraries (const uint8_t*, size_t);
int fuzzFlacFrames (const uint8_t*, size_t);
int fuzzHttpRequest (const uint8_t*, size_t);
} // namespace tandro::fuzz
