#include "TestSupport.h"
#include "PropertiesFileSupport.h"
#include "TimerBarrier.h"

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <thread>
#include <memory>

namespace tandro::test
{
// Test programs without a data folder keep this one; a library's test
// program links its own, written by the build.
__attribute__ ((weak)) const char* testDataDirectoryPath() noexcept
{
    return "";
}

bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return condition();
        mm->runDispatchLoopUntil (5);
    }
    return true;
}

bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return condition();
        juce::Thread::sleep (1);
    }
    return true;
}

bool runPendingMessages (int rounds, int timeoutMs)
{
    for (int round = 0; round < rounds; ++round)
    {
        auto arrived = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([arrived] { arrived->store (true); });
        if (! runMessageLoopUntil ([&] { return arrived->load(); }, timeoutMs))
            return false;
    }
    return true;
}

bool runTimersDueWithin (int periodMs, int timeoutMs)
{
    struct Barrier final : juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();
            fired = true;
        }
        bool fired = false;
    } barrier;
    barrier.startTimer (periodMs);
    return runMessageLoopUntil ([&] { return barrier.fired; }, periodMs + timeoutMs) && runPendingMessages();
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName() != ".filler")
            names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}

void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

TempFolder::TempFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("tandro-test-" + juce::Uuid().toString()))
{
    // A unique name: test programs run side by side and must never share a folder.
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}


ScopedLogCapture::ScopedLogCapture() : previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

ScopedLogCapture::~ScopedLogCapture()
{
    juce::Logger::setCurrentLogger (previous);
}

juce::StringArray ScopedLogCapture::getLines() const
{
    const juce::ScopedLock sl (lock);
    return lines;
}

bool ScopedLogCapture::contains (const juce::String& text) const
{
    const juce::ScopedLock sl (lock);
    for (const auto& line : lines)
        if (line.contains (text))
            return true;
    return false;
}

void ScopedLogCapture::logMessage (const juce::String& message)
{
    {
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }
    // A failed framework assertion still reaches the test main's logger.
    if (message.startsWith ("JUCE Assertion failure"))
        reportFrameworkAssertion (message);
}

namespace
{
void setNumericLocaleFromAnotherThread (const char* name)
{
    std::thread ([name] { std::setlocale (LC_NUMERIC, name); }).join();
}
}

CommaDecimalLocale::CommaDecimalLocale()
{
    setNumericLocaleFromAnotherThread ("de_DE.UTF-8");
    char text[16];
    std::snprintf (text, sizeof (text), "%.1f", 0.5);
    active = std::strcmp (text, "0,5") == 0;
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    setNumericLocaleFromAnotherThread ("C");
}

bool writePropertiesFile (const juce::File& file, std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    juce::XmlElement root ("PROPERTIES");
    for (auto& [key, value] : pairs)
    {
        auto* e = root.createNewChildElement ("VALUE");
        e->setAttribute ("name", key);
        e->setAttribute ("val", value);
    }
    (void) file.getParentDirectory().createDirectory();
    return root.writeTo (file);
}

juce::String readPropertiesFileValue (const juce::File& file, const juce::String& key)
{
    auto xml = juce::parseXML (file);
    if (xml == nullptr)
        return "<no file>";
    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        if (e->getStringAttribute ("name") == key)
            return e->getStringAttribute ("val");
    return "<absent>";
}
}
