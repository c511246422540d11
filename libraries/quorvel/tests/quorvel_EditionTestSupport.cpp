#include "quorvel_EditionTestSupport.h"

#include <AudioFiles.h>
#include <ChildProcess.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvel::test
{
namespace
{
// TANDRO_CHILD_TEST_SECONDS sets it (a check of the bound itself); 240 s by default.
std::chrono::seconds childTimeLimit()
{
    if (const char* text = std::getenv ("TANDRO_CHILD_TEST_SECONDS"))
        if (const int seconds = std::atoi (text); seconds > 0)
            return std::chrono::seconds (seconds);
    return std::chrono::seconds (240);
}
} // namespace

int runTestInChildProcess (const juce::String& testName)
{
    char self[4096] {};
    const auto n = ::readlink ("/proc/self/exe", self, sizeof (self) - 1);
    if (n <= 0)
        return -1;
    self[n] = 0;

    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e)
        envText.emplace_back (*e);
    envText.emplace_back ("TANDRO_QUORVEL_CHILD=1");
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    std::string filter = "--gtest_filter=" + testName.toStdString();
    char* argv[] = { self, filter.data(), nullptr };
    pid_t pid = 0;
    if (::posix_spawn (&pid, self, nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    // Under CTest's bound (300 s): a child that hangs writes its threads'
    // stacks into the test's output before it is ended.
    const auto status = tandro::test::waitForChild (pid, childTimeLimit(), ("the child " + testName.toStdString()).c_str());
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

bool writeTone (const juce::File& file, double seconds)
{
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> tone (2, (int) (seconds * 44100.0));
    for (int i = 0; i < tone.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            tone.setSample (c, i, 0.3f * std::sin ((float) i * 0.0627f));
    return tandro::test::writeWav (file, tone, 44100.0);
}
} // namespace quorvel::test
