#include <druvo/video/druvo_PluginInterface.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/mixer/druvo_ChannelFaderWithVuMeterAudioProcessor.h>
#include <druvo/mixer/druvo_CrossFaderMixerAudioProcessor.h>
#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>
#include <druvo/mixer/druvo_MiniFx.h>
#include <druvo/mixer_panel/druvo_MixerComponent.h>
#include <druvo/sampler/druvo_SamplePlayer.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>

#include <control/control_ControlState.h>
#include <control/control_ControllerFactory.h>
#include <control/control_ControllerList.h>
#include <midi/midi_MidiSetup.h>
#include <maquillage/maquillage_DataSource.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <program/program_Program.h>
#include <services/services_Services.h>
#include <settings/settings_PropertyEditor.h>
#include <task/task_TaskManager.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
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
    removeControllerDocuments();
    if (auto* extractors = tracks::ArtworkExtractors::getInstance())
        extractors->remove (this);
    releaseNativeWindows();
    stopListeningToMixer();
    dropClocks();
    dropFxSections();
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
    if (object == nullptr || on == active.load (std::memory_order_acquire))
        return;
    active.store (on, std::memory_order_release);
    if (on)
    {
        object->setFxTweakDepth (tweakDepth);
        object->activate();
        object->activated();
    }
    else
    {
        object->deactivate();
        stopListeningToMixer();
        dropFxSections();
        releaseNativeWindows();
    }
}

bool PluginInterface::wantsNotifications (const char* family)
{
    return object != nullptr && family != nullptr && object->wantsNotifications (family);
}

void PluginInterface::readWantedFamilies()
{
    wantsMixer = wantsNotifications ("Mixer");
    wantsFx = wantsNotifications ("Fx");
    wantsDecks = wantsNotifications ("Player");
    wantsSamplers = wantsNotifications ("SamplePlayer");
}

bool PluginInterface::onMessageThread (const char* operation)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return true;
    juce::Logger::writeToLog (juce::String ("Video plug-in: ") + operation + " called off the message thread, refused");
    return false;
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

juce::Array<juce::AudioFormat*> PluginInterface::getMediaFormats()
{
    juce::Array<juce::AudioFormat*> formats;
    if (object == nullptr)
        return formats;
    int count = 0;
    auto** given = object->getMediaFormats (count);
    if (given == nullptr || count <= 0)
        return formats;
    if (count > maximumMediaFormats)
        juce::Logger::writeToLog ("Video plug-in: only the first " + juce::String (maximumMediaFormats) + " of its "
                                  + juce::String (count) + " media formats are used");
    for (int i = 0; i < juce::jmin (count, maximumMediaFormats); ++i)
        if (given[i] != nullptr)
            formats.addIfNotAlreadyThere (given[i]);
    return formats;
}

std::vector<pluginsdk::ControllerDocument> PluginInterface::usableDocuments (const pluginsdk::ControllerDocumentList* list)
{
    std::vector<pluginsdk::ControllerDocument> usable;
    if (list == nullptr || list->begin == nullptr || list->end < list->begin)
        return usable;
    const auto count = list->end - list->begin;
    if (count > maximumDocuments)
        juce::Logger::writeToLog ("Video plug-in: only the first " + juce::String (maximumDocuments) + " of its controller documents are used");
    for (auto* d = list->begin; d != list->end && d - list->begin < maximumDocuments; ++d)
        if (d->text != nullptr && d->length > 0 && d->length <= maximumDocumentBytes)
            usable.push_back (*d);
    return usable;
}

void PluginInterface::addControllerDocuments()
{
    removeControllerDocuments();
    auto* factory = control::ControllerFactory::getInstance();
    if (object == nullptr || factory == nullptr)
        return;
    const auto add = [factory] (const pluginsdk::ControllerDocumentList* documents, control::ControllerListBase* list,
                                std::vector<core::Ref<control::Controller>>& made)
    {
        if (list == nullptr)
            return;
        for (const auto& d : usableDocuments (documents))
            if (auto controller = factory->createBuiltinController (d.text, d.length))
            {
                list->addController (controller, true, false, false);
                made.push_back (controller);
            }
    };
    add (object->getMidiMappingDocuments(), midi::MidiControllerList::getInstance(), midiControllers);
    add (object->getKeyboardMappingDocuments(), control::KeyboardControllerList::getInstance(), keyboardControllers);
}

