#include <druvo/video/druvo_VideoPluginManager.h>

#include <druvo/analysis/druvo_AnalysisTask.h>
#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/device/druvo_AudioIO.h>
#include <druvo/device/druvo_DruvoAudioDeviceManager.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/mixer/druvo_ChannelFaderWithVuMeterAudioProcessor.h>
#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>
#include <druvo/sampler/druvo_PreviewPlayer.h>
#include <druvo/sampler/druvo_SamplePlayer.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/session_view/druvo_SessionComponent.h>
#include <druvo/settings/druvo_KeyboardMapping.h>
#include <druvo/settings/druvo_MidiMapping.h>
#include <druvo/video/druvo_PluginInterface.h>

#include <control/control_AliasTranslator.h>
#include <control/control_ControlCenter.h>
#include <program/program_Program.h>
#include <maquillage/maquillage_LayoutManager.h>
#include <midi/midi_MidiSetup.h>
#include <services/services_Services.h>
#include <task/task_TaskManager.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

#include <mutex>

namespace druvo
{
namespace
{

juce::String keyOf (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path).getFileName() : path;
}

bool applicationQuitting()
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    return messages != nullptr && messages->hasStopMessageBeenSent();
}

/** The reader under a deck's track (null without one). */
juce::AudioFormatReader* sourceReaderOf (Player* deck)
{
    auto* processor = deck != nullptr ? deck->getAudioProcessor() : nullptr;
    auto* media = processor != nullptr ? processor->getMediaSource() : nullptr;
    auto* reader = media != nullptr ? media->getReader() : nullptr;
    return reader != nullptr ? reader->getSource() : nullptr;
}

maquillage::LayoutManager* loadedLayout()
{
    auto* layout = maquillage::LayoutManager::getInstance();
    return layout != nullptr && layout->isLayoutLoaded() ? layout : nullptr;
}
} // namespace

VideoPluginManager::VideoPluginManager()
{
    showWarning = [] (const juce::String& title, const juce::String& text)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, TRANS (title), TRANS (text));
    };
    askToContinue = [] (const juce::String& title, const juce::String& text, std::function<void (bool)> answer)
    {
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, TRANS (title), TRANS (text), {}, {}, nullptr,
                                            juce::ModalCallbackFunction::create ([answer] (int result) { answer (result != 0); }));
    };
    invokeCommand = [] (int commandId, bool async)
    {
        if (auto* centre = program::getControlCenter())
        {
            if (async)
                centre->getCommandManager().invoke (juce::ApplicationCommandTarget::InvocationInfo (commandId), true);
            else
                centre->getCommandManager().invokeDirectly (commandId, false);
        }
    };
    isVideoPageOpen = [] { return false; };
    aliasRegistry = [] { return program::Program::getInstance() != nullptr ? program::getAliasTranslator() : nullptr; };
    purgeMessageMemory = [] {};
    // The analysis asks the engine's manager, whichever it is now: the hooks
    // are set once, before any analysis runs, and never changed under one.
    static std::once_flag hooksSet;
    std::call_once (hooksSet, []
    {
        AnalysisPluginHooks hooks;
        hooks.isLoaded = [] { auto* m = getInstance(); return m != nullptr && m->hasAttachedPlugin(); };
        hooks.forwardAnalysis = [] (const juce::String& path, task::Task& task, double start, double end)
        {
            if (auto* m = getInstance())
                m->analyseTrack (path, &task, start, end);
        };
        setAnalysisPluginHooks (std::move (hooks));
    });
    describeDisplays = []
    {
        auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
        displays.refresh();
        juce::String text;
        for (const auto& d : displays.displays)
            text << d.totalArea.toString() << " " << d.userArea.toString() << " " << d.scale << (d.isMain ? " main" : "") << ";";
        return text;
    };
}

VideoPluginManager::~VideoPluginManager()
{
    stopTimer();
    cancelPendingUpdate();
    unloadAll();
}

VideoPluginManager* VideoPluginManager::getInstance() noexcept
{
    return dynamic_cast<VideoPluginManager*> (PluginManager::getInstance());
}

PluginLoader* VideoPluginManager::getLoader (const juce::String& name) const
{
    const auto it = loaders.find (name);
    return it != loaders.end() ? it->second.get() : nullptr;
}

PluginInterface* VideoPluginManager::getInterface (const juce::String& name) const
{
    auto* loader = getLoader (name);
    return loader != nullptr ? loader->getInterface() : nullptr;
}

