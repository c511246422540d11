#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace nolva
{
/** Hears the remote-control module: connections, disconnections and MIDI
    from the remote device, and decides which devices may connect. */
class ModuleListener
{
public:
    virtual ~ModuleListener() = default;
    /** A MIDI message from the device, on the remote library's thread: pass it on, never block. */
    virtual void remoteMidiMessage (juce::MidiMessage) {}
    /** A device was accepted (message thread). */
    virtual void remoteConnected() {}
    /** The device has gone (message thread). */
    virtual void remoteDisconnected() {}
    /** Whether the device of that name and id may connect (message thread). */
    virtual bool isDeviceAllowed (const juce::String& deviceName, const juce::String& deviceId)
    {
        juce::ignoreUnused (deviceName, deviceId);
        return false;
    }
};

/** The remote-control module: binds the remote-control library at run time
    ("Nolva.so" in the program's own folder), enables and disables the link,
    decides on connecting devices through its listeners, and mirrors deck,
    preview and effect state to the connected device from its sender thread.

    Every operation but the library's callbacks and the MIDI delivery is for
    the message thread. The senders only queue messages, and only while a
    device is connected; they always update the store, which resendAll sends
    again. */
class Module
{
public:
    /** One entry of an effect or input list sent to the device. */
    struct Entry
    {
        juce::String name;
        bool enabled = true;
    };

    /** The process-wide module, made on first use; null once deleteInstance has run. */
    static Module* getInstance();
    /** The process-wide module if it was made, never making it (for those
        that only let go of it). */
    static Module* getInstanceWithoutCreating() noexcept;
    /** Deletes the process-wide module (shut-down). */
    static void deleteInstance();

    /** A module that looks for the library in the given folder (the
        process-wide one uses the program's own folder). */
    explicit Module (const juce::File& libraryFolder);
    ~Module();

    /** The library's file name, as the error texts name it. */
    static juce::String getLibraryFileName();

    /** Loads and starts (true) or stops (false) the link; the error text says
        why a load failed. Enabling returns true when the library is loaded;
        disabling returns true when the library reported the device gone
        during the call (it is then unloaded on the message thread soon). */
    bool setEnabled (bool enable, juce::String& errorText);
    /** True while the library is loaded. */
    bool isEnabled() const;
    /** True while an accepted device has not gone. */
    bool isConnected() const;

    void addListener (ModuleListener* listener);
    void removeListener (ModuleListener* listener);
    bool hasListener (ModuleListener* listener) const;

    /** The number of waveform peaks per deck the device wants. */
    int getPeakCount() const;

    /** Hands a MIDI message from the device to every listener, on the calling thread. */
    void deliverMidiMessage (const juce::MidiMessage& message);

    // Senders (message thread). Decks and effect units are 0 or 1, title indices 0 to 2.
    void sendTitle (const juce::String& artist, const juce::String& name, const juce::String& extra, int index);
    void sendBpm (float bpm, int deck);
    void sendTotalTime (float milliseconds, int deck);
    void sendPitch (float pitch, int deck);
    void sendElapsedTime (float milliseconds, int deck);
    /** The locator index of a deck's active loop. */
    static constexpr int activeLoopIndex = -2;

    /** Locator indices activeLoopIndex, and 0 (the cue point) to 7. */
    void sendLocatorTime (float milliseconds, int index, int deck, bool isSet);
    /** Locator indices activeLoopIndex, and 1 to 8. */
    void sendLocatorLength (float milliseconds, int index, int deck);
    /** A null pointer with count 0 clears the deck's peaks. */
    void sendPeaks (const juce::uint8* bytes, int count, int deck);
    void sendMidiMessage (const juce::MidiBuffer& buffer);
    void sendPreviewState (bool playing);
    void sendFxParameters (const std::vector<Entry>& entries, int unit);
    void sendFxState (const std::vector<Entry>& entries, int unit);
    /** Queues the whole store again (after a device was accepted). */
    void resendAll();

    class Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Module)
};
} // namespace nolva