void PluginInterface::removeControllerDocuments()
{
    const auto remove = [] (control::ControllerListBase* list, std::vector<core::Ref<control::Controller>>& made)
    {
        if (list != nullptr)
            for (auto& controller : made)
                list->removeController (controller);
        made.clear();
    };
    remove (midi::MidiControllerList::getInstance(), midiControllers);
    remove (control::KeyboardControllerList::getInstance(), keyboardControllers);
}

juce::Image PluginInterface::extract (const juce::File& mediaItem)
{
    if (object == nullptr)
        return {};
    auto image = object->getArtwork (mediaItem);
    // A picture no screen shows is not kept.
    constexpr int limit = 8192;
    return image.isValid() && image.getWidth() <= limit && image.getHeight() <= limit ? image : juce::Image();
}

bool PluginInterface::ownsReader (juce::AudioFormatReader* reader)
{
    return object != nullptr && reader != nullptr && object->ownsReader (reader);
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
    if (! onMessageThread ("getDeckPosition"))
        return -1.0;
    auto* d = SessionComponent::getInstance() != nullptr ? SessionComponent::getPlayer (deck) : nullptr;
    if (d == nullptr)
        return -1.0;
    // At most the loaded track's length (a deck without a track: at most 0).
    return juce::jmin (d->getElapsedPosition(), juce::jmax (0.0, d->getTrackLengthMs()));
}

bool PluginInterface::canLoadDeck (int deck)
{
    if (! onMessageThread ("canLoadDeck"))
        return false;
    auto* d = SessionComponent::getInstance() != nullptr ? SessionComponent::getPlayer (deck) : nullptr;
    return d != nullptr && d->canLoad();
}

void PluginInterface::reportDeckLoadError (int deck)
{
    if (! onMessageThread ("reportDeckLoadError"))
        return;
    // The plug-in could not open the deck's file: the deck shows its
    // "Track Loading Error" as for a file it cannot find.
    if (auto* d = SessionComponent::getInstance() != nullptr ? SessionComponent::getPlayer (deck) : nullptr)
        d->setLoadError (Player::fileNotFound, true);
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
    if (! onMessageThread ("sendCurrentState"))
        return;
    if (wantsNotifications ("Mixer"))
    {
        if (crossfader != nullptr)
            crossfader->sendChangeMessage();
        notifyChannelFadersChanged();
    }
    if (wantsNotifications ("Fx"))
    {
        for (int i = 0; i < 2; ++i)
            setFxSection (i, Session::fxSlotAt (i));
        if (auto* graph = SessionComponent::getSessionAudioProcessor())
            graph->sendFxInputs (*this);
    }
    if (wantsNotifications ("Player") && SessionComponent::getInstance() != nullptr)
        for (int i = 0; i < SessionComponent::numPlayers; ++i)
            if (auto* deck = SessionComponent::getPlayer (i))
            {
                if (const auto& track = deck->getLoadedTrack(); track != nullptr)
                    trackLoaded (deck->getDeckNumber(), track->getFilePath());
                deck->sendCurrentState (this);
            }
    if (wantsNotifications ("SamplePlayer") && SessionComponent::getInstance() != nullptr)
        for (int sampler = 0; sampler < SessionComponent::numSamplers; ++sampler)
            for (int pad = 0; pad < SessionComponent::getNumPads (sampler); ++pad)
                if (auto* pads = SessionComponent::getSamplePlayer (sampler, pad))
                    pads->sendCurrentState (&samplerForward);
}

void PluginInterface::setSettingValue (int settingId, int value)
{
    if (! onMessageThread ("setSettingValue"))
        return;
    if (store != nullptr && store->hasSetting (settingId))
        store->setValue (settingId, settings::PropertyValue ((int32_t) value));
}

