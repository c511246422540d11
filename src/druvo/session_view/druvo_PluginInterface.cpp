#include <druvo/session_view/druvo_PluginInterface.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/deck/druvo_Player.h>

#include <maquillage/maquillage_LayoutManager.h>
#include <services/services_Services.h>
#include <settings/settings_PropertyEditor.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

#include <cstring>

namespace druvo
{
namespace
{
bool programTweakDepth()
{
    auto* settings = program::getSettings();
    return settings != nullptr && settings->hasSetting (SettingIds::fxTweakDepth)
           && settings->getValue (SettingIds::fxTweakDepth).getBool();
}

// What one plug-in setting becomes, or nothing (empty key; a default of
// another type with a visible label).
struct SettingDescription
{
    bool valid = false;
    juce::String key, label;
    juce::var defaultValue;
};
} // namespace

juce::String PluginInterface::boundedText (const char* text, int limit)
{
    if (text == nullptr)
        return {};
    const auto length = ::strnlen (text, (size_t) limit + 1);
    if (length > (size_t) limit)
        return {};
    return juce::String::fromUTF8 (text, (int) length);
}

PluginInterface::PluginInterface (pluginsdk::PluginObject* o)
    : store (std::make_unique<PluginSettingsManager>()), object (o)
{
    if (object != nullptr)
    {
        object->attachShell (this);
        object->setControlCenter (program::getControlCenter());
        store->addProvider (*this);
        store->addListener (this);
        object->setSettingsManager (store.get());
    }
    tweakDepth = programTweakDepth();
}

PluginInterface::~PluginInterface()
{
    if (object != nullptr)
    {
        store->removeListener (this);
        store->removeProvider (*this);
    }
    object.reset();
    store.reset();
}

void PluginInterface::setActive (bool on)
{
    if (object == nullptr || on == active)
        return;
    active = on;
    if (on)
    {
        object->setFxTweakDepth (tweakDepth);
        object->activate();
        object->activated();
    }
    else
        object->deactivate();
}

bool PluginInterface::wantsNotifications (const char* family)
{
    return object != nullptr && family != nullptr && object->wantsNotifications (family);
}

void PluginInterface::readWantedFamilies()
{
    for (const char* family : { "Mixer", "Fx", "SamplePlayer" })
        wantsNotifications (family);
    wantsDecks = wantsNotifications ("Player");
}

void PluginInterface::trackLoaded (int deckNumber, const juce::String& path)
{
    if (object == nullptr || deckNumber < 1 || deckNumber > 255)
        return;
    const auto utf8 = path.toStdString();
    object->trackLoaded ((juce::uint8) deckNumber, utf8.c_str());
}

void PluginInterface::setControlFamily (juce::uint8 family)
{
    if (object != nullptr)
        object->setControlFamily (family);
}

void PluginInterface::aboutToDetach()
{
    if (object != nullptr)
        object->aboutToDetach();
}

void PluginInterface::setFxTweakDepth (bool on)
{
    tweakDepth = on;
    if (object != nullptr)
        object->setFxTweakDepth (on);
}

void PluginInterface::setAliasRegistry (control::AliasTranslator* registry)
{
    if (object != nullptr)
        object->setAliasRegistry (registry);
}

//==============================================================================
juce::String PluginInterface::saveSettingsText() const
{
    auto* xml = store->saveSettings();
    if (xml == nullptr)
        return {};
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    return xml->toString (format);
}

bool PluginInterface::restoreSettingsText (const juce::String& text)
{
    // A text that does not parse leaves the store as it is.
    const auto parsed = xmlsafe::parse (text, "Plugin Settings Blob");
    if (! parsed.wasOk())
    {
        if (text.isNotEmpty())
            juce::Logger::writeToLog ("Video plug-in settings not restored: " + parsed.getErrorMessage());
        return false;
    }
    store->loadSettings (text);
    return true;
}

//==============================================================================
juce::String PluginInterface::getFpsText() const
{
    if (object == nullptr)
        return {};
    const float fps = object->getAverageFps();
    if (! std::isfinite (fps))
        return {};
    return juce::String (fps, 1) + " fps";
}

juce::String PluginInterface::getMenuDescription() const
{
    return object != nullptr ? boundedText (object->getMenuDescription()) : juce::String();
}

bool PluginInterface::performCommand (int commandId) { return object != nullptr && object->performCommand (commandId); }
bool PluginInterface::isCommandTicked (int commandId) { return object != nullptr && object->isCommandTicked (commandId); }
bool PluginInterface::isDeckInUse (int deckNumber) { return object != nullptr && object->isDeckInUse ((juce::uint8) deckNumber); }

int PluginInterface::getNumLayoutModifications() const
{
    return object != nullptr ? juce::jlimit (0, maximumLayoutModifications, object->getNumLayoutModifications()) : 0;
}

const pluginsdk::LayoutModification* PluginInterface::getLayoutModification (int index) const
{
    if (object == nullptr || index < 0 || index >= getNumLayoutModifications())
        return nullptr;
    return object->getLayoutModification (index);
}

void PluginInterface::layoutModificationsApplied() { if (object != nullptr) object->layoutModificationsApplied(); }
void PluginInterface::layoutModificationsRemoved() { if (object != nullptr) object->layoutModificationsRemoved(); }

//==============================================================================
int32_t PluginInterface::getNumSettings()
{
    juce::Array<int32_t> ids;
    getSettingIds (ids);
    return ids.size();
}

namespace
{
SettingDescription describe (pluginsdk::PluginObject& object, int id)
{
    SettingDescription d;
    object.describeSetting (id, d.key, d.defaultValue, d.label);
    constexpr int limit = 1024;
    if (d.key.isEmpty() || d.key.length() > limit || d.label.length() > limit)
        return d;
    const bool hidden = d.label == "hidden";
    d.valid = hidden || d.defaultValue.isBool() || d.defaultValue.isInt();
    if (hidden && ! (d.defaultValue.isBool() || d.defaultValue.isInt() || d.defaultValue.isString() || d.defaultValue.isDouble()))
        d.valid = false;
    return d;
}
} // namespace

void PluginInterface::getSettingIds (juce::Array<int32_t>& ids)
{
    if (object == nullptr)
        return;
    const int count = juce::jlimit (0, maximumSettings, object->getNumSettings());
    for (int i = 0; i < count; ++i)
    {
        const int id = object->getSettingId (i);
        if (! ids.contains (id) && describe (*object, id).valid)
            ids.add (id);
    }
}

void PluginInterface::describeSetting (int32_t id, settings::Setting& record)
{
    if (object == nullptr)
        return;
    const auto d = describe (*object, id);
    if (! d.valid)
        return;
    const auto value = [&d]
    {
        if (d.defaultValue.isBool()) return settings::PropertyValue ((bool) d.defaultValue);
        if (d.defaultValue.isInt()) return settings::PropertyValue ((int32_t) (int) d.defaultValue);
        if (d.defaultValue.isDouble()) return settings::PropertyValue ((double) d.defaultValue);
        return settings::PropertyValue (d.defaultValue.toString());
    }();
    if (d.label == "hidden")
    {
        // Kept and stored, never shown.
        record.define (d.key, value);
        return;
    }
    settings::PropertyEditor* editor = nullptr;
    if (d.defaultValue.isBool())
        editor = new settings::BoolPropertyEditor ({}, false, false);
    else if (object->isListSetting (id))
    {
        juce::StringArray items;
        if (auto* given = object->getListItems (id))
            for (int i = 0; i < juce::jmin (given->size(), maximumSettings); ++i)
                items.add (TRANS ((*given)[i]));
        editor = new settings::ListPropertyEditor (items);
    }
    else
    {
        int minimum = 0, maximum = 0;
        object->getRange (id, minimum, maximum);
        if (maximum < minimum)
            std::swap (minimum, maximum);
        editor = new settings::IntPropertyEditor (minimum, maximum);
    }
    record.define (d.key, value, d.label, "Video", editor);
}

void PluginInterface::settingChanged (settings::SettingsManager&, int32_t id)
{
    if (object != nullptr)
        object->settingChanged (store.get(), id);
}

//==============================================================================
double PluginInterface::getDeckPosition (int deck)
{
    auto* player = SessionComponent::getInstance() != nullptr ? SessionComponent::getPlayer (deck) : nullptr;
    return player != nullptr ? player->getElapsedPosition() : -1.0;
}

control::ControlCenter* PluginInterface::getControlCenter() { return program::getControlCenter(); }

int PluginInterface::getNumMonitors()
{
    return juce::Desktop::getInstance().getDisplays().displays.size();
}

juce::String PluginInterface::makeString (const char* text, bool translate)
{
    const auto s = boundedText (text);
    return translate ? TRANS (s) : s;
}

juce::Image PluginInterface::createImage (int pixelFormat, int width, int height, bool clear, int imageType)
{
    constexpr int limit = 8192;
    if (width <= 0 || height <= 0 || width > limit || height > limit)
        return {};
    const auto format = pixelFormat == juce::Image::RGB ? juce::Image::RGB
                      : pixelFormat == juce::Image::SingleChannel ? juce::Image::SingleChannel : juce::Image::ARGB;
    if (imageType == 1)
        return juce::Image (format, width, height, clear, juce::NativeImageType());
    return juce::Image (format, width, height, clear, juce::SoftwareImageType());
}

const juce::File& PluginInterface::getTemporaryFolder()
{
    static const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    return folder;
}

void PluginInterface::sendCurrentState()
{
    for (const char* family : { "Mixer", "Fx", "Player", "SamplePlayer" })
        wantsNotifications (family);
}

void PluginInterface::setSettingValue (int settingId, int value)
{
    if (store != nullptr && store->hasSetting (settingId))
        store->setValue (settingId, settings::PropertyValue ((int32_t) value));
}

void PluginInterface::getFxState (int, bool& on, int& selection, double& depth, double& amount)
{
    on = false;
    selection = 0;
    depth = amount = 0.0;
}

void PluginInterface::getCrossfaderState (float& leftGain, float& rightGain, float& position)
{
    leftGain = rightGain = position = 0.0f;
}

juce::String PluginInterface::runScript (const char* script)
{
    const auto text = boundedText (script);
    auto* layout = maquillage::LayoutManager::getInstance();
    return text.isNotEmpty() && layout != nullptr ? layout->evaluateScript (text) : juce::String();
}

bool PluginInterface::evaluateCondition (const char* script, int)
{
    const auto text = boundedText (script);
    auto* layout = maquillage::LayoutManager::getInstance();
    return text.isNotEmpty() && layout != nullptr && layout->evaluateCondition (text);
}
} // namespace druvo