//==============================================================================
void VideoPluginManager::loadPlugin (const juce::String& path, const juce::String& text, bool applyLayout)
{
    const auto key = keyOf (path);
    if (key.isEmpty() || loaders.count (key) != 0)
        return;

    auto loader = std::make_unique<PluginLoader> (path, text);
    if (loader->getLibrary().getOutcome() == PluginLibrary::Outcome::threw)
        showWarning ("Load failed", "Failed to load plugin " + path);

    auto* adapter = loader->getInterface();
    if (adapter == nullptr)
    {
        const bool existed = loader->getLibrary().fileExisted();
        loader.reset();
        if (existed)
            post (switchOff);
        return;
    }

    adapter->setName (key);
    auto& kept = *loader;
    loaders[key] = std::move (loader);
    if (active)
    {
        attach (kept);
        refreshAliases (true);
    }
    if (applyLayout && loadedLayout() != nullptr)
        applyLayoutModifications (kept);
    adapter->sendCurrentState();
}

bool VideoPluginManager::isLoaded (const juce::String& name) const { return loaders.count (name) != 0; }

void VideoPluginManager::unloadPluginNamed (const juce::String& name, bool)
{
    if (loaders.count (name) != 0)
        post (askAndUnload, name);
}

settings::SettingsManager* VideoPluginManager::getPluginSettingsManager (const juce::String& name) const
{
    auto* adapter = getInterface (name);
    return adapter != nullptr ? adapter->getPluginSettings() : nullptr;
}

juce::String VideoPluginManager::getFpsText (const juce::String& name) const
{
    auto* adapter = getInterface (name);
    return adapter != nullptr ? adapter->getFpsText() : juce::String();
}

//==============================================================================
void VideoPluginManager::attach (PluginLoader& loader)
{
    auto* adapter = loader.getInterface();
    if (adapter == nullptr || adapter->isActive())
        return;
    // The families the plug-in follows (their listeners come with the
    // plug-in's view of decks, mixer and effects).
    adapter->readWantedFamilies();
    connectFamilies (*adapter, true);
    if (auto* settings = program::getSettings(); settings != nullptr && settings->hasSetting (SettingIds::pluginSettingsBlob))
        adapter->restoreSettingsText (settings->getValue (SettingIds::pluginSettingsBlob).getString());
    // The plug-in's media formats, in front of the program's own.
    adapter->getRegisteredFormats().clear();
    if (auto* formats = MediaFormatManager::getInstance())
        for (auto* format : adapter->getMediaFormats())
        {
            formats->registerFormat (format);
            adapter->getRegisteredFormats().add (format);
        }
    adapter->setControlFamily (videoFamily);
    if (auto* centre = program::getControlCenter(); centre != nullptr && adapter->getObject() != nullptr)
        centre->registerGlobalControls (*adapter->getObject());
    if (auto* session = SessionComponent::getInstance())
        session->attachPlugin (adapter);
    // Its controller documents join the lists, and the stored mappings are
    // made again so that those naming its documents or controls resolve.
    if (program::Program::getInstance() != nullptr)
        saveMidiMappings();
    adapter->addControllerDocuments();
    if (auto* settings = program::getSettings(); settings != nullptr && settings->hasSetting (SettingIds::fxTweakDepth))
        adapter->setFxTweakDepth (settings->getValue (SettingIds::fxTweakDepth).getBool());
    adapter->setActive (true);
    reapplyMappings();
    publish (adapter);
    tracks::ArtworkExtractors::getInstance()->add (adapter);
    if (! isTimerRunning())
    {
        lastDisplays = describeDisplays();
        startTimer (displayCheckMs);
    }
}

void VideoPluginManager::checkDisplays()
{
    bool anyAttached = false;
    for (auto& entry : loaders)
        if (auto* adapter = entry.second->getInterface(); adapter != nullptr && adapter->isActive())
            anyAttached = true;
    if (! anyAttached)
    {
        stopTimer();
        return;
    }
    const auto now = describeDisplays();
    if (now == lastDisplays)
        return;
    lastDisplays = now;
    for (auto& entry : loaders)
        if (auto* adapter = entry.second->getInterface(); adapter != nullptr && adapter->isActive())
            adapter->displaysChanged();
}