void PluginInterface::setFxState (int section, int selection, bool on, double depth, double amount)
{
    if (! onMessageThread ("setFxState"))
        return;
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages != nullptr && messages->hasStopMessageBeenSent())
        return;
    auto* fx = Session::fxSlotAt (section);
    if (fx == nullptr)
        return;
    fx->setOn (on);
    if (std::isfinite (depth))
        fx->setDepth (juce::jlimit (0.0, 1.0, depth));
    if (std::isfinite (amount))
        fx->setAmount (juce::jlimit (0.0, 1.0, amount));
    fx->select (effectIndexForSelection (selection));
}

void PluginInterface::getFxState (int section, bool& on, int& selection, double& depth, double& amount)
{
    on = false;
    selection = 0;
    depth = amount = 0.0;
    if (! onMessageThread ("getFxState"))
        return;
    if (auto* fx = Session::fxSlotAt (section))
    {
        on = fx->isOn();
        selection = fx->getSelection() + 1;
        depth = fx->getDepth();
        amount = fx->getAmount();
    }
}

void PluginInterface::getCrossfaderState (float& leftGain, float& rightGain, float& position)
{
    leftGain = rightGain = position = 0.0f;
    if (crossfader != nullptr && onMessageThread ("getCrossfaderState"))
    {
        crossfader->getGains (leftGain, rightGain);
        position = crossfader->getPosition();
    }
}

juce::String PluginInterface::runScript (const char* script)
{
    if (! onMessageThread ("runScript"))
        return {};
    const auto text = boundedText (script);
    auto* layout = maquillage::LayoutManager::getInstance();
    return text.isNotEmpty() && layout != nullptr ? layout->evaluateScript (text) : juce::String();
}

bool PluginInterface::evaluateCondition (const char* script, int)
{
    if (! onMessageThread ("evaluateCondition"))
        return false;
    const auto text = boundedText (script);
    auto* layout = maquillage::LayoutManager::getInstance();
    return text.isNotEmpty() && layout != nullptr && layout->evaluateScript (text) == "true";
}

//==============================================================================
// The mixer side. The kept faders are read on the audio thread, so they are
// atomics; the crossfader stage and the mixer are message-thread only.
void PluginInterface::stopListeningToMixer()
{
    if (crossfader != nullptr)
        crossfader->removeChangeListener (this);
    crossfader = nullptr;
    mixer = nullptr;
    for (auto& slot : faders)
        if (auto* fader = slot.exchange (nullptr, std::memory_order_acq_rel))
            fader->removeChangeListener (this);
}

void PluginInterface::setMixer (DJMixerAudioProcessor* newMixer)
{
    if (crossfader != nullptr)
        crossfader->removeChangeListener (this);
    mixer = newMixer;
    crossfader = mixer != nullptr ? &mixer->getCrossfader() : nullptr;
    if (crossfader != nullptr)
        crossfader->addChangeListener (this);
}

void PluginInterface::setChannelFader (int index, ChannelFaderWithVuMeterAudioProcessor* fader)
{
    if (index < 0 || index >= (int) faders.size())
        return;
    if (auto* old = faders[(size_t) index].exchange (fader, std::memory_order_acq_rel))
        old->removeChangeListener (this);
    if (fader != nullptr)
        fader->addChangeListener (this);
}

ChannelFaderWithVuMeterAudioProcessor* PluginInterface::faderAt (int channel) const noexcept
{
    return channel >= 0 && channel < (int) faders.size() ? faders[(size_t) channel].load (std::memory_order_acquire) : nullptr;
}

int PluginInterface::channelIndexOf (const ChannelFaderWithVuMeterAudioProcessor* fader) const noexcept
{
    if (fader == nullptr)
        return -1;
    for (size_t i = 0; i < faders.size(); ++i)
        if (faders[i].load (std::memory_order_acquire) == fader)
            return (int) i;
    return -1;
}

bool PluginInterface::queryCrossfaderGains (float& left, float& right) noexcept
{
    if (object == nullptr || ! active.load (std::memory_order_acquire))
        return false;
    float l = left, r = right;
    if (! object->getCrossfaderGains (l, r) || ! std::isfinite (l) || ! std::isfinite (r))
        return false;
    left = juce::jlimit (0.0f, 1.0f, l);
    right = juce::jlimit (0.0f, 1.0f, r);
    return true;
}

