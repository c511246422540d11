#include <druvo/session_view/druvo_SessionComponent.h>

#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/deck/druvo_CommandFactories.h>
#include <druvo/deck/druvo_GorviPlayer.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_ControlMediaManager.h>
#include <druvo/deck_panel/druvo_DeckAnswers.h>
#include <druvo/deck_panel/druvo_ExternalControlDevice.h>
#include <druvo/deck_panel/druvo_ExternalControlHud.h>
#include <druvo/deck_panel/druvo_ExternalControlWidgets.h>
#include <druvo/deck_panel/druvo_PlayerPanelUnit.h>
#include <druvo/device/druvo_AudioIO.h>
#include <druvo/device/druvo_VirtualAudioIO.h>
#include <druvo/mixer/druvo_PluginManager.h>
#include <druvo/mixer_panel/druvo_FxComponent.h>
#include <druvo/mixer_panel/druvo_MixerComponent.h>
#include <druvo/recorder/druvo_Recorder.h>
#include <druvo/sampler/druvo_PreviewPlayer.h>
#include <druvo/sampler/druvo_SamplePlayer.h>
#include <druvo/sampler_panel/druvo_SamplerComponent.h>
#include <druvo/sampler_panel/druvo_SamplerControlComponent.h>
#include <druvo/session/druvo_PlayerSessionDeck.h>
#include <druvo/session/druvo_SamplerAudioProcessor.h>
#include <druvo/session/druvo_SessionAudioProcessor.h>
#include <druvo/session_parts/druvo_QuantizeWrapper.h>
#include <druvo/session_parts/druvo_Skin.h>
#include <druvo/session_parts/druvo_SystemMonitor.h>
#include <druvo/session_view/druvo_BeatMatcherComponent.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_LevelMeter.h>
#include <druvo/widgets/druvo_SkinLookup.h>

#include <control/control_ControlCenter.h>
#include <services/services_Services.h>
#include <skarn/skarn_WindowHelpers.h>
#include <stuff/stuff_Rows.h>
#include <tracks/tracks_Track.h>

#include <algorithm>
#include <functional>

