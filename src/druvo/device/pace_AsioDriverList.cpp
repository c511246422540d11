#include <druvo/device/pace_AsioDriverList.h>

#include <dlfcn.h>

#include <cstring>
#include <deque>

namespace pace
{
std::atomic<const AsioDriverFunctions*> AsioDriverList::currentDriver { nullptr };

struct AsioDriverList::Driver
{
    juce::String name;
    const AsioDriverFunctions* functions;  // process-wide, never freed
};

namespace
{
// Libraries opened by any list, by path, so that a second list shares them.
// A library is never closed once opened, and its entry points are resolved
// once: every list of the process shares them, and a current driver's table
// outlives the list that made it current.
struct OpenedLibrary
{
    juce::String path;
    void* handle;
    std::unique_ptr<AsioDriverFunctions> functions;  // null: not a driver
};

juce::CriticalSection& openedLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::deque<OpenedLibrary>& openedLibraries()
{
    static std::deque<OpenedLibrary> libraries;
    return libraries;
}

const OpenedLibrary* openLibrary (const juce::String& path)
{
    const juce::ScopedLock sl (openedLock());
    for (const auto& opened : openedLibraries())
        if (opened.path == path)
            return &opened;
    void* handle = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        juce::Logger::writeToLog ("ASIO: " + path + " is no driver: " + juce::String (dlerror()));
        return nullptr;
    }
    auto functions = std::make_unique<AsioDriverFunctions>();
    juce::StringArray missing;
#define PACE_ASIO_RESOLVE(fn, result, args)                                           \
    functions->fn = reinterpret_cast<result (*) args> (dlsym (handle, #fn));          \
    if (functions->fn == nullptr)                                                     \
        missing.add (#fn);
    ASIO_STANDIN_HOST_FUNCTIONS (PACE_ASIO_RESOLVE)
#undef PACE_ASIO_RESOLVE
    if (! missing.isEmpty())
    {
        juce::Logger::writeToLog ("ASIO: " + path + " is no driver: it lacks " + missing.joinIntoString (", "));
        functions.reset();
    }
    openedLibraries().push_back ({ path, handle, std::move (functions) });
    return &openedLibraries().back();
}

// The name a driver is listed under: its own when it says one, else the file's stem.
juce::String listedName (void* handle, const juce::File& file)
{
    juce::String name;
    if (auto nameFunction = reinterpret_cast<ASIOGetDriverNameFunction> (dlsym (handle, ASIO_STANDIN_DRIVER_NAME_FUNCTION)))
        if (const char* said = nameFunction(); said != nullptr)
            name = juce::String::fromUTF8 (said);
    if (name.trim().isEmpty())
        name = file.getFileNameWithoutExtension().fromFirstOccurrenceOf ("lib", false, false);
    if (name.isEmpty())
        name = file.getFileNameWithoutExtension();
    // The names are kept in 32-byte buffers: at most 31 bytes and a zero.
    while (std::strlen (name.toRawUTF8()) > static_cast<std::size_t> (AsioDriverList::maxNameLength))
        name = name.dropLastCharacters (1);
    return name;
}
} // namespace

AsioDriverList::AsioDriverList() : AsioDriverList (getDriversFolder()) {}

AsioDriverList::AsioDriverList (const juce::File& folder) { scan (folder); }

AsioDriverList::~AsioDriverList() = default;

juce::File AsioDriverList::getDriversFolder()
{
    const auto named = juce::SystemStats::getEnvironmentVariable ("TANDRO_ASIO_DIR", {});
    if (named.isNotEmpty() && juce::File::isAbsolutePath (named))
        return juce::File (named);
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("AsioDrivers");
}

void AsioDriverList::scan (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.so");
    files.sort();
    for (const auto& file : files)
    {
        if (drivers.size() >= maxDrivers)
            break;
        const auto* library = openLibrary (file.getFullPathName());
        if (library == nullptr || library->functions == nullptr)
            continue;
        auto driver = std::make_unique<Driver>();
        driver->functions = library->functions.get();
        driver->name = listedName (library->handle, file);
        bool taken = false;
        for (auto* other : drivers)
            taken = taken || other->name == driver->name;
        if (taken)
        {
            juce::Logger::writeToLog ("ASIO: " + file.getFullPathName() + " is left out: a driver named \"" + driver->name + "\" is listed");
            continue;
        }
        drivers.add (driver.release());
    }
}

int AsioDriverList::getDriverNames (char** names, int maxNames) const
{
    int count = 0;
    for (auto* driver : drivers)
    {
        if (count >= maxNames)
            break;
        std::snprintf (names[count], static_cast<std::size_t> (maxNameLength + 1), "%s", driver->name.toRawUTF8());
        ++count;
    }
    return count;
}

juce::StringArray AsioDriverList::getDriverNames() const
{
    juce::StringArray names;
    for (auto* driver : drivers)
        names.add (driver->name);
    return names;
}

bool AsioDriverList::loadDriver (const char* name)
{
    const auto wanted = juce::String::fromUTF8 (name != nullptr ? name : "");
    for (auto* driver : drivers)
        if (driver->name == wanted)
        {
            currentDriver.store (driver->functions, std::memory_order_release);
            return true;
        }
    return false;
}

void AsioDriverList::removeCurrentDriver()
{
    currentDriver.store (nullptr, std::memory_order_release);
}

namespace host
{
namespace
{
template <typename Function, typename... Args>
ASIOError call (Function AsioDriverFunctions::*entry, Args... args)
{
    const auto* driver = AsioDriverList::current();
    return driver != nullptr ? (driver->*entry) (args...) : kAsioNotPresent;
}
} // namespace

using F = AsioDriverFunctions;
ASIOError ASIOInit (ASIODriverInfo* info) { return call (&F::ASIOInit, info); }
ASIOError ASIOExit() { return call (&F::ASIOExit); }
ASIOError ASIOStart() { return call (&F::ASIOStart); }
ASIOError ASIOStop() { return call (&F::ASIOStop); }
ASIOError ASIOGetChannels (std::int32_t* ins, std::int32_t* outs) { return call (&F::ASIOGetChannels, ins, outs); }
ASIOError ASIOGetLatencies (std::int32_t* in, std::int32_t* out) { return call (&F::ASIOGetLatencies, in, out); }
ASIOError ASIOGetBufferSize (std::int32_t* mn, std::int32_t* mx, std::int32_t* pref, std::int32_t* gran)
{
    return call (&F::ASIOGetBufferSize, mn, mx, pref, gran);
}
ASIOError ASIOCanSampleRate (ASIOSampleRate rate) { return call (&F::ASIOCanSampleRate, rate); }
ASIOError ASIOGetSampleRate (ASIOSampleRate* rate) { return call (&F::ASIOGetSampleRate, rate); }
ASIOError ASIOSetSampleRate (ASIOSampleRate rate) { return call (&F::ASIOSetSampleRate, rate); }
ASIOError ASIOGetClockSources (ASIOClockSource* clocks, std::int32_t* count) { return call (&F::ASIOGetClockSources, clocks, count); }
ASIOError ASIOGetSamplePosition (std::int64_t* position, std::int64_t* time) { return call (&F::ASIOGetSamplePosition, position, time); }
ASIOError ASIOGetChannelInfo (ASIOChannelInfo* info) { return call (&F::ASIOGetChannelInfo, info); }
ASIOError ASIOCreateBuffers (ASIOBufferInfo* infos, std::int32_t count, std::int32_t size, ASIOCallbacks* callbacks)
{
    return call (&F::ASIOCreateBuffers, infos, count, size, callbacks);
}
ASIOError ASIODisposeBuffers() { return call (&F::ASIODisposeBuffers); }
ASIOError ASIOControlPanel() { return call (&F::ASIOControlPanel); }
ASIOError ASIOOutputReady() { return call (&F::ASIOOutputReady); }
} // namespace host
} // namespace pace