bool PluginInterface::filterChannelLevel (const ChannelFaderWithVuMeterAudioProcessor* fader, float& level) noexcept
{
    const int index = channelIndexOf (fader);
    if (object == nullptr || ! active.load (std::memory_order_acquire) || index < 0)
        return false;
    float adjusted = level;
    object->filterChannelLevel (index, &adjusted);
    if (! std::isfinite (adjusted))
        return false;
    level = juce::jlimit (0.0f, 1.0f, adjusted);
    return true;
}

bool PluginInterface::offerChannelLevel (const ChannelFaderWithVuMeterAudioProcessor* fader, float level)
{
    const int index = channelIndexOf (fader);
    return object != nullptr && active.load (std::memory_order_acquire) && index >= 0 && object->setChannelLevel (index, level);
}

bool PluginInterface::offerCrossfader (float left, float right, float position, int extra)
{
    return object != nullptr && active.load (std::memory_order_acquire) && object->setCrossfader (left, right, position, extra);
}

void PluginInterface::crossfaderAssignmentChanged (int side, int channel)
{
    if (object != nullptr && side >= -1 && side <= 1 && channel >= 1 && channel <= 4)
        object->crossfaderAssignmentChanged (side, channel);
}

void PluginInterface::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (object == nullptr || source == nullptr)
        return;
    if (crossfader != nullptr && source == crossfader)
    {
        object->crossfaderMoved (crossfader->getPosition());
        return;
    }
    for (size_t i = 0; i < faders.size(); ++i)
        if (auto* fader = faders[i].load (std::memory_order_acquire); fader != nullptr && source == fader)
        {
            float level = 0.0f;
            getChannelFaderLevel ((int) i, level);
            object->channelFaderMoved ((int) i, level);
        }
}

//==============================================================================
// The decks. Most notifications carry nothing: the plug-in asks back.
namespace
{
juce::uint8 deckByte (Player* deck)
{
    const int n = deck != nullptr ? deck->getDeckNumber() : 0;
    return (juce::uint8) juce::jlimit (0, 255, n);
}

bool activeLoopValid (Player* deck) { return deck != nullptr && deck->getActiveLoop().valid; }
} // namespace

#define TANDRO_PLUGIN_NOTIFY(position) \
    if (object != nullptr) object->notify##position()

