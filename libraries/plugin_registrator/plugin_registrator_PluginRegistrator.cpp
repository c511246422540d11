#include "plugin_registrator_PluginRegistrator.h"

#include <cstring>
#include <vector>

namespace plugin_registrator
{
PluginRegistrator::PluginRegistrator() = default;

PluginRegistrator::PluginRegistrator (const juce::File& registryFile) : registry (registryFile) {}

PluginRegistrator::~PluginRegistrator() = default;

bool PluginRegistrator::load (const juce::File& pluginFile)
{
    // A full path: the loader does not look in the working directory, and the
    // library finds its own dependencies through its run path.
    auto candidate = std::make_unique<juce::DynamicLibrary>();
    if (pluginFile.getFullPathName().isNotEmpty() && candidate->open (pluginFile.getFullPathName()))
        library = std::move (candidate);
    return library != nullptr;
}

juce::String PluginRegistrator::callTextFunction (const juce::String& exportedName)
{
    using TextFunction = int (*) (char*);

    auto* symbol = library != nullptr ? library->getFunction (exportedName) : nullptr;
    if (symbol == nullptr)
    {
        DBG (exportedName << " entry not found.");
        juce::Logger::writeToLog (exportedName + " entry not found.");
        return {};
    }

    auto function = reinterpret_cast<TextFunction> (symbol);
    const int length = function (nullptr);
    if (length <= 0 || length > maximumTextLength)
        return {};

    // The function is not told the buffer's size. The buffer is zeroed and has
    // room beyond the announced length, and only the announced length is read.
    constexpr int slack = 1024;
    std::vector<char> buffer ((size_t) length + 1 + slack, 0);
    function (buffer.data());
    buffer[(size_t) length] = 0;
    return juce::String::fromUTF8 (buffer.data(), (int) std::strlen (buffer.data()));
}
}
