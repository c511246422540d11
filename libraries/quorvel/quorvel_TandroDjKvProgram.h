#pragma once

// The edition "Tandro DJ Kv" and its shipped build: the edition answers the
// edition hooks (update identity, sound cards, controller, built-in
// controller mappings), the build gives the name, the version and the
// pictures.

#include <quorvel/quorvel_QuorvelProgram.h>

class TandroDjKvProgram : public quorvel::QuorvelProgram
{
public:
    TandroDjKvProgram (const juce::String& name, const program::Version& version);

    juce::String getUpdateApplicationId() const override { return "TANDRO-DJ_KV"; }

    juce::Image getSplashImage() override { return {}; }
    void getKnownAudioDevices (std::vector<druvo::KnownAudioDevice>& list) override;
    bool isEditionControllerPresent() override;
    juce::Component* createAboutWindow() override { return nullptr; }
    /** 1, the edition's (no MIDI page); the environment variable
        TANDRO_MIDI_SETTINGS_MODE ("0" to "3") chooses another for checks. */
    int getMidiSettingsMode() override;
    static constexpr const char* midiSettingsModeVariable = "TANDRO_MIDI_SETTINGS_MODE";
    void getBuiltInControllerMappings (std::vector<druvo::BuiltInMappingDocument>& list) override;
    bool shouldRegisterMidiControllerList() override { return false; }

    /** The edition's USB controller ids. */
    static constexpr const char* controllerVendor = "0x23C7";
    static constexpr const char* controllerProducts[2] = { "0x04Cf", "0x04C5" };

    /** The eight known sound cards, in their order (without the early selection). */
    static std::vector<druvo::KnownAudioDevice> makeKnownAudioDevices();
};

class TandroDjKvReleaseProgram : public TandroDjKvProgram
{
public:
    TandroDjKvReleaseProgram();

    /** The edition's splash picture, 400 by 200 pixels. */
    juce::Image getSplashImage() override;

    /** The background of the edition's About window, 400 by 400 pixels. */
    juce::Image getAboutImage();

    /** The family's About window over getAboutImage. */
    juce::Component* createAboutWindow() override;

    /** A picture compiled in from resources/edition by its file name; a null
        image for a name that is not there. */
    static juce::Image getEditionPicture (const char* name);
};