void PluginInterface::trackChanged (Player* deck) { followClock (deck); TANDRO_PLUGIN_NOTIFY (109); }
void PluginInterface::positionChanged (Player* deck, double) { followClock (deck); TANDRO_PLUGIN_NOTIFY (113); }
void PluginInterface::directionChanged (Player*, bool) { TANDRO_PLUGIN_NOTIFY (86); }
void PluginInterface::playbackStateChanged (Player*, int, bool) { TANDRO_PLUGIN_NOTIFY (112); }
void PluginInterface::pitchChanged (Player*, double, double, bool) { TANDRO_PLUGIN_NOTIFY (110); }
void PluginInterface::pitchModeChanged (Player*, int) { TANDRO_PLUGIN_NOTIFY (111); }
void PluginInterface::pitchRangeChanged (Player*, int) { TANDRO_PLUGIN_NOTIFY (95); }
void PluginInterface::vinylModeChanged (Player*, int) { TANDRO_PLUGIN_NOTIFY (139); }
void PluginInterface::tempoChanged (Player*, double) { TANDRO_PLUGIN_NOTIFY (99); }
void PluginInterface::bendStateChanged (Player*, bool, bool) { TANDRO_PLUGIN_NOTIFY (82); }
void PluginInterface::pitchStepStateChanged (Player*, bool, bool, bool) { TANDRO_PLUGIN_NOTIFY (96); }
void PluginInterface::endOfTrackAlarmChanged (Player*, bool) { TANDRO_PLUGIN_NOTIFY (101); }
void PluginInterface::beatFlashChanged (Player*, bool) { TANDRO_PLUGIN_NOTIFY (79); }
void PluginInterface::trackModified (Player*) { TANDRO_PLUGIN_NOTIFY (107); }
void PluginInterface::externallyControlledChanged (Player*, bool) { TANDRO_PLUGIN_NOTIFY (87); }
void PluginInterface::externalControlStateChanged (Player*, int, bool, bool) { TANDRO_PLUGIN_NOTIFY (88); }
void PluginInterface::leadInOutChanged (Player*, double, double) { TANDRO_PLUGIN_NOTIFY (102); }
void PluginInterface::keylockChanged (Player*, bool) { TANDRO_PLUGIN_NOTIFY (90); }
void PluginInterface::gainChanged (Player*, float) { TANDRO_PLUGIN_NOTIFY (115); }
void PluginInterface::loadProgressChanged (Player*, const LoadProgress*) { TANDRO_PLUGIN_NOTIFY (100); }
void PluginInterface::audioPlaybackSettingsChanged (Player*, double, int) { TANDRO_PLUGIN_NOTIFY (98); }
void PluginInterface::smartSeekLengthChanged (Player*, int) { TANDRO_PLUGIN_NOTIFY (135); }
void PluginInterface::smartSeekChanged (Player*, bool, bool) { TANDRO_PLUGIN_NOTIFY (134); }
void PluginInterface::loadingStateChanged (Player*, bool, bool) { TANDRO_PLUGIN_NOTIFY (103); }
void PluginInterface::slipStateChanged (Player*, bool, bool) { TANDRO_PLUGIN_NOTIFY (91); }
void PluginInterface::duplicateRequested (Player*) { TANDRO_PLUGIN_NOTIFY (114); }

#undef TANDRO_PLUGIN_NOTIFY

void PluginInterface::cueStateChanged (Player* deck, int cueState)
{
    if (object != nullptr)
        object->cueStateChanged (deckByte (deck), cueState);
}

void PluginInterface::cuePointChanged (Player* deck, double positionMs, bool valid)
{
    if (object != nullptr)
        object->cuePointChanged (deckByte (deck), positionMs, valid ? 1 : 0);
}

void PluginInterface::locatorChanged (Player* deck, int locatorIndex, tracks::CueLoop loop, bool)
{
    if (object != nullptr)
        object->locatorChanged (deckByte (deck), locatorIndex, loop.getStart());
}

void PluginInterface::loopEngaged (Player* deck)
{
    if (object != nullptr)
        object->loopFlagsChanged (deckByte (deck), activeLoopValid (deck));
}

void PluginInterface::loopDisengaged (Player* deck)
{
    if (object != nullptr)
        object->loopOff (deckByte (deck), activeLoopValid (deck));
}

void PluginInterface::activeLoopChanged (Player* deck, LoopRange loop)
{
    if (object != nullptr)
        object->activeLoopChanged (deckByte (deck), loop.valid);
}

//==============================================================================
float PluginInterface::getCrossfaderSideLevel (int side)
{
    if (! onMessageThread ("getCrossfaderSideLevel"))
        return 0.0f;
    if (mixer == nullptr)
        return 0.0f;
    return side == 0 ? mixer->getSideLevel1() : side == 1 ? mixer->getSideLevel2() : 0.0f;
}

juce::String PluginInterface::messageText (const juce::String& text, const juce::String& programName)
{
    return TRANS (text).replace ("Tandro", programName);
}

void PluginInterface::showMessage (int iconType, const char* title, const char* message)
{
    if (! onMessageThread ("showMessage"))
        return;
    const auto programName = program::Program::getInstance() != nullptr ? program::getProgramName() : juce::String ("TandroDeck");
    const auto icon = iconType == 1 ? juce::MessageBoxIconType::QuestionIcon
                    : iconType == 2 ? juce::MessageBoxIconType::WarningIcon
                    : iconType == 3 ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::NoIcon;
    const auto shownTitle = messageText (boundedText (title), programName);
    const auto shownMessage = messageText (boundedText (message), programName);
    if (showAlert)
        showAlert (icon, shownTitle, shownMessage);
    else
        juce::AlertWindow::showMessageBoxAsync (icon, shownTitle, shownMessage);
}