void VideoPluginManager::detach (PluginLoader& loader, bool quitting)
{
    auto* adapter = loader.getInterface();
    if (adapter == nullptr || ! adapter->isActive())
        return;
    withdraw (adapter);
    adapter->aboutToDetach();
    // Waits for an extraction under way on the tagger's thread.
    tracks::ArtworkExtractors::getInstance()->remove (adapter);
    if (auto* settings = program::getSettings(); settings != nullptr && settings->hasSetting (SettingIds::pluginSettingsBlob))
        settings->setValue (SettingIds::pluginSettingsBlob, settings::PropertyValue (adapter->saveSettingsText()));
    connectFamilies (*adapter, false);
    if (auto* formats = MediaFormatManager::getInstance())
        for (auto* format : adapter->getRegisteredFormats())
            formats->unregisterFormat (format);
    adapter->getRegisteredFormats().clear();
    if (auto* session = SessionComponent::getInstance())
        session->detachPlugin (adapter);
    if (auto* centre = program::getControlCenter())
        centre->removeControlsOfCategory ("Video");
    adapter->removeControllerDocuments();
    if (! quitting && ! applicationQuitting() && loader.areLayoutModificationsApplied())
        removeLayoutModifications (loader);
    adapter->setActive (false);
    refreshAliases (false, quitting || applicationQuitting());
}

void VideoPluginManager::setAllPluginsActive()
{
    active = true;
    for (auto& [name, loader] : loaders)
    {
        auto* adapter = loader->getInterface();
        if (adapter == nullptr || adapter->isActive())
            continue;
        // A request waiting (an unload, a switch) goes first.
        if (request != none)
            runPendingRequest();
        if (loaders.count (name) == 0)
            break;
        attach (*loader);
        refreshAliases (true);
        adapter->sendCurrentState();
    }
}

void VideoPluginManager::refreshAliases (bool retranslateMidi, bool quitting)
{
    // The control names are built again from what the control centre holds
    // now (with an attached plug-in's Video controls, without a detached
    // one's). The skin keeps the addresses it bound and waits with the names
    // the registry does not know yet, so a refresh never unbinds a button.
    auto* translator = aliasRegistry ? aliasRegistry() : nullptr;
    if (translator == nullptr)
        return;
    if (auto* centre = program::getControlCenter())
    {
        translator->clear();
        translator->registerControls (*centre);
        translator->registerBuiltinSynonyms();
    }
    if (retranslateMidi)
    {
        ++aliasRefreshes;
        post (retranslateAliases);
    }
    for (auto& entry : loaders)
        if (auto* adapter = entry.second->getInterface())
            adapter->setAliasRegistry (translator);
    // Quitting, the skin is going: nothing is bound again in it.
    if (auto* layout = loadedLayout(); layout != nullptr && ! quitting)
        layout->setAliasRegistry (translator);
}

void VideoPluginManager::retranslateMappingAliases()
{
    // Mappings loaded while a plug-in's control names were unknown resolve
    // them now; then they are stored and made again from their settings.
    midi::MidiSetup::getInstance().retranslateAliases (aliasRefreshes);
    retranslateKeyboardAliases (aliasRefreshes);
    if (program::Program::getInstance() == nullptr || ! remakeMappings)
        return;
    saveMidiMappings();
    reapplyMappings();
}

void VideoPluginManager::forwardTrackLoaded (int deckNumber, const juce::String& path)
{
    for (auto& entry : loaders)
        if (auto* adapter = entry.second->getInterface(); adapter != nullptr && adapter->isActive() && adapter->followsDecks())
            adapter->trackLoaded (deckNumber, path);
}

