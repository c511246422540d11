#include <settings/settings_SettingsManager.h>
#include <settings/settings_AudioSettings.h>
#include <settings/settings_ManagerWatcher.h>
#include <settings/settings_PropertyEditor.h>
#include <settings/settings_PropertyPage.h>
#include <settings/settings_RecentlyOpenedSessionsSettings.h>
#include <settings/settings_SettingsGroup.h>
#include <settings/settings_SettingsProvider.h>
#include <core/core_MessageThread.h>
#include <babylon/babylon_Localisation.h>

namespace settings
{
namespace
{
struct SettingChanged : SettingsNotification
{
    explicit SettingChanged (int32_t i) : id (i) {}
    void call (SettingsManager* manager, SettingsListener* listener) const override
    {
        listener->settingChanged (*manager, id);
    }
    int32_t id;
};

const PropertyValue& noValue()
{
    static const PropertyValue none;
    return none;
}

juce::Array<int32_t> settingIdsOf (SettingsProvider& provider)
{
    juce::Array<int32_t> ids;
    ids.ensureStorageAllocated (provider.getNumSettings());
    provider.getSettingIds (ids);
    return ids;
}

constexpr int rowHeight = 32;
} // namespace

SettingsManager::SettingsManager() = default;

SettingsManager::~SettingsManager()
{
    cancelPendingUpdate();

    std::vector<SettingsManagerWatcher*> watchers;
    for (int i = 0; i < getNumListeners(); ++i)
        if (auto* watcher = dynamic_cast<SettingsManagerWatcher*> (getListener (i)))
            watchers.push_back (watcher);
    for (auto* watcher : watchers)
        watcher->settingsManagerDeleted (*this);

    for (auto& [id, record] : settingsById)
        record.value.removeListener (this);
}

//==============================================================================
void SettingsManager::registerSetting (const Setting& record)
{
    CORE_ASSERT_MESSAGE_THREAD;
    Setting* registered = nullptr;
    {
        const juce::ScopedWriteLock lock (registryLock);
        auto [it, inserted] = settingsById.try_emplace (record.id, record);
        juce::ignoreUnused (inserted);
        registered = &it->second;
    }
    registered->value.addListener (this);
}

void SettingsManager::addProvider (SettingsProvider& provider)
{
    CORE_ASSERT_MESSAGE_THREAD;
    for (auto id : settingIdsOf (provider))
    {
        Setting record (id);
        provider.describeSetting (id, record);
        record.id = id;
        registerSetting (record);
    }

    provider.settingsRegistered (*this);
}

void SettingsManager::removeProvider (SettingsProvider& provider)
{
    CORE_ASSERT_MESSAGE_THREAD;
    for (auto id : settingIdsOf (provider))
    {
        Setting scratch (id);
        provider.describeSetting (id, scratch);

        auto it = settingsById.find (id);
        if (it == settingsById.end())
            continue;

        it->second.value.removeListener (this);
        const juce::ScopedWriteLock lock (registryLock);
        settingsById.erase (it);
    }
}

void SettingsManager::watchSetting (const Setting& record)
{
    CORE_ASSERT_MESSAGE_THREAD;
    registerSetting (record);
}

bool SettingsManager::hasSetting (int32_t id) const
{
    return findRecordFromAnyThread (id) != nullptr;
}

Setting* SettingsManager::findRecord (int32_t id)
{
    auto it = settingsById.find (id);
    return it != settingsById.end() ? &it->second : nullptr;
}

const Setting* SettingsManager::findSetting (int32_t id) const
{
    CORE_ASSERT_MESSAGE_THREAD;
    auto it = settingsById.find (id);
    return it != settingsById.end() ? &it->second : nullptr;
}

std::unique_ptr<juce::Component> SettingsManager::createEditorComponent (int32_t id, PropertyEditor& editor)
{
    CORE_ASSERT_MESSAGE_THREAD;
    auto* record = findRecord (id);
    return record != nullptr ? editor.createComponent (record->value) : nullptr;
}

const Setting* SettingsManager::findRecordFromAnyThread (int32_t id) const
{
    const juce::ScopedReadLock lock (registryLock);
    auto it = settingsById.find (id);
    return it != settingsById.end() ? &it->second : nullptr;
}

const PropertyValue& SettingsManager::getValue (int32_t id) const
{
    auto* record = findRecordFromAnyThread (id);
    return record != nullptr ? record->value : noValue();
}

const PropertyValue& SettingsManager::getDefaultValue (int32_t id) const
{
    auto* record = findRecordFromAnyThread (id);
    return record != nullptr ? record->defaultValue : noValue();
}

//==============================================================================
void SettingsManager::setValue (int32_t id, const PropertyValue& value, bool deferred)
{
    if (core::isMessageThread() && ! deferred)
    {
        applyPendingWrites();

        // A write to a setting that nobody registered is ignored.
        if (auto* record = findRecord (id))
            record->setValue (value);

        return;
    }

    {
        const juce::ScopedLock lock (pendingLock);
        pendingWrites.emplace_back (id, std::make_unique<PropertyValue> (value));
    }
    triggerAsyncUpdate();
}

void SettingsManager::resetToDefault (int32_t id)
{
    if (auto* record = findRecordFromAnyThread (id))
        setValue (id, record->defaultValue);
}

void SettingsManager::applyPendingWrites()
{
    CORE_ASSERT_MESSAGE_THREAD;
    std::vector<std::pair<int32_t, std::unique_ptr<PropertyValue>>> taken;
    {
        const juce::ScopedLock lock (pendingLock);
        taken.swap (pendingWrites);
    }

    // Oldest first, so of two writes to one setting the later one remains.
    for (auto& [id, value] : taken)
        if (auto* record = findRecord (id))
            record->setValue (*value);
}

int SettingsManager::getNumPendingWrites() const
{
    const juce::ScopedLock lock (pendingLock);
    return (int) pendingWrites.size();
}

void SettingsManager::handleAsyncUpdate()
{
    applyPendingWrites();
}

void SettingsManager::propertyValueChanged (PropertyValue& value, int32_t)
{
    for (auto& [id, record] : settingsById)
    {
        if (record.ownsValue (&value))
        {
            notify (this, SettingChanged (id));
            onSettingChanged();
            return;
        }
    }
}

void SettingsManager::languageChanged (babylon::Localisation& localisation)
{
    if (languageSettingId == 0)
        return;

    setValue (languageSettingId, PropertyValue ((int32_t) localisation.getLanguage()));
}

void SettingsManager::sendAllSettings (SettingsListener& listener)
{
    for (auto& [id, record] : settingsById)
        listener.settingChanged (*this, id);
}

void SettingsManager::notifyAllSettings()
{
    for (auto& [id, record] : settingsById)
        notify (this, SettingChanged (id));
}

//==============================================================================
void SettingsManager::setAudioSettings (AudioSettings* group) { audioSettings.reset (group); }
void SettingsManager::setKeyboardSettings (KeyboardSettings* group) { keyboardSettings.reset (group); }
void SettingsManager::setMidiSettings (MidiSettings* group, int32_t mode)
{
    midiSettings.reset (group);
    midiPageMode = mode;
}
void SettingsManager::setDisplaySettings (SettingsGroup* group) { displaySettings.reset (group); }
void SettingsManager::setVideoSettings (SettingsGroup* group) { videoSettings.reset (group); }
void SettingsManager::setRemoteSettings (SettingsGroup* group) { remoteSettings.reset (group); }

void SettingsManager::createRecentSessionsSettings()
{
    recentSessions = std::make_unique<RecentlyOpenedSessionsSettings> (*this);
}

std::unique_ptr<juce::Component> SettingsManager::createAudioPage() { return audioSettings != nullptr ? audioSettings->createEditor() : nullptr; }
std::unique_ptr<juce::Component> SettingsManager::createAudioExtraPage() { return audioSettings != nullptr ? audioSettings->createExtraEditor() : nullptr; }
std::unique_ptr<juce::Component> SettingsManager::createKeyboardPage() { return keyboardSettings != nullptr ? keyboardSettings->createEditor() : nullptr; }
std::unique_ptr<juce::Component> SettingsManager::createMidiPage() { return midiSettings != nullptr ? midiSettings->createEditor (midiPageMode) : nullptr; }
std::unique_ptr<juce::Component> SettingsManager::createDisplayPage() { return displaySettings != nullptr ? displaySettings->createEditor() : nullptr; }
std::unique_ptr<juce::Component> SettingsManager::createVideoPage() { return videoSettings != nullptr ? videoSettings->createEditor() : nullptr; }
std::unique_ptr<juce::Component> SettingsManager::createRemotePage() { return remoteSettings != nullptr ? remoteSettings->createEditor() : nullptr; }

void SettingsManager::addRows (PropertyPage& page, bool advanced, const juce::String* group, bool translated)
{
    for (auto& [id, record] : settingsById)
    {
        if (record.isAdvanced() != advanced)
            continue;
        if (group != nullptr && record.group != *group)
            continue;

        auto component = record.createEditorComponent();
        if (component == nullptr)
            component = std::make_unique<juce::Component>();

        page.addProperty (translated ? juce::translate (record.key) : record.key,
                          translated ? juce::translate (record.label) : record.label, std::move (component), rowHeight);
    }
}

std::unique_ptr<SearchablePropertyPage> SettingsManager::createSearchablePage()
{
    auto page = std::make_unique<SearchablePropertyPage>();
    addRows (*page, false, nullptr, false);
    return page;
}

PropertyPage* SettingsManager::createGroupPage (const juce::String& groupName, PropertyPage* page)
{
    if (page == nullptr)
        page = new PropertyPage();
    addRows (*page, false, &groupName, true);
    return page;
}

std::unique_ptr<PropertyPage> SettingsManager::createHiddenPage()
{
    auto page = std::make_unique<PropertyPage>();
    addRows (*page, true, nullptr, false);
    return page;
}

void SettingsManager::collectGroupNames (juce::StringArray& names) const
{
    for (const auto& [id, record] : settingsById)
        if (! record.isAdvanced())
            names.addIfNotAlreadyThere (record.group, false);
}

//==============================================================================
void SettingsManager::saveTo (juce::PropertySet& set)
{
    if (audioSettings != nullptr)
        audioSettings->saveTo (set);
    if (keyboardSettings != nullptr)
        keyboardSettings->saveTo (set);
    if (midiSettings != nullptr)
        midiSettings->saveTo (set);
    if (recentSessions != nullptr)
        recentSessions->saveTo (set);

    for (const auto& [id, record] : settingsById)
    {
        if (! record.isPersistent())
            continue;
        if (record.group == "External Control" && ! externalControlPage)
            continue;

        record.value.writeTo (record.key, set);
    }
}

void SettingsManager::loadFrom (juce::PropertySet& set)
{
    if (recentSessions != nullptr)
        recentSessions->loadFrom (set);

    for (auto& [id, record] : settingsById)
    {
        if (! record.isPersistent())
            continue;
        record.value.readFrom (record.key, set, record.defaultValue);
        if (set.containsKey (record.key) && ! record.acceptsStoredValue (record.value))
        {
            juce::Logger::writeToLog ("The setting \"" + record.key + "\" holds \"" + set.getValue (record.key).substring (0, 200)
                                      + "\", which is outside its range; its default \"" + record.defaultValue.toString()
                                      + "\" is used");
            record.value = record.defaultValue;
        }
    }
}
} // namespace settings