namespace druvo
{
namespace
{
SessionComponent* instance = nullptr;

constexpr juce::uint8 familyOf (SessionUnit::Kind kind) noexcept
{
    return kind == SessionUnit::deckPanel ? control::PlayerFamily
           : kind == SessionUnit::samplerPanel ? control::SamplerFamily
                                               : control::FxFamily;
}

//------------------------------------------------------------------------------
// Effect sections: the session builds both with a temporary deck skin, and
// puts them to rest once the skin is loaded.
std::unique_ptr<SessionUnit> makeFxSection (int index)
{
    DefaultPlayerSkin skin;
    auto ownDeckActive = [index]
    {
        auto* own = SessionComponent::getPlayer (index);
        return own != nullptr && own == SessionComponent::getActivePlayer();
    };
    return std::make_unique<FxComponent> ((juce::uint8) (index + 1), "fxSection" + juce::String (index + 1), skin,
                                          std::move (ownDeckActive));
}

void resetFxSections (const std::function<SessionUnit& (int)>& unitAt, int count)
{
    for (int i = 0; i < count; ++i)
        if (auto* section = dynamic_cast<FxComponent*> (&unitAt (i)))
            section->resetMiniFx();
}
//------------------------------------------------------------------------------
}

juce::Colour SessionComponent::sideColour (int side)
{
    return side == 0 ? juce::Colour ((juce::uint8) 240, (juce::uint8) 200, (juce::uint8) 48)
                     : juce::Colour ((juce::uint8) 240, (juce::uint8) 70, (juce::uint8) 48);
}


//==============================================================================
SessionComponent& SessionComponent::create (control::Controllable* next, Options options)
{
    jassert (instance == nullptr);
    auto* made = new SessionComponent (next, std::move (options));
    instance = made;
    return *made;
}

SessionComponent& SessionComponent::create (control::Controllable* next)
{
    return create (next, Options());
}

void SessionComponent::deleteInstance()
{
    delete std::exchange (instance, nullptr);
}

SessionComponent* SessionComponent::getInstance() noexcept { return instance; }

namespace
{
// Tells the recorder when a pad starts, so that a recording waiting for the
// music starts with a sampler too.
struct RecorderFollower final : PartialSamplePlayerListener
{
    explicit RecorderFollower (Recorder& r) : recorder (r) {}
    void playbackStateChanged (SamplePlayer* player, int state, bool) override
    {
        if (player != nullptr)
            recorder.samplePlayerStateChanged (player->getSamplerNumber(), state);
    }
    Recorder& recorder;
};
} // namespace

SessionComponent::SessionComponent (control::Controllable* next, Options o)
    : matcher (BeatClockMatcher::Options { nullptr, {}, o.settings }), nextTarget (next), options (std::move (o))
{
    // The external-control engine is the session's when none was there
    // before it (the overlays below are the first to ask for it).
    const bool controlMediaWasThere = ExternalControlFactory::hasManager();

    // The modifier channels come before anything that maps controls.
    if (auto* centre = program::getControlCenter())
        declareSessionModifierChannels (*centre);

    // The engine's recorder, unless the caller gives one: it hears every
    // deck first and reads the recorded channels from the graph.
    if (options.recorder == nullptr)
        options.recorder = liveRecorder = Recorder::getInstance();

    // A stopped deck whose sampler clock runs linked starts on that clock:
    // deck A with sampler C, deck B with sampler D.
    Player::setSamplerClockSync ([this] (Player& deck) -> BeatClock*
    {
        const int side = deck.getDeckNumber() - 1;
        auto* sampler = side == 0 || side == 1 ? Session::samplerAt (side) : nullptr;
        if (sampler == nullptr || ! sampler->isClockRunning() || ! sampler->getClock().isRunning())
            return nullptr;
        matcher.request (side == 0 ? BeatClockMatcher::deckA : BeatClockMatcher::deckB,
                         side == 0 ? BeatClockMatcher::samplerA : BeatClockMatcher::samplerB, true, true);
        return &sampler->getClock();
    });

    // The decks are owned through the deck registry, one reference each.
    for (int k = 0; k < numPlayers; ++k)
    {
        auto* deck = new Player (k + 1, options.settings);
        if (liveRecorder != nullptr)
            deck->addListener (liveRecorder);
        // A loaded track without its analysis is analysed before it plays;
        // one from a slow disk (its file took long to open, or its first
        // bytes came slowly though it opened at once) on the pool ahead
        // of the queued ones, as a whole file read here would hold the window
        // for as long as its disk takes: the deck takes the grid and the peaks
        // when they come.
        deck->setAnalyzer ([deck] (tracks_db::CollectionTrack& track, uint32_t parts)
        {
            if (auto* owner = AnalysisTaskOwner::getInstance())
            {
                if (deck->wasLoadedInBackground())
                    owner->queueAnalysisForLoad (&track, parts);
                else
                    owner->analyzeForLoad (&track, parts);
            }
        });
        decks.push_back (deck);
        if (auto* registry = getPlayerRegistry())
            registry->add (core::Ref<gorvi::Player> (deck));
        else
            unregisteredDecks.push_back (core::Ref<gorvi::Player> (deck));
    }

    decks[0]->setOtherDeck (decks[1]);
    decks[1]->setOtherDeck (decks[0]);
    if (liveRecorder != nullptr)
        liveRecorder->setDeckAccess ([this] (int i) { return i >= 0 && i < (int) decks.size() ? decks[(size_t) i] : nullptr; });

    if (! options.deckProcessors)
        options.deckProcessors = PlayerSessionDeck::createFactory();

    virtualAudio = std::make_unique<VirtualAudioIO> (options.settings, 6, 12);
    sessionAudio = std::make_unique<SessionAudioProcessor> (options.deckProcessors, options.settings);

    // The sync-tools device (SyncTools 1) over the session's matcher.
    {
        BeatMatcherComponent::Options syncOptions;
        syncOptions.settings = options.settings;
        syncOptions.autoplayBusy = options.autoplayBusy;
        syncOptions.autoplayListeners = options.autoplayListeners;
        syncOptions.decks = { decks[0], decks[1] };
        beatMatcher = std::make_unique<BeatMatcherComponent> (matcher, sideColour (0), sideColour (1), syncOptions);
        registerControls (beatMatcher.get());
        mapper.addDevice (beatMatcher.get(), control::SyncToolsFamily, 1);
        // The view waits under "beatMatcher" for the skin's "hud" block.
        if (auto* layout = maquillage::LayoutManager::getInstance())
            layout->registerComponentPlugin (beatMatcher.get(), "beatMatcher");
    }

    // The preview player plays the browser's selection through the graph's previewer.
    previewPlayer = std::make_unique<PreviewPlayer> (sessionAudio->getPreviewer(), options.settings);

    // The control decks' overlays (left, then right), fed by the external-control engine.
    {
        auto* audio = AudioIO::getInstance();
        auto& engine = ExternalControlFactory::getManager (options.settings);
        for (int side = 0; side < 2; ++side)
        {
            overlays[(size_t) side] = std::make_unique<ExternalControlHud> (side, options.settings, &engine,
                                                                           audio != nullptr ? &audio->getDeviceManager() : nullptr);
            if (options.autoplayListeners != nullptr)
                options.autoplayListeners->addListener (overlays[(size_t) side].get());
        }
    }

    // The external-control target (AudioController 1): the overlays' player
    // buttons follow each of its assignment changes.
    externalControl = std::make_unique<ExternalControlDevice> (options.settings);
    externalControl->onAssignmentChanged = [this] (bool pageOn)
    {
        for (auto& overlay : overlays)
            if (overlay != nullptr)
                for (auto* button : { &overlay->getDeckAButton(), &overlay->getDeckBButton() })
                    button->update (pageOn);
    };
    registerControls (externalControl.get());
    mapper.addDevice (externalControl.get(), control::AudioControllerFamily, 1);

    // The sample players (eight per sampler) and one pad controller each;
    // the sampler components over them are the sampler units.
    if (liveRecorder != nullptr)
        recorderFollower = std::make_unique<RecorderFollower> (*liveRecorder);
    std::array<std::vector<SamplePlayerComponent*>, numSamplers> samplerPads;
    for (int s = 0; s < numSamplers; ++s)
        for (int pad = 0; pad < numPads; ++pad)
        {
            auto player = core::Ref<SamplePlayer> (new SamplePlayer (s + 1, pad + 1, options.settings));
            // An empty pad captures from a deck of this session.
            player->setDeckLookup ([this] (int deck) { return deck >= 0 && deck < (int) decks.size() ? decks[(size_t) deck] : nullptr; });
            if (recorderFollower != nullptr)
                player->addListener (recorderFollower.get());
            padControllers.push_back (std::make_unique<SamplePlayerComponent> (*player, s + 1, pad));
            samplerPads[(size_t) s].push_back (padControllers.back().get());
            samplePlayers.push_back (player);
        }

    auto makeUnit = [this, &samplerPads] (SessionUnit::Kind kind, int unitIndex)
    {
        auto unit = options.units ? options.units (kind, unitIndex) : nullptr;

        // Deck panels: each deck is a control target of its own, and its
        // widgets wait under the deck's skin ids for the first layout.
        if (unit == nullptr && kind == SessionUnit::deckPanel)
        {
            DefaultPlayerSkin skin;
            unit = std::make_unique<PlayerPanelUnit> (*decks[(size_t) unitIndex], (juce::uint8) (unitIndex + 1),
                                                      options.settings, skin);
        }

        if (unit == nullptr && kind == SessionUnit::fxSection)
            unit = makeFxSection (unitIndex);
        if (unit == nullptr && kind == SessionUnit::samplerPanel)
        {
            auto sampler = std::make_unique<SamplerComponent> (samplerPads[(size_t) unitIndex], unitIndex,
                                                               sessionAudio->getSampler (unitIndex), options.settings);
            sampler->attach();
            // A link made while the deck stands matches the deck to the sampler, tempo only.
            sampler->getControlBar().getEditor().matchDeckToSampler = [this] (int side)
            {
                matcher.request (side == 0 ? BeatClockMatcher::deckA : BeatClockMatcher::deckB,
                                 side == 0 ? BeatClockMatcher::samplerA : BeatClockMatcher::samplerB, true, true);
            };
            // ... and moves the beat matcher's meter of that side onto the sampler's clock.
            sampler->getControlBar().moveMatcherMeter = [this] (BeatClock* clock, bool linked, int side)
            {
                if (beatMatcher != nullptr)
                    beatMatcher->setMeterSource (clock, linked, side);
            };
            unit = std::move (sampler);
        }
        if (unit == nullptr)
            unit = std::make_unique<LayoutSessionUnit> (SessionUnit::blockIdOf (kind, unitIndex));
        if (auto* target = unit->getControllable())
        {
            registerControls (target);
            mapper.addDevice (target, familyOf (kind), (juce::uint8) (unitIndex + 1));
        }
        units[(size_t) kind][(size_t) unitIndex] = std::move (unit);
    };

    for (int i = 0; i < numFxSections; ++i)
        makeUnit (SessionUnit::fxSection, i);

    // Mixer panel (Mixer 1), kept alive by the one counted reference to its
    // gorvi::Mixer part; its skin is only needed while it is built.
    {
        DefaultMixerSkin mixerSkin;
        MixerComponent::Options mixerOptions;
        mixerOptions.settings = options.settings;
        mixerOptions.autoplayBusy = options.autoplayBusy;
        mixerOptions.recorder = options.recorder != nullptr ? options.recorder : &inertRecorder;
        mixerPanel = new MixerComponent (sessionAudio->getMixer(), 1, mixerSkin, mixerOptions);
        mixerInterface = core::Ref<gorvi::Mixer> (mixerPanel);
        if (options.autoplayListeners != nullptr)
            mixerPanel->attachToAutoplay (*options.autoplayListeners);
        registerControls (mixerPanel);
        mapper.addDevice (mixerPanel, control::MixerFamily, 1);
    }

    // The quantize toggle and size of the skin, bound to their settings.
    if (auto* layout = maquillage::LayoutManager::getInstance())
    {
        DefaultMixerSkin quantizeSkin;
        quantize = std::make_unique<QuantizeWrapper> (quantizeSkin, options.settings, *layout);
    }

    // The input meters show the two input pairs' levels.
    {
        auto* meterLook = new DruvoLookAndFeelDeletedAtShutdown();
        meterLook->setColour (DruvoLookAndFeel::meterUnlitColourId, juce::Colour ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 0));
        for (size_t side = 0; side < inputMeters.size(); ++side)
        {
            inputMeters[side] = std::make_unique<ContinuousStereoVuMeter> (1.0, false, false, 2);
            inputMeters[side]->setLookAndFeel (meterLook);
        }
        sessionAudio->setLeftInputMeter (inputMeters[0].get());
        sessionAudio->setRightInputMeter (inputMeters[1].get());
        if (auto* layout = maquillage::LayoutManager::getInstance())
        {
            layout->registerComponentPlugin (inputMeters[0].get(), "leftInputMeter");
            layout->registerComponentPlugin (inputMeters[1].get(), "rightInputMeter");
        }
    }