settings::BoolPropertyEditor* PluginInterface::createBoolEditor() { return new settings::BoolPropertyEditor ({}, false, false); }

settings::ListPropertyEditor* PluginInterface::createListEditor (const juce::StringArray items)
{
    return new settings::ListPropertyEditor (items);
}

void PluginInterface::notifyChannelFadersChanged()
{
    for (int i = 0; i < (int) faders.size(); ++i)
        notifyChannelFaderChanged (i, 0);
}

void PluginInterface::getChannelFaderLevel (int channel, float& level)
{
    // Through the plug-in's own level hook, whichever manager runs.
    level = 0.0f;
    if (! onMessageThread ("getChannelFaderLevel"))
        return;
    auto* fader = faderAt (channel);
    level = fader != nullptr ? fader->getLevel (true) : 0.0f;
    if (fader != nullptr)
        filterChannelLevel (fader, level);
}

void PluginInterface::setChannelFaderLevel (int channel, float level, int)
{
    if (! onMessageThread ("setChannelFaderLevel"))
        return;
    if (auto* fader = faderAt (channel); fader != nullptr && std::isfinite (level))
    {
        fader->setLevel (juce::jlimit (0.0f, 1.0f, level), true);
        fader->sendChangeMessage();
    }
}

void PluginInterface::notifyChannelFaderChanged (int channel, int)
{
    if (! onMessageThread ("notifyChannelFaderChanged"))
        return;
    if (auto* fader = faderAt (channel))
        fader->sendChangeMessage();
}

//==============================================================================
namespace
{
// The collection track with that id, or null (no collection open).
core::Ref<tracks::Track> collectionTrack (int trackId)
{
    auto* collection = getCollectionPort().getPointer();
    auto rows = collection != nullptr && trackId > 0 ? collection->getMusicRows() : core::Ref<stuff::Rows>();
    if (rows == nullptr)
        return {};
    return core::Ref<tracks::Track> (dynamic_cast<tracks::Track*> (rows->getRowById (lube::Id ((uint64_t) trackId)).get()));
}
} // namespace

const char* PluginInterface::getTrackLocation (int trackId)
{
    // The text is the shell's, valid until the next call: a track's own
    // path may change while the plug-in still reads it.
    trackLocation.clear();
    if (! onMessageThread ("getTrackLocation"))
        return trackLocation.c_str();
    const task::TaskManager::ScopedBoundedSuspend paused (program::getTaskManager(), "video plug-in track location");
    if (auto track = collectionTrack (trackId))
        trackLocation = track->getFilePath().toStdString();
    return trackLocation.c_str();
}

void PluginInterface::markTrackPlayed (int trackId)
{
    if (! onMessageThread ("markTrackPlayed"))
        return;
    const task::TaskManager::ScopedBoundedSuspend paused (program::getTaskManager(), "video plug-in played track");
    if (auto track = collectionTrack (trackId))
        track->addStatusItem (playedStatusKind, 0.0f);
}

//==============================================================================
// The skin's native windows, drawn into by the plug-in on a thread of its own.
namespace
{
skarn::HeavyWeightWindowComponent* nativeWindowNamed (const char* componentId)
{
    const auto id = PluginInterface::boundedText (componentId, 256);
    auto* layout = maquillage::LayoutManager::getInstance();
    auto* component = id.isNotEmpty() && layout != nullptr ? layout->findComponentById (id) : nullptr;
    return component != nullptr ? dynamic_cast<skarn::HeavyWeightWindowComponent*> (component->getContentComponent()) : nullptr;
}
} // namespace

juce::pointer_sized_int PluginInterface::attachNativeWindow (const char* componentId, pluginsdk::RenderLock* lock)
{
    if (! onMessageThread ("attachNativeWindow"))
        return 0;
    auto* window = nativeWindowNamed (componentId);
    if (window == nullptr)
        return 0;
    if (lock != nullptr)
    {
        window->setLock (lock);
        if (! lockedWindows.contains (window))
            lockedWindows.add (window);
    }
    window->createWindowLocked();
    window->repaint();
    return window->getNativeHandle();
}

