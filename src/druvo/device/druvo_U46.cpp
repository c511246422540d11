#include <druvo/device/druvo_U46.h>

#include <tirvoctl_standin/tirvoctl_standin_Functions.h>

#include <settings/settings_SettingsFile.h>

#include <core/core_AtShutdown.h>
#include <core/core_Singleton.h>

#include <dlfcn.h>

#include <cmath>

namespace druvo
{
namespace
{
core::Singleton<U46>& cardHolder()
{
    static core::Singleton<U46> holder (core::Singleton<U46>::AfterDeletion::refuse);
    static const bool deletedAtShutdown = [] {
        core::callAtShutdown ([] { holder.deleteInstance(); });
        return true;
    }();
    juce::ignoreUnused (deletedAtShutdown);
    return holder;
}

// A level as the file keeps it: finite, 0 to 1, else the channel's default.
float storedLevel (juce::PropertiesFile* file, const juce::String& key, float fallback)
{
    if (file == nullptr || ! file->containsKey (key))
        return fallback;
    const auto value = file->getValue (key).trim();
    if (value.isEmpty() || ! value.containsOnly ("0123456789.-+eE"))
        return fallback;
    const double level = value.getDoubleValue();
    return std::isfinite (level) ? (float) juce::jlimit (0.0, 1.0, level) : fallback;
}

double levelToStore (float level) { return std::round ((double) level * 1.0e6) / 1.0e6; }

constexpr int mixerSteps (int channel) noexcept { return channel <= 2 ? 15 : 31; }
}

// A channel set as the file keeps it: binary digits, highest channel first;
// anything else gives the default.
juce::BigInteger parseChannelBits (const juce::String& text, const juce::String& fallback)
{
    juce::BigInteger bits;
    const auto& source = text.isNotEmpty() && text.containsOnly ("01") ? text : fallback;
    bits.parseString (source, 2);
    return bits;
}

juce::File cardSettingsFile (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = "settings";
    options.folderName = "Quorvel";
    return options.getDefaultFile();
}

std::unique_ptr<settings::SettingsFile> openCardSettings (const juce::File& file, const juce::String& applicationName)
{
    settings::SettingsFile::FileOptions options;
    options.ignoreCaseOfKeyNames = true;
    options.millisecondsBeforeSaving = 2000;
    return std::make_unique<settings::SettingsFile> (file == juce::File() ? cardSettingsFile (applicationName) : file, options);
}

void storeDeviceSettings (settings::SettingsFile& file, juce::AudioIODevice& device)
{
    auto& properties = file.getPropertiesFile();
    properties.setValue ("inputChannels", channelBitsText (device.getActiveInputChannels()));
    properties.setValue ("outputChannels", channelBitsText (device.getActiveOutputChannels()));
    properties.setValue ("blockSize", device.getCurrentBufferSizeSamples());
    properties.setValue ("sampleRate", device.getCurrentSampleRate());
    file.saveIfNeeded();
}

juce::String channelBitsText (const juce::BigInteger& bits)
{
    const auto text = bits.toString (2);
    return text.isEmpty() ? juce::String ("0") : text;
}

U46* U46::instance()
{
    return cardHolder().get ([] { return new U46 (Options()); });
}

U46::U46 (Options o) : juce::Thread ("U46"), options (std::move (o))
{
    cardFile = openCardSettings (options.settingsFile, "Tirvo");
    settings = &cardFile->getPropertiesFile();
    loadChannelSettings();

    auto path = options.libraryPath;
    if (path.isEmpty())
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable ("TANDRO_TIRVOCTL_DIR", {});
        path = folder.isNotEmpty() ? juce::File (folder).getChildFile ("libtirvoctl.so").getFullPathName() : "libtirvoctl.so";
    }
    bindControlLibrary (path);

    // A card that is not there at the first look gets the mix when it
    // comes, as a card that was unplugged does.
    pollStatus();
    needsApply = ! connected;
    changed = false;
    reconnected = false;
    startPolling();
}

U46::~U46()
{
    stopThread (1000);
    bound = false;
    settings = nullptr;
    cardFile.reset();
    if (library != nullptr)
        dlclose (library);
}