    for (int k = 0; k < numPlayers; ++k)
        makeUnit (SessionUnit::deckPanel, k);
    activePlayerIndex = 0;

    // The controllers' drivers read the decks' titles, times and overviews
    // through the deck panels' answers.
    deckAnswers = std::make_unique<DeckAnswers>();
    deckAnswers->setActiveDeck (activePlayerIndex + 1);
    for (int k = 0; k < numPlayers; ++k)
        if (auto* deckUnit = dynamic_cast<PlayerPanelUnit*> (units[(size_t) SessionUnit::deckPanel][(size_t) k].get()))
        {
            deckUnit->getPanel().setAnswers (deckAnswers.get());
            // The beat matcher's half of the deck follows the deck's grid edits
            // (the view goes first, letting go of the controller).
            if (beatMatcher != nullptr && k < 2)
                beatMatcher->setBeatGridController (k, &deckUnit->getPanel().getBeatGridController());
        }
    PlayerComponent::setOutputs (deckAnswers.get());

    for (int s = 0; s < numSamplers; ++s)
        makeUnit (SessionUnit::samplerPanel, s);

    systemMonitor = std::make_unique<SystemMonitor>();
    if (auto* layout = maquillage::LayoutManager::getInstance())
        layout->registerComponentPlugin (systemMonitor.get(), "systemMonitor");