void PluginInterface::recreateNativeWindow (const char* componentId)
{
    if (! onMessageThread ("recreateNativeWindow"))
        return;
    const auto id = boundedText (componentId, 256);
    if (auto* layout = maquillage::LayoutManager::getInstance(); layout != nullptr && id.isNotEmpty())
        layout->recreateNativeWindow (id);
}

void PluginInterface::detachNativeWindow (const char* componentId)
{
    if (! onMessageThread ("detachNativeWindow"))
        return;
    if (auto* window = nativeWindowNamed (componentId))
    {
        window->setLock (nullptr);
        lockedWindows.removeAllInstancesOf (window);
        window->repaint();
    }
}

void PluginInterface::releaseNativeWindows()
{
    for (auto& window : lockedWindows)
        if (window != nullptr)
        {
            window->setLock (nullptr);
            window->repaint();
        }
    lockedWindows.clear();
}

maquillage::DataSourceRegistry* PluginInterface::getDataSourceRegistry()
{
    return onMessageThread ("getDataSourceRegistry") ? maquillage::DataSourceRegistry::getInstance() : nullptr;
}

namespace
{
// A state of the plug-in's for every controller mapping and state listener;
// an address whose parts are no bytes names no control.
void broadcastPluginState (int family, int index, int control, const control::ControlValue& value)
{
    const auto isByte = [] (int v) { return v >= 0 && v <= 255; };
    auto* centre = program::getControlCenter();
    if (centre == nullptr || ! isByte (family) || ! isByte (index) || ! isByte (control))
        return;
    centre->broadcastState (control::ControlState (control::ControlAddress ((juce::uint8) family, (juce::uint8) index, (juce::uint8) control), value));
}
} // namespace

void PluginInterface::broadcastLogicState (int family, int index, int control, bool value)
{
    if (onMessageThread ("broadcastLogicState"))
        broadcastPluginState (family, index, control, control::ControlValue::logic (value));
}

void PluginInterface::broadcastIntegerState (int family, int index, int control, int value)
{
    if (onMessageThread ("broadcastIntegerState"))
        broadcastPluginState (family, index, control, control::ControlValue::integer (value));
}

void* PluginInterface::getTakeOverState (control::ControlAddress address)
{
    auto* centre = program::getControlCenter();
    if (! onMessageThread ("getTakeOverState") || centre == nullptr)
        return nullptr;
    return centre->getTakeOverRecord (address);
}

void PluginInterface::notifyFxChanged (int section)
{
    if (! onMessageThread ("notifyFxChanged"))
        return;
    if (auto* fx = Session::fxSlotAt (section))
        fx->notifyChanged();
}

void PluginInterface::setCrossfaderPosition (double position, bool moveSlider, bool flag)
{
    auto* panel = SessionComponent::getInstance() != nullptr ? SessionComponent::getMixerComponent() : nullptr;
    if (! onMessageThread ("setCrossfaderPosition") || panel == nullptr || ! std::isfinite (position))
        return;
    // Moving the slider alone leaves the engine to the plug-in's own gains.
    panel->setCrossfader (juce::jlimit (0.0, 1.0, position), moveSlider, flag ? 1 : 0, moveSlider && ! flag);
}

//==============================================================================
// The effect sections.
namespace
{
// A kept section may have gone with the session (its slots are freed at its
// end): only a section the session still holds is touched.
bool isLiveFxSection (const MiniFx* section)
{
    return section != nullptr && (Session::fxSlotAt (0) == section || Session::fxSlotAt (1) == section);
}
} // namespace

int PluginInterface::storedSelectionIndex (int stored, int count) noexcept
{
    if (count <= 0)
        return 0;
    return ((stored - 1) % count + count) % count;
}