//==============================================================================
void VideoPluginManager::connectFamilies (PluginInterface& adapter, bool connect)
{
    auto* graph = SessionComponent::getSessionAudioProcessor();
    if (adapter.wantsNotifications ("Mixer"))
    {
        auto* mixer = connect && graph != nullptr ? &graph->getMixer() : nullptr;
        adapter.setMixer (mixer);
        for (int i = 0; i < 4; ++i)
            adapter.setChannelFader (i, mixer != nullptr ? mixer->getChannelFader (i + 1) : nullptr);
    }
    if (adapter.wantsNotifications ("Fx"))
    {
        for (int i = 0; i < 2; ++i)
            adapter.setFxSection (i, connect ? Session::fxSlotAt (i) : nullptr);
        if (graph != nullptr)
        {
            if (connect)
                graph->addFxInputListener (&adapter);
            else
                graph->removeFxInputListener (&adapter);
        }
    }
    if (adapter.wantsNotifications ("Player") && SessionComponent::getInstance() != nullptr)
    {
        for (int i = 0; i < SessionComponent::numPlayers; ++i)
        {
            auto* deck = SessionComponent::getPlayer (i);
            if (deck == nullptr)
                continue;
            if (connect)
            {
                deck->addListener (static_cast<PlayerListener*> (&adapter));
                adapter.followClock (deck);
                const auto& track = deck->getLoadedTrack();
                adapter.trackLoaded (deck->getDeckNumber(), track != nullptr ? track->getFilePath() : juce::String());
            }
            else
            {
                deck->removeListener (static_cast<PlayerListener*> (&adapter));
                adapter.dropClocks();
            }
        }
    }
    if (adapter.wantsNotifications ("SamplePlayer") && SessionComponent::getInstance() != nullptr)
        for (int sampler = 0; sampler < SessionComponent::numSamplers; ++sampler)
            for (int pad = 0; pad < SessionComponent::getNumPads (sampler); ++pad)
                if (auto* player = SessionComponent::getSamplePlayer (sampler, pad))
                {
                    if (connect)
                        player->addListener (&adapter.getSamplePlayerListener());
                    else
                        player->removeListener (&adapter.getSamplePlayerListener());
                }
}

void VideoPluginManager::publish (PluginInterface* adapter) noexcept
{
    for (auto& slot : published)
    {
        PluginInterface* expected = nullptr;
        if (slot.compare_exchange_strong (expected, adapter, std::memory_order_acq_rel))
            return;
    }
    juce::Logger::writeToLog ("Video plug-in not offered the mixer: too many plug-ins attached");
}

void VideoPluginManager::withdraw (PluginInterface* adapter) noexcept
{
    for (auto& slot : published)
    {
        // Sequentially consistent: the analysis counts itself and then reads
        // the slot, the unload empties the slot and then reads the count.
        PluginInterface* expected = adapter;
        slot.compare_exchange_strong (expected, nullptr);
    }
}

//==============================================================================
bool VideoPluginManager::firstTaker (const std::function<bool (pluginsdk::PluginObject&)>& ask) const
{
    for (auto& entry : loaders)
        if (auto* adapter = entry.second->getInterface(); adapter != nullptr && adapter->isActive() && adapter->getObject() != nullptr)
            if (ask (*adapter->getObject()))
                return true;
    return false;
}

namespace
{
bool isFxSection (int section) noexcept { return section == 0 || section == 1; }
} // namespace

int VideoPluginManager::wrapSelection (int selection, int count) noexcept
{
    if (count <= 0)
        return selection;
    return ((count + (selection - 1) % count) % count) + 1;
}

bool VideoPluginManager::switchFx (int section, bool on)
{
    return isFxSection (section) && firstTaker ([&] (pluginsdk::PluginObject& o) { return o.switchFx (section, on ? 1 : 0); });
}

bool VideoPluginManager::forwardFxParameterA (int section, double depth)
{
    return isFxSection (section) && std::isfinite (depth) && firstTaker ([&] (pluginsdk::PluginObject& o) { return o.setFxDepth (section, depth); });
}

bool VideoPluginManager::forwardFxParameterB (int section, double amount)
{
    return isFxSection (section) && std::isfinite (amount) && firstTaker ([&] (pluginsdk::PluginObject& o) { return o.setFxAmount (section, amount); });
}

bool VideoPluginManager::forwardFxOption (int section, int selection, int effectCount)
{
    const int wrapped = wrapSelection (selection, effectCount);
    return isFxSection (section) && firstTaker ([&] (pluginsdk::PluginObject& o) { return o.setFxSelection (section, wrapped); });
}

bool VideoPluginManager::chooseFx (int section, int selection)
{
    return isFxSection (section) && firstTaker ([&] (pluginsdk::PluginObject& o) { return o.chooseFx (section, selection); });
}

bool VideoPluginManager::performFxControl (int section, const void* command)
{
    return isFxSection (section) && command != nullptr
           && firstTaker ([&] (pluginsdk::PluginObject& o) { return o.performFxControl (section, command, 0, 0); });
}