    for (auto id : { (juce::CommandID) SessionCommandIds::activateNextPlayer, (juce::CommandID) SessionCommandIds::activatePreviousPlayer })
    {
        juce::ApplicationCommandInfo info (id);
        describeSessionCommand (id, info);
        addCommandControl (info);
    }

    recorderTarget = std::make_unique<RecorderControllable> (options.recorder != nullptr ? *options.recorder : inertRecorder,
                                                             options.switchRecording);
    registerControls (recorderTarget.get());
    mapper.addDevice (recorderTarget.get(), control::RecorderFamily, 1);

    registerControls (this);

    setNextControllable (&mapper);
    mapper.setNextControllable (nextTarget);

    juce::Desktop::getInstance().addFocusChangeListener (this);

    // The graph's external-control engine, made here on the message thread.
    controlMedia = &ExternalControlFactory::getManager (options.settings);
    ownsControlMedia = ! controlMediaWasThere;
    sessionAudio->setControlMediaManager (controlMedia);
}

SessionComponent::~SessionComponent()
{
    // The external-control target first, then the overlays: the engine stops feeding their views.
    if (externalControl != nullptr)
        mapper.removeDevice (externalControl.get(), control::AudioControllerFamily);
    externalControl.reset();
    for (auto& overlay : overlays)
    {
        if (overlay != nullptr && options.autoplayListeners != nullptr)
            options.autoplayListeners->removeListener (overlay.get());
        overlay.reset();
    }

    Player::setSamplerClockSync ({});
    // The audio thread lets go of the graph before any audio object goes.
    if (auto* audio = AudioIO::getInstance(); audio != nullptr && audioInstalled)
        audio->setCallback (nullptr);
    virtualAudio->setProcessor (nullptr);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    if (liveRecorder != nullptr)
    {
        sessionAudio->setRecorderTap (nullptr);
        liveRecorder->setDeckAccess ({});
        for (auto* deck : decks)
            deck->removeListener (liveRecorder);
    }

    if (beatMatcher != nullptr)
    {
        mapper.removeDevice (beatMatcher.get(), control::SyncToolsFamily);
        // The skin's block lets go of the view before it goes.
        if (auto* layout = maquillage::LayoutManager::getInstance())
            layout->getFactory().unregisterNativeComponent (beatMatcher.get());
    }
    beatMatcher.reset();

    // The graph and the skin let go of the meters, the clock and the
    // quantize toggle before they go.
    sessionAudio->setLeftInputMeter (nullptr);
    sessionAudio->setRightInputMeter (nullptr);
    if (auto* layout = maquillage::LayoutManager::getInstance())
    {
        for (auto& meter : inputMeters)
            layout->getFactory().unregisterNativeComponent (meter.get());
        layout->getFactory().unregisterNativeComponent (systemMonitor.get());
    }
    quantize.reset();
    for (auto& meter : inputMeters)
        meter.reset();
    systemMonitor.reset();
    previewPlayer->stopPreview();
    previewPlayer.reset();

    for (auto& player : samplePlayers)
    {
        player->setAudioProcessor (nullptr);
        player->setSampler (nullptr);
    }
    for (auto* deck : decks)
    {
        deck->setAudioProcessor (nullptr);
        deck->setOtherDeck (nullptr);
        deck->setAnalyzer (nullptr);
    }
    matcher.clearClocks();

    focusedUnit = nullptr;
    for (auto& row : units)
        for (auto& unit : row)
        {
            if (unit != nullptr && unit->getControllable() != nullptr)
                mapper.removeDevice (unit->getControllable(), 0);
            unit.reset();
        }
    padControllers.clear();
    samplePlayers.clear();
    recorderFollower.reset();
    decks.clear();
    if (auto* registry = gorvi::PlayerRegistry::getInstance())
        registry->clear();
    unregisteredDecks.clear();

    // The mixer panel goes before the mixer processor it drives.
    if (mixerPanel != nullptr)
    {
        mapper.removeDevice (mixerPanel, control::MixerFamily);
        mixerPanel->detachFromAutoplay();
    }
    mixerPanel = nullptr;
    mixerInterface = nullptr;

    sessionAudio.reset();
    virtualAudio.reset();
    if (recorderTarget != nullptr)
        mapper.removeDevice (recorderTarget.get(), control::RecorderFamily);
    recorderTarget.reset();

    // The graph is gone: so goes the engine, when it is the session's.
    if (ownsControlMedia && ExternalControlFactory::hasManager())
        ExternalControlFactory::deleteManager();
    controlMedia = nullptr;
    ownsControlMedia = false;

    // Made at most once per run: from here the registry stays null.
    gorvi::PlayerRegistry::shutdown();
}

