#include <druvo/video/druvo_PluginLoader.h>

#include <druvo/video/druvo_PluginInterface.h>

namespace druvo
{
//==============================================================================
pluginsdk::PluginObject* PluginLibrary::load (const juce::String& path, const juce::String& text)
{
    unload();
    object = nullptr;
    existed = path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
    if (! existed)
    {
        outcome = Outcome::missing;
        return nullptr;
    }
    if (! isLoadableVideoPluginPath (path))
    {
        juce::Logger::writeToLog ("Video plug-in refused: " + path + " is not " + getVideoPluginFileName()
                                  + " in the plug-in folder");
        outcome = Outcome::refused;
        return nullptr;
    }

    auto candidate = std::make_unique<juce::DynamicLibrary>();
    if (! candidate->open (path))
    {
        juce::Logger::writeToLog ("Video plug-in " + path + " does not load");
        outcome = Outcome::refused;
        return nullptr;
    }
    library = std::move (candidate);

    auto* entry = reinterpret_cast<pluginsdk::InitPluginInstanceFunction> (library->getFunction (pluginsdk::initPluginInstanceName));
    if (entry == nullptr)
    {
        juce::Logger::writeToLog (juce::String ("Video plug-in ") + path + " has no " + pluginsdk::initPluginInstanceName);
        outcome = Outcome::noEntryPoint;
        return nullptr;
    }

    const auto utf8 = text.toStdString();
    try
    {
        object = entry (utf8.c_str());
    }
    catch (...)
    {
        object = nullptr;
        outcome = Outcome::threw;
        return nullptr;
    }
    outcome = object != nullptr ? Outcome::loaded : Outcome::nothingReturned;
    return object;
}

void PluginLibrary::unload()
{
    if (library == nullptr)
        return;
    if (auto* shutdown = reinterpret_cast<pluginsdk::ShutdownPluginFunction> (library->getFunction (pluginsdk::shutdownPluginName)))
        shutdown();
    library->close();
    library.reset();
    object = nullptr;
}

//==============================================================================
PluginLoader::PluginLoader (const juce::String& path, const juce::String& text)
{
    if (auto* object = library.load (path, text))
        adapter = std::make_unique<PluginInterface> (object);
}

PluginLoader::~PluginLoader()
{
    adapter.reset();
    library.unload();
}
} // namespace druvo