bool U46::startPolling()
{
    // Without the control library there is nothing to ask: no thread polls.
    return bound && startThread (juce::Thread::Priority::low);
}

void U46::bindControlLibrary (const juce::String& path)
{
    library = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return;
    static const char* const names[] = TIRVOCTL_FUNCTION_NAMES;
    void* found[9] {};
    for (int i = 0; i < 9; ++i)
        if ((found[i] = dlsym (library, names[i])) == nullptr)
        {
            // A library without one of the names is not the card's: the card counts as absent.
            juce::Logger::writeToLog ("The sound-card control library lacks " + juce::String (names[i]));
            dlclose (library);
            library = nullptr;
            return;
        }
    for (int i = 0; i < numChannels; ++i)
        setFunctions[(size_t) i] = reinterpret_cast<SetFunction> (found[i]);
    getInputStatusFunction = reinterpret_cast<StatusFunction> (found[7]);
    getFirmwareVersion = reinterpret_cast<FirmwareFunction> (found[8]);
    bound = true;
}

U46::Channel U46::defaultChannel (int channel) noexcept
{
    if (channel == 2 || channel == 3)
        return { 0.74f, 0.74f, true };
    return {};
}

std::uint8_t U46::stepFor (int channel, float level) noexcept
{
    const float steps = (float) mixerSteps (channel);
    const float step = std::trunc ((1.0f - juce::jlimit (0.0f, 1.0f, level)) * steps);
    return (std::uint8_t) step;
}

int U46::inputs12Status (int raw) noexcept
{
    constexpr int table[] = { 0, 1, 2, 2 };
    return raw >= 0 && raw < 4 ? table[raw] : 0;
}

int U46::inputs34Status (int raw) noexcept
{
    constexpr int table[] = { 0, 1, 3 };
    return raw >= 0 && raw < 3 ? table[raw] : 0;
}

int U46::getInputStatus (int pair) const noexcept
{
    return pair == 0 || pair == 1 ? status[(size_t) pair].load() : -1;
}

void U46::setState (bool isConnected, int firstPairStatus, int secondPairStatus, bool alternativeFlag)
{
    bool differs = connected.exchange (isConnected) != isConnected;
    differs |= status[0].exchange (firstPairStatus) != firstPairStatus;
    differs |= status[1].exchange (secondPairStatus) != secondPairStatus;
    differs |= input12State3.exchange (alternativeFlag) != alternativeFlag;
    if (differs)
        sendChangeMessage();
}

void U46::loadChannelSettings()
{
    for (int n = 0; n < numChannels; ++n)
    {
        const auto fallback = defaultChannel (n);
        auto& channel = channels[(size_t) n];
        channel.left = storedLevel (settings, "volL" + juce::String (n), fallback.left);
        channel.right = storedLevel (settings, "volR" + juce::String (n), fallback.right);
        channel.mute = settings->getBoolValue ("mute" + juce::String (n), fallback.mute);
    }
}

void U46::pollStatus()
{
    // The message thread polls too (setMonitorsMuted): what it sees stays
    // for the card thread, which announces it and sends the mix.
    const juce::ScopedTryLock tryLock (lock);
    if (! tryLock.isLocked())
        return;

    int answer = -1, a = 0, b = 0;
    if (bound)
    {
        if (getInputStatusFunction (&a, &b) != 0)
        {
            std::uint8_t version = 0;
            getFirmwareVersion (&version, &version, &version);
        }
        answer = getInputStatusFunction (&a, &b);
    }

    bool differs = false;
    if (bound && answer == 0)
    {
        if (! connected.exchange (true))
        {
            differs = true;
            reconnected = true;
        }
        const int s = inputs12Status (a), t = inputs34Status (b);
        differs |= status[0].exchange (s) != s;
        differs |= status[1].exchange (t) != t;
        differs |= input12State3.exchange (a == 3) != (a == 3);
    }
    else
    {
        differs |= connected.exchange (false);
    }
    if (differs)
        changed = true;
}

