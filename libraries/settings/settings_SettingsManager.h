#pragma once

// The registry of every application setting. Settings providers register
// their records at start-up; everyone reads a setting with getValue and
// writes it with setValue by its 32-bit id; listeners hear every change with
// the setting's id. Writes from other threads are queued and applied on the
// message thread, oldest first. The manager also owns the settings groups
// that have pages of their own and builds the property pages.

#include <settings/settings_PropertyValue.h>
#include <settings/settings_Setting.h>
#include <babylon/babylon_LocalisationListener.h>
#include <core/core_Notifier.h>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

namespace juce { class Component; }

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace settings
{
class SettingsManager;
class SettingsProvider;
class SettingsGroup;
class AudioSettings;
class KeyboardSettings;
class MidiSettings;
class RecentlyOpenedSessionsSettings;
class PropertyPage;
class SearchablePropertyPage;

class SettingsListener
{
public:
    virtual ~SettingsListener() = default;
    virtual void settingChanged (SettingsManager& manager, int32_t id) = 0;
};

/** Delivers one notification to a settings listener. */
struct SettingsNotification
{
    virtual ~SettingsNotification() = default;
    virtual void call (SettingsManager* manager, SettingsListener* listener) const = 0;
};

class SettingsManager : public juce::AsyncUpdater,
                        public core::Notifier<SettingsManager, SettingsListener, SettingsNotification>,
                        public PropertyValueListener,
                        public babylon::LocalisationListener
{
public:
    SettingsManager();
    ~SettingsManager() override;

    // Registry (message thread)
    void addProvider (SettingsProvider& provider);
    void removeProvider (SettingsProvider& provider);
    /** Inserts a ready-made record (a present record of the id stays). */
    void watchSetting (const Setting& record);
    bool hasSetting (int32_t id) const;

    /** The setting's current value; valid while the setting is registered.
        Any thread. An unregistered id gives a shared value of type none. */
    const PropertyValue& getValue (int32_t id) const;
    const PropertyValue& getDefaultValue (int32_t id) const;

    /** Any thread. On the message thread and not deferred: the queued writes
        are applied first, then this one at once. Otherwise the write is
        queued and applied on the message thread. Unregistered ids are ignored. */
    void setValue (int32_t id, const PropertyValue& value, bool deferred = false);
    /** Any thread: writes the setting's default the same way (never deferred). */
    void resetToDefault (int32_t id);

    /** Applies every queued write, oldest first (message thread). */
    void applyPendingWrites();
    /** The number of writes waiting to be applied (any thread). */
    int getNumPendingWrites() const;

    /** Names the setting that receives the language id on every language change. */
    void setLanguageSettingId (int32_t id) noexcept { languageSettingId = id; }
    int32_t getLanguageSettingId() const noexcept { return languageSettingId; }

    /** Tells the one listener about every registered id, in ascending order. */
    virtual void sendAllSettings (SettingsListener& listener);
    /** Tells every listener about every registered id, in ascending order. */
    virtual void notifyAllSettings();

    /** Called after every change of a setting (and by the groups that store
        state of their own); nothing here. */
    virtual void onSettingChanged() {}

    // Groups and pages (message thread); the manager owns the groups.
    void setAudioSettings (AudioSettings* group);
    void setKeyboardSettings (KeyboardSettings* group);
    void setMidiSettings (MidiSettings* group, int32_t mode);
    void setDisplaySettings (SettingsGroup* group);
    void setVideoSettings (SettingsGroup* group);
    void setRemoteSettings (SettingsGroup* group);
    void createRecentSessionsSettings();

    AudioSettings* getAudioSettings() const noexcept { return audioSettings.get(); }
    KeyboardSettings* getKeyboardSettings() const noexcept { return keyboardSettings.get(); }
    MidiSettings* getMidiSettings() const noexcept { return midiSettings.get(); }
    RecentlyOpenedSessionsSettings* getRecentSessions() const noexcept { return recentSessions.get(); }

    void enableExternalControlPage() noexcept { externalControlPage = true; }
    bool isExternalControlPageEnabled() const noexcept { return externalControlPage; }
    void enableRecordingPage (uint8_t option) noexcept
    {
        recordingPage = true;
        recordingPageOption = option;
    }

    bool hasAudioPage() const noexcept { return audioSettings != nullptr; }
    bool hasKeyboardPage() const noexcept { return keyboardSettings != nullptr; }
    bool hasMidiPage() const noexcept { return midiSettings != nullptr && (midiPageMode == 0 || midiPageMode == 2); }
    bool hasDisplayPage() const noexcept { return displaySettings != nullptr; }
    bool hasVideoPage() const noexcept { return videoSettings != nullptr; }
    bool hasRemotePage() const noexcept { return remoteSettings != nullptr; }
    bool hasRecordingPage() const noexcept { return recordingPage; }
    uint8_t getRecordingPageOption() const noexcept { return recordingPageOption; }
    bool hasLimiterPage() const noexcept { return false; }

    std::unique_ptr<juce::Component> createAudioPage();
    std::unique_ptr<juce::Component> createAudioExtraPage();
    std::unique_ptr<juce::Component> createKeyboardPage();
    std::unique_ptr<juce::Component> createMidiPage();
    std::unique_ptr<juce::Component> createDisplayPage();
    std::unique_ptr<juce::Component> createVideoPage();
    std::unique_ptr<juce::Component> createRemotePage();

    /** Every setting that is not advanced, untranslated. */
    std::unique_ptr<SearchablePropertyPage> createSearchablePage();
    /** The non-advanced settings of the group (exact name), translated; fills
        the given page or a new one. */
    PropertyPage* createGroupPage (const juce::String& groupName, PropertyPage* page = nullptr);
    /** Every advanced setting, untranslated. */
    std::unique_ptr<PropertyPage> createHiddenPage();
    /** The groups of the non-advanced settings, in the order of their lowest id. */
    void collectGroupNames (juce::StringArray& names) const;

    /** Copies the groups' state and every persistent setting into the set. */
    void saveTo (juce::PropertySet& set);
    /** Reads the recent list and every persistent setting from the set. */
    void loadFrom (juce::PropertySet& set);

    /** The registered record, or null (message thread). */
    const Setting* findSetting (int32_t id) const;
    /** A component the editor makes, bound to the setting's live value (its
        changes are the setting's at once); null for an unregistered id or
        when the editor makes none. Message thread; the component must go
        before the setting does. */
    std::unique_ptr<juce::Component> createEditorComponent (int32_t id, PropertyEditor& editor);

    void handleAsyncUpdate() override;
    void propertyValueChanged (PropertyValue& value, int32_t hint) override;
    void languageChanged (babylon::Localisation& localisation) override;

protected:
    /** Inserts the record (the present one of the id stays) and listens to
        the registered value. Message thread. */
    void registerSetting (const Setting& record);

    std::map<int32_t, Setting> settingsById;

private:
    Setting* findRecord (int32_t id);
    const Setting* findRecordFromAnyThread (int32_t id) const;
    void addRows (PropertyPage& page, bool advanced, const juce::String* group, bool translated);

    mutable juce::ReadWriteLock registryLock; // the registry's structure, for readers on other threads

    std::vector<std::pair<int32_t, std::unique_ptr<PropertyValue>>> pendingWrites;
    juce::CriticalSection pendingLock;

    bool externalControlPage = false;
    bool recordingPage = false;
    uint8_t recordingPageOption = 0;
    int32_t midiPageMode = 3;

    std::unique_ptr<AudioSettings> audioSettings;
    std::unique_ptr<KeyboardSettings> keyboardSettings;
    std::unique_ptr<MidiSettings> midiSettings;
    std::unique_ptr<SettingsGroup> displaySettings;
    std::unique_ptr<SettingsGroup> videoSettings;
    std::unique_ptr<SettingsGroup> remoteSettings;
    std::unique_ptr<RecentlyOpenedSessionsSettings> recentSessions;

    int32_t languageSettingId = 0;

    JUCE_DECLARE_NON_COPYABLE (SettingsManager)
};
} // namespace settings