bool VideoPluginManager::queryFxControlState (int section, int controlId, void* value)
{
    return isFxSection (section) && value != nullptr
           && firstTaker ([&] (pluginsdk::PluginObject& o) { return o.queryFxControlState (section, &controlId, value); });
}

bool VideoPluginManager::queryFxDisplayState (int section, bool* on, int* selection, double* depth, double* amount)
{
    if (! isFxSection (section) || on == nullptr || selection == nullptr || depth == nullptr || amount == nullptr)
        return false;
    return firstTaker ([&] (pluginsdk::PluginObject& o) { return o.queryFxDisplayState (section, *on, *selection, *depth, *amount); });
}

bool VideoPluginManager::controlsFxSection (int section)
{
    return isFxSection (section) && firstTaker ([&] (pluginsdk::PluginObject& o) { return o.controlsFxSection (section); });
}

void VideoPluginManager::forwardFxTweakDepth (bool on)
{
    for (auto& entry : loaders)
        if (auto* adapter = entry.second->getInterface())
            adapter->setFxTweakDepth (on);
}

bool VideoPluginManager::forwardDeckEvent (int coversState)
{
    const int state = coversState != 0 ? 1 : 0;
    return firstTaker ([state] (pluginsdk::PluginObject& o) { return o.setCoversState (state); });
}

bool VideoPluginManager::queryCoversState (int& state)
{
    int given = 0;
    if (! firstTaker ([&given] (pluginsdk::PluginObject& o) { return o.getCoversState (given); }))
        return false;
    state = given != 0 ? 1 : 0;
    return true;
}

void VideoPluginManager::refreshPlugins()
{
    for (auto& entry : loaders)
        if (auto* adapter = entry.second->getInterface(); adapter != nullptr && adapter->isActive() && entry.second->areLayoutModificationsApplied())
            adapter->layoutChanged();
}

bool VideoPluginManager::hasAttachedPlugin() const noexcept
{
    for (auto& slot : published)
        if (slot.load (std::memory_order_acquire) != nullptr)
            return true;
    return false;
}

void VideoPluginManager::analyseTrack (const juce::String& path, void* task, double start, double end)
{
    // Counted before the adapters are read: an unload withdraws an adapter
    // and then waits for the count to fall before it frees it.
    ++runningAnalyses;
    for (auto& slot : published)
        if (auto* adapter = slot.load(); adapter != nullptr && adapter->canAnalyse (path))
        {
            adapter->analyse (path, task, start, end);
            break;
        }
    --runningAnalyses;
}

bool VideoPluginManager::isPluginFormat (const juce::AudioFormat* format) const
{
    if (format == nullptr)
        return false;
    for (auto& entry : loaders)
        if (auto* adapter = entry.second->getInterface(); adapter != nullptr && adapter->getRegisteredFormats().contains (const_cast<juce::AudioFormat*> (format)))
            return true;
    return false;
}

bool VideoPluginManager::queryCrossfaderGains (float* left, float* right) noexcept
{
    if (left == nullptr || right == nullptr)
        return false;
    for (auto& slot : published)
        if (auto* adapter = slot.load (std::memory_order_acquire); adapter != nullptr && adapter->queryCrossfaderGains (*left, *right))
            return true;
    return false;
}

bool VideoPluginManager::forwardChannelData (ChannelFaderWithVuMeterAudioProcessor* fader, float* level) noexcept
{
    if (fader == nullptr || level == nullptr)
        return false;
    for (auto& slot : published)
        if (auto* adapter = slot.load (std::memory_order_acquire); adapter != nullptr && adapter->filterChannelLevel (fader, *level))
            return true;
    return false;
}

bool VideoPluginManager::interceptCrossfader (float left, float right, float position, int extra) noexcept
{
    for (auto& entry : loaders)
        if (auto* adapter = entry.second->getInterface(); adapter != nullptr && adapter->isActive()
                                                          && adapter->offerCrossfader (left, right, position, extra))
            return true;
    return false;
}

void VideoPluginManager::notifyCrossfaderAssignment (int assignment, int channel) noexcept
{
    for (auto& entry : loaders)
        if (auto* adapter = entry.second->getInterface(); adapter != nullptr && adapter->isActive())
            adapter->crossfaderAssignmentChanged (assignment, channel);
}

bool VideoPluginManager::forwardChannelLevel (ChannelFaderWithVuMeterAudioProcessor* fader, float level) noexcept
{
    for (auto& entry : loaders)
        if (auto* adapter = entry.second->getInterface(); adapter != nullptr && adapter->isActive() && adapter->offerChannelLevel (fader, level))
            return true;
    return false;
}

