#pragma once

// One loaded video plug-in library and the adapter around the object its
// entry point returned. A plug-in is native code run inside the program, so
// the library is opened only by its full path, only from the program's
// plug-in folder (or the folder that TANDRO_VIDEO_PLUGIN_FOLDER names, for
// tests), only under the plug-in's own file name; the entry point is bound by
// name and checked before it is called, and an exception it throws is
// caught. The working folder never changes (other threads use relative
// paths). Message thread.

#include <druvo/base/druvo_PluginLoading.h>

#include <pluginsdk/pluginsdk_PluginObject.h>

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace druvo
{
class PluginInterface;

class PluginLibrary
{
public:
    PluginLibrary() = default;
    ~PluginLibrary() { unload(); }

    enum class Outcome { loaded, missing, refused, noEntryPoint, nothingReturned, threw };

    /** Frees a library held before, then opens the one at the path and calls
        its entry point with the text. The object, or null (the outcome says
        why). */
    pluginsdk::PluginObject* load (const juce::String& path, const juce::String& text);
    /** Calls the optional shutdownPlugin and frees the library. */
    void unload();

    bool isHeld() const noexcept { return library != nullptr; }
    bool fileExisted() const noexcept { return existed; }
    Outcome getOutcome() const noexcept { return outcome; }

private:
    std::unique_ptr<juce::DynamicLibrary> library;
    pluginsdk::PluginObject* object = nullptr;
    bool existed = false;
    Outcome outcome = Outcome::missing;

    JUCE_DECLARE_NON_COPYABLE (PluginLibrary)
};

class PluginLoader
{
public:
    /** Loads the library; when it answers an object, wraps it. */
    PluginLoader (const juce::String& path, const juce::String& text);
    /** The adapter goes first (it deletes the plug-in object), then the library. */
    virtual ~PluginLoader();

    PluginInterface* getInterface() const noexcept { return adapter.get(); }
    PluginLibrary& getLibrary() noexcept { return library; }
    bool areLayoutModificationsApplied() const noexcept { return layoutApplied; }
    void setLayoutModificationsApplied (bool applied) noexcept { layoutApplied = applied; }

private:
    PluginLibrary library;
    std::unique_ptr<PluginInterface> adapter;
    bool layoutApplied = false;

    JUCE_DECLARE_NON_COPYABLE (PluginLoader)
};
} // namespace druvo
