#pragma once

// The U46 card family's hardware mixer and input switches, which only the
// maker's control library ("libtirvoctl.so", loaded by name) reaches. One
// background thread ("U46") polls the card once a period through the
// library, tracks whether it answers and how its input switches stand, and
// sends the seven attenuator pairs it keeps in "Tirvo.settings" whenever the
// card (re)appears: twice, one poll apart, since a card that has just come
// back may miss the first. It also keeps the card's last device settings for
// the card's validator.
//
// Threads: the card thread polls and applies; every other operation runs on
// the message thread. The lock guards the channels and every library call;
// the poll only tries it, so a message-thread holder (suspend) never waits
// for the poll. The connection and switch states are atomics read without
// the lock. Listeners hear changes asynchronously on the message thread.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <memory>

namespace settings { class SettingsFile; }

namespace druvo
{
/** A channel set as settings files keep it: binary digits, highest channel
    first. Parsing: a text that is empty or holds other characters gives the
    fallback's bits. Writing: at least one digit. */
juce::BigInteger parseChannelBits (const juce::String& text, const juce::String& fallback);
juce::String channelBitsText (const juce::BigInteger& bits);
/** A card's settings file: "<name>.settings" in the maker's folder. */
juce::File cardSettingsFile (const juce::String& applicationName);
/** Opens a card's settings file (a default File: the one of the name) as
    the program's settings file reader does, so damaged bytes in it are
    dropped with a log line: keys compared ignoring case, written 2000 ms
    after a change, as XML. */
std::unique_ptr<settings::SettingsFile> openCardSettings (const juce::File& file, const juce::String& applicationName);
/** Stores an open device's channels, block size and rate in a card's file. */
void storeDeviceSettings (settings::SettingsFile& file, juce::AudioIODevice& device);

class U46 : public juce::ChangeBroadcaster, private juce::Thread
{
public:
    static constexpr int numChannels = 7;

    struct Options
    {
        /** The control library; empty: "libtirvoctl.so" from the folder
            TANDRO_TIRVOCTL_DIR names, else from the loader's search path. */
        juce::String libraryPath;
        /** The settings file; a default File: "Tirvo.settings" in the
            maker's folder. */
        juce::File settingsFile;
        int pollPeriodMs = 1000;
    };

    explicit U46 (Options options);
    ~U46() override;

    /** The process-wide card object, made on first use (with the default
        options) and deleted with the framework's shut-down objects; null
        after that. Message thread. */
    static U46* instance();

    struct Channel
    {
        float left = 1.0f, right = 1.0f;
        bool mute = false;
    };
    static Channel defaultChannel (int channel) noexcept;
    /** The attenuation step of a level on a channel (15 steps for channels
        0 to 2, 31 for the others). */
    static std::uint8_t stepFor (int channel, float level) noexcept;
    /** The table states of the raw switch states; 0 beyond the tables. */
    static int inputs12Status (int raw) noexcept;
    static int inputs34Status (int raw) noexcept;

    bool isBound() const noexcept { return bound; }
    bool isConnected() const noexcept { return connected.load(); }
    /** The state of input pair 0 (inputs 1-2) or 1 (inputs 3-4); -1 before
        the card reported one and for other pairs. */
    int getInputStatus (int pair) const noexcept;
    bool isInput12State3() const noexcept { return input12State3.load(); }
    bool getAlternativeFlag() const noexcept { return isInput12State3(); }

    /** Stands for the card's report (a test, a card without the library);
        listeners are told asynchronously when it changed. Any thread. */
    void setState (bool isConnected, int firstPairStatus, int secondPairStatus, bool alternativeFlag);

    Channel getChannel (int channel) const;
    void setChannel (int channel, float left, float right, bool mute);
    void applyAllChannels (bool notify);
    void resetToDefaults();
    void setMonitorsMuted (bool muted);
    /** One look at the card (the thread does it every period). */
    void pollStatus();

    /** Around system sleep: the thread stops (within a second) and starts again. */
    void suspend();
    void resume();
    bool isSuspended() const noexcept { return suspended.load(); }
    bool isPolling() const noexcept { return isThreadRunning(); }

    /** True once after the thread applied the channels on a (re)connection. */
    bool takeSettingsApplied() noexcept { return appliedNotice.exchange (false); }

    void saveDeviceSettings (juce::AudioIODevice& device);
    juce::BigInteger getInputChannels() const;
    juce::BigInteger getOutputChannels() const;
    int getBlockSize() const;
    double getSampleRate() const;
    juce::PropertiesFile* getSettingsFile() const noexcept;

private:
    void run() override;
    void loadChannelSettings();
    void bindControlLibrary (const juce::String& path);
    void sendChannel (int channel);
    bool startPolling();

    using SetFunction = int (*) (std::uint8_t, std::uint8_t, int);
    using StatusFunction = int (*) (int*, int*);
    using FirmwareFunction = int (*) (std::uint8_t*, std::uint8_t*, std::uint8_t*);

    Options options;
    std::atomic<bool> appliedNotice { false }, suspended { false }, needsApply { false };
    bool appliedOnce = false;             // card thread only
    std::array<Channel, numChannels> channels {};
    juce::CriticalSection lock;
    std::atomic<bool> changed { false };  // set by a poll that saw a change
    std::atomic<bool> reconnected { false };  // set by a poll that saw the card come
    std::unique_ptr<settings::SettingsFile> cardFile;
    juce::PropertiesFile* settings = nullptr;  // cardFile's properties

    std::atomic<bool> connected { false }, input12State3 { false };
    std::array<std::atomic<int>, 2> status { { -1, -1 } };

    void* library = nullptr;
    std::array<SetFunction, numChannels> setFunctions {};
    StatusFunction getInputStatusFunction = nullptr;
    FirmwareFunction getFirmwareVersion = nullptr;
    bool bound = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (U46)
};
} // namespace druvo