void VideoPluginManager::detachAll (bool quitting)
{
    for (auto& entry : loaders)
        detach (*entry.second, quitting);
}

void VideoPluginManager::unloadAll()
{
    while (! loaders.empty())
    {
        auto first = loaders.begin();
        detach (*first->second, true);
        auto loader = std::move (first->second);
        loaders.erase (first);
        if (waitForAnalyses())
            loader.reset();
        else
            keptLoaders.push_back (std::move (loader));
    }
}

bool VideoPluginManager::waitForAnalyses()
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) analysisWaitMs;
    while (runningAnalyses.load() > 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    if (runningAnalyses.load() == 0)
        return true;
    juce::Logger::writeToLog ("Video plug-in kept loaded: an analysis in it did not end in time");
    return false;
}

//==============================================================================
void VideoPluginManager::applyMenuDescription (const juce::String& description, MenuItemList& list, int menuIndex)
{
    if (description.isEmpty())
        return;
    const auto parsed = xmlsafe::parse (description, "video plug-in menu");
    if (! parsed.wasOk())
    {
        juce::Logger::writeToLog ("Video plug-in menu ignored: " + parsed.getErrorMessage());
        return;
    }
    for (auto* e : parsed.element->getChildIterator())
    {
        const int index = e->hasAttribute ("TopLevelMenuIndex") ? e->getIntAttribute ("TopLevelMenuIndex") : -1;
        if (index != menuIndex)
            continue;
        const bool after = e->hasAttribute ("AfterCommandID");
        const bool before = e->hasAttribute ("BeforeCommandID");
        const int anchor = after ? e->getIntAttribute ("AfterCommandID") : before ? e->getIntAttribute ("BeforeCommandID") : 0;
        const auto name = e->getStringAttribute ("Name");
        const int commandId = e->getIntAttribute ("CommandID");

        if (e->hasTagName ("AddSectionHeader"))
            insertMenuEntry (list, MenuItemEntry::sectionHeader (name), anchor, after);
        else if (e->hasTagName ("AddSeparator"))
            insertMenuEntry (list, MenuItemEntry::separator(), anchor, after);
        else if (e->hasTagName ("AddEntry"))
        {
            if (e->hasAttribute ("SubMenu"))
            {
                const auto subMenu = e->getStringAttribute ("SubMenu");
                if (e->hasAttribute ("CommandID"))
                    insertCommandIntoSection (list, subMenu, commandId, name);
                else
                    insertMenuEntry (list, makeSubMenuEntry (nullptr, subMenu), anchor, after);
            }
            else if (after || before)
                insertCommandEntry (list, commandId, name, anchor, after);
        }
        else if (e->hasTagName ("RemoveEntry"))
            removeCommandEntry (list, commandId);
    }
}

void VideoPluginManager::editMenu (MenuItemList& list, int menuIndex)
{
    for (auto& entry : loaders)
        if (auto* adapter = entry.second->getInterface())
            applyMenuDescription (adapter->getMenuDescription(), list, menuIndex);
}

juce::String VideoPluginManager::getCommandName (int commandId) const
{
    for (auto& entry : loaders)
    {
        auto* adapter = entry.second->getInterface();
        if (adapter == nullptr)
            continue;
        const auto parsed = xmlsafe::parse (adapter->getMenuDescription(), "video plug-in menu");
        if (! parsed.wasOk())
            continue;
        for (auto* e : parsed.element->getChildIterator())
            if (e->hasTagName ("AddEntry") && e->hasAttribute ("CommandID") && e->getIntAttribute ("CommandID") == commandId)
                if (const auto name = e->getStringAttribute ("Name"); name.isNotEmpty())
                    return name.substring (0, 256);
    }
    return {};
}

bool VideoPluginManager::isCommandTicked (int commandId)
{
    for (auto& entry : loaders)
        if (auto* adapter = entry.second->getInterface(); adapter != nullptr && adapter->isCommandTicked (commandId))
            return true;
    return false;
}

bool VideoPluginManager::performCommand (int commandId)
{
    for (auto& entry : loaders)
        if (auto* adapter = entry.second->getInterface(); adapter != nullptr && adapter->performCommand (commandId))
            return true;
    return false;
}