void SessionComponent::registerControls (control::Controllable* target)
{
    if (auto* centre = program::getControlCenter(); centre != nullptr && target != nullptr)
        centre->registerGlobalControls (*target);
}

SessionUnit& SessionComponent::getUnit (SessionUnit::Kind kind, int unitIndex) const
{
    return *units[(size_t) kind][(size_t) juce::jlimit (0, 1, unitIndex)];
}

//==============================================================================
void SessionComponent::startSession()
{
    for (size_t i = 0; i < samplePlayers.size(); ++i)
    {
        auto* sampler = sessionAudio->getSampler ((int) i / numPads);
        if (sampler == nullptr)
            continue;
        samplePlayers[i]->setSampler (sampler);
        samplePlayers[i]->setAudioProcessor (sampler->getSamplePlayerProcessor ((int) i % numPads));
    }
    for (int i = 0; i < (int) decks.size(); ++i)
        if (auto* deck = dynamic_cast<PlayerSessionDeck*> (sessionAudio->getDeck (i)))
            decks[(size_t) i]->setAudioProcessor (&deck->getPlayer());

    // The matcher's clocks: the deck processors (a sync acknowledges the
    // deck's clock resync) and the samplers' clocks.
    for (int i = 0; i < 2; ++i)
        if (auto* deck = sessionAudio->getDeck (i))
        {
            auto* player = dynamic_cast<PlayerSessionDeck*> (deck);
            matcher.setClock (i == 0 ? BeatClockMatcher::deckA : BeatClockMatcher::deckB, &deck->getBeatClock(),
                              player != nullptr ? &BeatClockMatcher::acknowledgeDeckResync : nullptr,
                              player != nullptr ? &player->getPlayer() : nullptr);
        }
    for (int s = 0; s < numSamplers; ++s)
        if (auto* sampler = sessionAudio->getSampler (s))
            matcher.setClock (s == 0 ? BeatClockMatcher::samplerA : BeatClockMatcher::samplerB, &sampler->getClock(), nullptr, nullptr);

    if (liveRecorder != nullptr)
        sessionAudio->setRecorderTap (&liveRecorder->getTap());
    virtualAudio->setProcessor (sessionAudio.get());
    // Without an engine (a test of the panels) the session plays into no device.
    if (auto* audio = AudioIO::getInstance())
    {
        audio->setCallback (virtualAudio.get());
        audioInstalled = true;
    }
}