void PluginInterface::setFxSection (int index, MiniFx* section)
{
    if (index != 0 && index != 1)
        return;
    auto& kept = fxSections[(size_t) index];
    if (kept != nullptr && kept != section && isLiveFxSection (kept))
        kept->removeListener (this);
    kept = section;
    if (section == nullptr)
        return;
    section->addListener (this);
    if (auto* settings = program::getSettings())
    {
        const auto id = index == 0 ? SettingIds::fx1Selection : SettingIds::fx2Selection;
        if (settings->hasSetting (id))
            section->select (storedSelectionIndex (settings->getValue (id).getInt(), section->effectCount()));
    }
    section->notifyChanged();
}

void PluginInterface::dropFxSections()
{
    for (auto& section : fxSections)
    {
        if (isLiveFxSection (section))
            section->removeListener (this);
        section = nullptr;
    }
}

void PluginInterface::tweakableChanged (fx::Tweakable& sender)
{
    // The sections change on the message thread; a change from elsewhere is
    // not the plug-in's to hear.
    if (object == nullptr || ! juce::MessageManager::existsAndIsCurrentThread())
        return;
    for (int i = 0; i < 2; ++i)
        if (auto* section = fxSections[(size_t) i]; section != nullptr && static_cast<fx::Tweakable*> (section) == &sender)
            object->fxStateChanged (i, section->getSelection() + 1, section->isOn(), section->getDepth(), section->getAmount());
}

void PluginInterface::fxInputChanged (int input, int section)
{
    if (object != nullptr && (section == 1 || section == 2))
        object->fxInputChanged (input, section);
}

//==============================================================================
void PluginInterface::editorShownChanged (BeatGridController*, bool) { if (object != nullptr) object->notify81(); }
void PluginInterface::beatRangeChanged (BeatGridController*) { if (object != nullptr) object->notify78(); }
void PluginInterface::gridChanged (BeatGridController*) { if (object != nullptr) object->notify80(); }

namespace
{
// A clock kept from a deck may have gone with the session (its processors
// are freed at its end): only a clock some deck still holds is touched.
bool isLiveDeckClock (const BeatClock* clock)
{
    if (clock == nullptr || SessionComponent::getInstance() == nullptr)
        return false;
    for (int i = 0; i < SessionComponent::numPlayers; ++i)
        if (auto* d = SessionComponent::getPlayer (i); d != nullptr && static_cast<BeatClock*> (d->getAudioProcessor()) == clock)
            return true;
    return false;
}
} // namespace

void PluginInterface::followClock (Player* deck)
{
    const int index = deck != nullptr ? deck->getDeckNumber() - 1 : -1;
    if (index < 0 || index >= (int) deckClocks.size())
        return;
    auto* clock = static_cast<BeatClock*> (deck->getAudioProcessor());
    auto& kept = deckClocks[(size_t) index];
    if (clock == kept)
        return;
    if (isLiveDeckClock (kept))
        kept->removeListener (this);
    kept = clock;
    if (kept != nullptr)
        kept->addListener (this);
}

void PluginInterface::dropClocks()
{
    for (auto& clock : deckClocks)
    {
        if (isLiveDeckClock (clock))
            clock->removeListener (this);
        clock = nullptr;
    }
}

std::pair<double, double> PluginInterface::beatClockRatios (const BeatClock& clock)
{
    const double a = std::abs (clock.msToNextBeat (tracks::BeatGridBase::oneBar, 0.0));
    const double b = std::abs (clock.msToPreviousBeat (tracks::BeatGridBase::oneBar, 0.0));
    const double c = std::abs (clock.msToPreviousBeat (tracks::BeatGridBase::sixteenBeats, 0.0));
    const double bar = a + b;
    if (! std::isfinite (bar) || bar <= 0.0 || ! std::isfinite (c))
        return { 0.0, 0.0 };
    return { 100.0 * b / bar, 100.0 * c / (4.0 * bar) };
}

void PluginInterface::beatClockChanged (BeatClock& clock, int sourceId)
{
    if (object == nullptr)
        return;
    const auto [beat, bar] = beatClockRatios (clock);
    object->beatClockChanged (sourceId != 0, beat, bar);
}

void PluginInterface::beatClockTicked (BeatClock&, int, double, double)
{
    if (object != nullptr)
        object->notify142();
}
} // namespace druvo