//==============================================================================
void VideoPluginManager::applyLayoutModifications (PluginLoader& loader)
{
    auto* adapter = loader.getInterface();
    if (adapter == nullptr)
        return;
    const int count = adapter->getNumLayoutModifications();
    for (int i = 0; i < count; ++i)
    {
        auto* layout = loadedLayout();
        if (layout == nullptr)
            break;
        const auto* record = adapter->getLayoutModification (i);
        if (record == nullptr || record->skip)
            continue;
        if (record->kind < pluginsdk::LayoutModification::appendToChildren || record->kind > pluginsdk::LayoutModification::setBehaviourAttributes)
        {
            juce::Logger::writeToLog ("Video plug-in skin patch " + juce::String (i) + " skipped: kind " + juce::String (record->kind));
            continue;
        }
        if (record->styleXml.isNotEmpty())
        {
            const auto styles = xmlsafe::parse (record->styleXml, "video plug-in styles");
            if (styles.wasOk())
                layout->loadStylesWithBasePath (*styles.element, record->styleBasePath);
            else
                juce::Logger::writeToLog ("Video plug-in styles skipped: " + styles.getErrorMessage());
        }
        if (record->xml.isNotEmpty() && record->targetId.isNotEmpty())
        {
            switch (record->kind)
            {
                case pluginsdk::LayoutModification::appendToChildren: layout->appendXml (record->targetId, record->xml); break;
                case pluginsdk::LayoutModification::insertAsFirstChild: layout->prependXml (record->targetId, record->xml); break;
                case pluginsdk::LayoutModification::insertBeforeTarget: layout->insertXmlBefore (record->targetId, record->xml); break;
                case pluginsdk::LayoutModification::insertAfterTarget: layout->insertXmlAfter (record->targetId, record->xml); break;
                default: layout->setComponentAttributes (record->targetId, record->xml); break;
            }
        }
        if (record->firstScript.isNotEmpty())
            layout->evaluateScript (record->firstScript);
        if (record->secondScript.isNotEmpty())
            layout->evaluateScript (record->secondScript);
    }
    adapter->layoutModificationsApplied();
    loader.setLayoutModificationsApplied (true);
}

void VideoPluginManager::removeLayoutModifications (PluginLoader& loader)
{
    auto* adapter = loader.getInterface();
    auto* layout = loadedLayout();
    if (adapter == nullptr || layout == nullptr)
        return;
    if (applicationQuitting())
        return;
    const int count = adapter->getNumLayoutModifications();
    for (int i = 0; i < count; ++i)
    {
        const auto* record = adapter->getLayoutModification (i);
        if (record == nullptr || record->skip)
            continue;
        if (record->removalScript.isNotEmpty())
            layout->evaluateScript (record->removalScript);
        if (record->xml.isEmpty() || record->targetId.isEmpty())
            continue;
        if (record->kind == pluginsdk::LayoutModification::setBehaviourAttributes)
            layout->removeComponentAttributes (record->targetId, record->xml);
        else if (const auto fragment = xmlsafe::parse (record->xml, "video plug-in patch"); fragment.wasOk())
        {
            const auto id = fragment.element->getStringAttribute ("id");
            if (id.isNotEmpty())
                layout->removeComponent (id, 0);
        }
        layout->relayout (false);
    }
    loader.setLayoutModificationsApplied (false);
    adapter->layoutModificationsRemoved();
    layout->relayout (false);
}

void VideoPluginManager::applyAllLayoutModifications()
{
    for (auto& entry : loaders)
        if (! entry.second->areLayoutModificationsApplied())
            applyLayoutModifications (*entry.second);
}

void VideoPluginManager::componentVisibilityChanged (juce::Component& component)
{
    if (component.isVisible() && loadedLayout() != nullptr)
        applyAllLayoutModifications();
}

//==============================================================================
void VideoPluginManager::post (Request kind, const juce::String& name)
{
    request = kind;
    requestName = name;
    triggerAsyncUpdate();
}

void VideoPluginManager::setUseVideoPlugin (bool on)
{
    if (auto* settings = program::getSettings(); settings != nullptr && settings->hasSetting (SettingIds::useVideoPlugin))
        settings->setValue (SettingIds::useVideoPlugin, settings::PropertyValue (on));
}