void SessionComponent::bindLayout()
{
    for (auto kind : { SessionUnit::deckPanel, SessionUnit::samplerPanel })
        for (int i = 0; i < 2; ++i)
            if (auto* block = unitAt (kind, i)->findBlock())
            {
                block->setInterceptsMouseClicks (true, true);
                block->setWantsKeyboardFocus (true);
            }
}

void SessionComponent::finishStartup()
{
    switchActivePlayer();
}

void SessionComponent::restoreLayout()
{
    beatMatcher->refreshOutputs();
    for (int k = 0; k < numPlayers; ++k)
        if (auto* deckUnit = dynamic_cast<PlayerPanelUnit*> (unitAt (SessionUnit::deckPanel, k)))
            deckUnit->getPanel().updateDeckBlock();
    if (mixerPanel != nullptr)
        mixerPanel->bindSkin();
    resetFxSections ([this] (int i) -> SessionUnit& { return getUnit (SessionUnit::fxSection, i); }, numFxSections);
    recorderTarget->getRecorder().addRecorderListener (recorderTarget.get());
    if (auto* plugins = PluginManager::getInstance())
        plugins->setAllPluginsActive();
}

void SessionComponent::attachPlugin (VideoPluginHost* plugin)
{
    // Added once however often it is attached: one detach must forget it, or
    // the mapper would go on naming a plug-in object that is gone.
    if (auto* target = plugin != nullptr ? plugin->getVideoTarget() : nullptr)
    {
        mapper.removeDevice (target, control::VideoFamily);
        mapper.addDevice (target, control::VideoFamily, 1);
    }
    // The deck panels' grid editors live as long as the session does.
    if (auto* grids = plugin != nullptr ? plugin->getBeatGridListener() : nullptr)
        for (int k = 0; k < numPlayers; ++k)
            if (auto* deckUnit = dynamic_cast<PlayerPanelUnit*> (unitAt (SessionUnit::deckPanel, k)))
            {
                deckUnit->getPanel().getBeatGridController().removeListener (grids);
                deckUnit->getPanel().getBeatGridController().addListener (grids);
            }
}