void U46::run()
{
    while (! threadShouldExit())
    {
        pollStatus();
        if (changed.exchange (false))
        {
            sendChangeMessage();
            if (! connected)
                needsApply = true;
        }

        const bool cameBack = reconnected.exchange (false);
        if (! suspended && (needsApply || cameBack) && connected)
        {
            applyAllChannels (true);
            appliedOnce = true;
        }
        else if (appliedOnce)
        {
            applyAllChannels (true);
            appliedOnce = false;
        }

        if (! threadShouldExit())
            wait (options.pollPeriodMs);
    }
}

void U46::sendChannel (int n)
{
    const auto& channel = channels[(size_t) n];
    if (! bound)
        return;
    setFunctions[(size_t) n] (stepFor (n, channel.left), stepFor (n, channel.right), channel.mute ? 1 : 0);
    if (settings != nullptr)
    {
        settings->setValue ("volL" + juce::String (n), levelToStore (channel.left));
        settings->setValue ("volR" + juce::String (n), levelToStore (channel.right));
        settings->setValue ("mute" + juce::String (n), channel.mute);
    }
}

U46::Channel U46::getChannel (int n) const
{
    const juce::ScopedLock scoped (lock);
    return n >= 0 && n < numChannels ? channels[(size_t) n] : Channel();
}

void U46::applyAllChannels (bool notify)
{
    for (int n = 0; n < numChannels; ++n)
    {
        const juce::ScopedLock scoped (lock);
        sendChannel (n);
    }
    if (connected)
        needsApply = false;
    if (cardFile != nullptr)
        cardFile->saveIfNeeded();
    if (notify)
    {
        appliedNotice = true;
        sendChangeMessage();
    }
}

void U46::setChannel (int n, float left, float right, bool mute)
{
    if (n < 0 || n >= numChannels)
        return;
    const juce::ScopedLock scoped (lock);
    channels[(size_t) n] = { juce::jlimit (0.0f, 1.0f, left), juce::jlimit (0.0f, 1.0f, right), mute };
    sendChannel (n);
}

void U46::resetToDefaults()
{
    {
        const juce::ScopedLock scoped (lock);
        for (int n = 0; n < numChannels; ++n)
            channels[(size_t) n] = defaultChannel (n);
    }
    if (! connected)
        return;
    for (int n = 0; n < numChannels; ++n)
        setChannel (n, channels[(size_t) n].left, channels[(size_t) n].right, channels[(size_t) n].mute);
    needsApply = false;
    if (cardFile != nullptr)
        cardFile->saveIfNeeded();
}

void U46::setMonitorsMuted (bool muted)
{
    pollStatus();
    {
        const juce::ScopedLock scoped (lock);
        channels[2].mute = channels[3].mute = muted;
    }
    if (connected)
        applyAllChannels (false);
}

void U46::suspend()
{
    // Not under the lock: the thread may be sending the mix, which takes the
    // lock channel by channel, and would then be stopped by force.
    suspended = true;
    stopThread (1000);
}

void U46::resume()
{
    suspended = false;
    if (connected)
        applyAllChannels (false);
    else
        needsApply = true;
    startPolling();
}

void U46::saveDeviceSettings (juce::AudioIODevice& device)
{
    if (cardFile != nullptr)
        storeDeviceSettings (*cardFile, device);
}

juce::PropertiesFile* U46::getSettingsFile() const noexcept { return settings; }

juce::BigInteger U46::getInputChannels() const
{
    return parseChannelBits (settings != nullptr ? settings->getValue ("inputChannels", "1111") : juce::String(), "1111");
}

juce::BigInteger U46::getOutputChannels() const
{
    return parseChannelBits (settings != nullptr ? settings->getValue ("outputChannels", "111111") : juce::String(), "111111");
}

int U46::getBlockSize() const
{
    const int size = settings != nullptr ? settings->getIntValue ("blockSize", 256) : 256;
    return size > 0 ? size : 256;
}

double U46::getSampleRate() const
{
    const double rate = settings != nullptr ? settings->getDoubleValue ("sampleRate", 44100.0) : 44100.0;
    return rate > 0.0 && std::isfinite (rate) ? rate : 44100.0;
}
} // namespace druvo