void VideoPluginManager::handleAsyncUpdate()
{
    const auto kind = request;
    const auto name = requestName;
    request = none;
    requestName = {};

    switch (kind)
    {
        case askAndUnload:
        {
            auto* adapter = getInterface (name);
            if (adapter == nullptr)
                return;
            // In use: a deck plays a track the plug-in reads, or the plug-in
            // says it uses the deck.
            bool inUse = false;
            for (int deck = 0; deck < SessionComponent::getNumPlayers() && SessionComponent::getInstance() != nullptr; ++deck)
                if (auto* player = SessionComponent::getPlayer (deck); player != nullptr)
                    if ((player->isPlaying() && adapter->ownsReader (sourceReaderOf (player))) || adapter->isDeckInUse (deck + 1))
                        inUse = true;
            if (! inUse)
            {
                continueUnload (name);
                return;
            }
            askToContinue ("Unload video plugin", "Unloading the video plugin will unload all video tracks.\nContinue?",
                           [this, name] (bool goOn)
                           {
                               if (goOn)
                                   continueUnload (name);
                               else
                                   post (switchOn);
                           });
            return;
        }
        case unloadNow: unloadLoaderNow (name); return;
        case switchOn: setUseVideoPlugin (true); return;
        case switchOff: setUseVideoPlugin (false); return;
        case retranslateAliases: retranslateMappingAliases(); return;
        case none:
        default: return;
    }
}

void VideoPluginManager::continueUnload (const juce::String& name)
{
    if (getInterface (name) == nullptr)
        return;
    // No analysis may run in a library that is about to go: the queue is
    // cancelled and drained, for a bounded time.
    auto* tasks = program::getTaskManager();
    if (auto* analysis = AnalysisTaskOwner::getInstanceWithoutCreating())
        analysis->cancelAll();
    if (tasks != nullptr)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) analysisWaitMs;
        int polls = 0;
        while (tasks->getPool().getNumJobs() > 0 && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep (100);
            if (++polls % 10 == 0)
                if (auto* analysis = AnalysisTaskOwner::getInstanceWithoutCreating())
                    analysis->cancelAll();
        }
        if (tasks->getPool().getNumJobs() > 0)
        {
            showWarning ("Unload video plugin", "Failed to unload tracks, plugin unload has been aborted.");
            post (switchOn);
            return;
        }
        tasks->removeAllJobs();
    }
    if (auto* preview = SessionComponent::getInstance() != nullptr ? SessionComponent::getPreviewPlayer() : nullptr)
        preview->stopPreview();
    // The decks give back the tracks the plug-in reads before it goes.
    auto* adapter = getInterface (name);
    for (int deck = 0; deck < SessionComponent::getNumPlayers() && SessionComponent::getInstance() != nullptr; ++deck)
        if (auto* player = SessionComponent::getPlayer (deck); player != nullptr && adapter->ownsReader (sourceReaderOf (player)))
        {
            Player::UnloadOptions options;
            options.silent = true;
            if (! player->unloadTrack (options))
            {
                showWarning ("Unload video plugin", "Failed to unload tracks, plugin unload has been aborted.");
                post (switchOn);
                return;
            }
        }
    post (unloadNow, name);
}

void VideoPluginManager::unloadLoaderNow (const juce::String& name)
{
    auto it = loaders.find (name);
    if (it == loaders.end() || it->second->getInterface() == nullptr)
        return;
    detach (*it->second, false);
    const bool pageOpen = isVideoPageOpen();
    if (pageOpen)
        invokeCommand (closePreferencesCommandId, false);

    // The library goes only while no audio callback can reach it.
    auto* audio = AudioIO::getInstance();
    const bool reopen = audio != nullptr && audio->getCurrentDevice() != nullptr;
    if (reopen)
        audio->getDeviceManager().closeAudioDevice();
    purgeMessageMemory();
    auto loader = std::move (it->second);
    loaders.erase (it);
    if (waitForAnalyses())
        loader.reset();
    else
        keptLoaders.push_back (std::move (loader));
    if (reopen)
        audio->getDeviceManager().restartLastAudioDevice();

    if (pageOpen)
        invokeCommand (pluginPreferencesCommandId, true);
    reapplyMappings();
}

void VideoPluginManager::reapplyMappings()
{
    // Only in the running program: its mappings and their settings exist.
    if (program::Program::getInstance() == nullptr || ! remakeMappings)
        return;
    applyMidiMappings();
    applyKeyboardMapping (program::getAliasTranslator());
}
} // namespace druvo