void SessionComponent::detachPlugin (VideoPluginHost* plugin)
{
    if (auto* target = plugin != nullptr ? plugin->getVideoTarget() : nullptr)
        mapper.removeDevice (target, control::VideoFamily);
    if (auto* grids = plugin != nullptr ? plugin->getBeatGridListener() : nullptr)
        for (int k = 0; k < numPlayers; ++k)
            if (auto* deckUnit = dynamic_cast<PlayerPanelUnit*> (unitAt (SessionUnit::deckPanel, k)))
                deckUnit->getPanel().getBeatGridController().removeListener (grids);
}

bool SessionComponent::holdsFocus (SessionUnit& unit) const
{
    auto* block = unit.findBlock();
    return block != nullptr && block->hasKeyboardFocus (true);
}

void SessionComponent::switchActivePlayer()
{
    auto* active = unitAt (SessionUnit::deckPanel, activePlayerIndex);
    auto* other = unitAt (SessionUnit::deckPanel, 1 - activePlayerIndex);
    if (holdsFocus (*active))
    {
        if (auto* block = other->findBlock())
            skarn::grabFocusIfShowing (*block);
        focusedUnit = other;
    }
    else
    {
        if (auto* block = active->findBlock())
            skarn::grabFocusIfShowing (*block);
        focusedUnit = active;
    }
    applyFocus();
}

void SessionComponent::globalFocusChanged (juce::Component*)
{
    const std::pair<SessionUnit::Kind, int> order[] = { { SessionUnit::deckPanel, 0 }, { SessionUnit::samplerPanel, 0 },
                                                        { SessionUnit::fxSection, 0 }, { SessionUnit::deckPanel, 1 },
                                                        { SessionUnit::samplerPanel, 1 }, { SessionUnit::fxSection, 1 } };
    bool lastChanged = false;
    bool any = false;
    for (const auto& [kind, unitIndex] : order)
    {
        auto* unit = unitAt (kind, unitIndex);
        if (holdsFocus (*unit))
        {
            any = true;
            lastChanged = focusedUnit != unit;
            focusedUnit = unit;
        }
    }
    if (any && lastChanged)
        applyFocus();
}

int SessionComponent::sideOf (const SessionUnit* unit) const
{
    for (const auto& row : units)
        for (int i = 0; i < 2; ++i)
            if (row[(size_t) i].get() == unit)
                return i;
    return -1;
}

void SessionComponent::applyFocus()
{
    auto* sessionBlock = [] () -> juce::Component*
    {
        auto* manager = maquillage::LayoutManager::getInstance();
        return manager != nullptr ? manager->findComponentById ("session") : nullptr;
    }();
    if (sessionBlock == nullptr)
        return;
    const int side = sideOf (focusedUnit);
    if (side < 0)
        return;
    const bool sessionHasFocus = sessionBlock->hasKeyboardFocus (true);

    if (focusedUnit == unitAt (SessionUnit::deckPanel, side))
    {
        activePlayerIndex = side;
        deckAnswers->setActiveDeck (side + 1);
    }
    activeSamplerIndex = side;

    for (auto kind : { SessionUnit::deckPanel, SessionUnit::samplerPanel, SessionUnit::fxSection })
        for (int i = 0; i < 2; ++i)
        {
            auto* unit = unitAt (kind, i);
            unit->updateFocus (i == side, i == side && sessionHasFocus && unit == focusedUnit);
        }

    const auto n = (juce::uint8) (side + 1);
    if (auto* centre = program::getControlCenter())
    {
        centre->setFocusedDevice (control::PlayerFamily, n);
        centre->setFocusedDevice (control::SamplerFamily, n);
        centre->setFocusedDevice (control::FxFamily, n);
    }
    mapper.setActivePlayerIndex (n);
    mapper.setActiveSamplerIndex (n);
    mapper.setActiveFxIndex (n);
}

//==============================================================================
bool SessionComponent::perform (const InvocationInfo& info)
{
    if (info.commandID == SessionCommandIds::activateNextPlayer || info.commandID == SessionCommandIds::activatePreviousPlayer)
    {
        switchActivePlayer();
        return true;
    }
    return false;
}

void SessionComponent::adjustCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    describeSessionCommand (id, info);
}

//==============================================================================
Player* SessionComponent::getActivePlayer() noexcept
{
    return instance != nullptr ? getPlayer (instance->activePlayerIndex) : nullptr;
}

Player* SessionComponent::getPlayer (int index) noexcept
{
    if (instance == nullptr || index < 0 || index >= (int) instance->decks.size())
        return nullptr;
    return instance->decks[(size_t) index];
}

//==============================================================================
bool SessionComponent::loadSelection (const stuff::Uri& selection, int deckIndex, const DeckLoadOptions& load)
{
    const int deck = deckIndex == activeDeck ? activePlayerIndex : deckIndex;
    if (deck < 0 || deck >= (int) decks.size())
        return false;
    auto track = collectionTrackToLoad (selection);
    if (track == nullptr)
        return false;
    // Loaded as a track set into the deck's track port is: with no
    // requester, reported, and without recording the result, so that the
    // track the other deck holds is refused too.
    return decks[(size_t) deck]->loadTrack (std::move (track), { .force = load.force, .load = load.audio, .announce = load.video });
}

bool SessionComponent::isLoadedInBusyDeck (stuff::Rows& rows)
{
    std::vector<tracks::Track*> held;
    for (auto* deck : decks)
        if (auto track = deck->getTrack(); track != nullptr && ! deck->canUnload())
            held.push_back (track.get());
    if (held.empty())
        return false;
    for (int64_t i = 0; i < rows.getSize().get(); ++i)
        if (auto* row = dynamic_cast<tracks::Track*> (rows.getRow (lube::Index (i)).get()))
            if (std::find (held.begin(), held.end(), row->getSourceTrack()) != held.end())
                return true;
    return false;
}

gorvi::PlayerRegistry* SessionComponent::getPlayerRegistry()
{
    return gorvi::PlayerRegistry::getInstance();
}

SessionAudioProcessor* SessionComponent::getSessionAudioProcessor() noexcept
{
    return instance != nullptr ? instance->sessionAudio.get() : nullptr;
}

PreviewPlayer* SessionComponent::getPreviewPlayer() noexcept
{
    return instance != nullptr ? instance->previewPlayer.get() : nullptr;
}

BeatMatcherComponent* SessionComponent::getBeatMatcher() noexcept
{
    return instance != nullptr ? instance->beatMatcher.get() : nullptr;
}

MixerComponent* SessionComponent::getMixerComponent() noexcept
{
    return instance != nullptr ? instance->mixerPanel : nullptr;
}

SamplePlayer* SessionComponent::getSamplePlayer (int sampler, int pad) noexcept
{
    if (instance == nullptr)
        return nullptr;
    if (sampler < 0)
        sampler = instance->activeSamplerIndex;
    if (pad < 0)
        pad = 0;
    const auto index = (size_t) (sampler * numPads + pad);
    if (sampler >= numSamplers || pad >= numPads || index >= instance->samplePlayers.size())
        return nullptr;
    return instance->samplePlayers[index].get();
}

SamplerComponent* SessionComponent::getSamplerComponent (int sampler) noexcept
{
    if (instance == nullptr || sampler < 0 || sampler >= numSamplers)
        return nullptr;
    return dynamic_cast<SamplerComponent*> (instance->unitAt (SessionUnit::samplerPanel, sampler));
}

int SessionComponent::getNumPads (int sampler) noexcept
{
    if (sampler < 0 || sampler >= numSamplers)
        return numPads;
    return SamplerAudioProcessor::numPlayers;
}
}
