// The view side of the beat matcher: the code layout, the two timelines,
// the zoom, the mode messages, the main sync meter and its input, and the drops.

#include <druvo/session_view/druvo_BeatMatcherComponent.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/deck/druvo_CommandFactories.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/deck_panel/druvo_PlayerDropZone.h>
#include <druvo/session_view/druvo_LayoutBuilder.h>
#include <druvo/waveform/druvo_BeatGridController.h>
#include <druvo/waveform/druvo_PlayerWaveformDeck.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>

#include <maquillage/maquillage_LayoutManager.h>

#include <stuff/stuff_RowsCommandProvider.h>
#include <tracks/tracks_Track.h>

#include <cmath>

namespace druvo
{
namespace
{
const juce::Colour matcherOrange (240, 135, 48);

/** A message shown for two seconds, then hidden. */
class TimedMessage final : public juce::Label, private juce::Timer
{
public:
    explicit TimedMessage (juce::Colour textColour)
    {
        setColour (juce::Label::textColourId, textColour);
        setJustificationType (juce::Justification::centredRight);
        setInterceptsMouseClicks (false, false);
        setSize (150, 25);
        setVisible (false);
    }

    void show (const juce::String& text)
    {
        setText (text, juce::dontSendNotification);
        setVisible (true);
        startTimer (BeatMatcherComponent::messageMs);
    }

private:
    void timerCallback() override
    {
        stopTimer();
        setVisible (false);
    }
};

juce::String controlModeText (int mode)
{
    static const char* const names[] = { "ABSOLUTE", "RELATIVE", "FLEXIBLE", "FLEX. STOPPED" };
    return mode >= 0 && mode < 4 ? juce::String (">>> ") + names[mode] : juce::String();
}

double playbackRateOf (const Player* deck)
{
    auto* processor = deck != nullptr ? deck->getAudioProcessor() : nullptr;
    const double rate = processor != nullptr ? std::abs (processor->getPitchRatio()) : 1.0;
    return rate <= 0.01 ? 1.0 : rate;
}
} // namespace

// One half of the view: a deck's matcher timeline (the peaks of its track,
// then its lead-in and -out marks and its beat grid) drawn by a timeline
// player. Deck A's peaks stand on the half's lower edge and deck B's hang
// from its upper edge, so that both meet at the view's middle.
struct BeatMatcherComponent::Side : private juce::Timer
{
    Side (Player* d, bool lowerHalf, settings::SettingsManager* settings, juce::Colour colour)
        : deck (d), timeline (lowerHalf), grid (settings), message (std::make_unique<TimedMessage> (colour))
    {
        if (deck != nullptr)
            deckView = std::make_unique<PlayerWaveformDeck> (*deck);
        timeline.getPeakTimeLine().setColour (colour);
        timeline.setDeck (deck);
        marker.setDeck (deckView.get());
        grid.setDeck (deckView.get());
        timeline.addTimeLine (&marker);
        timeline.addTimeLine (&grid);
        player.setTimeLine (&timeline);
        player.setScrollMode (2, 0.5, 0.5);
        player.setPlayHead (new PlayHead());
        // The deck's engine adopts the grid of a track analysed after its
        // load on its own thread, with no notification: the grid is looked
        // at four times a second.
        if (deckView != nullptr)
            startTimer (250);
    }

    void timerCallback() override
    {
        auto* current = deckView->getCurrentBeatGrid();
        if (current != shownGrid)
        {
            shownGrid = current;
            grid.deckGridChanged();
        }
    }

    void follow (BeatGridController* next)
    {
        if (next == controller)
            return;
        if (controller != nullptr)
        {
            controller->removeListener (&timeline.getPeakTimeLine());
            controller->removeListener (&grid);
        }
        controller = next;
        if (controller != nullptr)
        {
            controller->addListener (&grid);
            controller->addListener (&timeline.getPeakTimeLine());
            grid.editorShownChanged (controller, controller->isEditorShown());
        }
        else
            grid.setController (nullptr);
        timeline.getPeakTimeLine().setController (controller);
    }

    ~Side() override
    {
        follow (nullptr);
        stopTimer();
        player.setTimeLine (nullptr);
        timeline.removeTimeLine (&grid);
        timeline.removeTimeLine (&marker);
        timeline.setDeck (nullptr);
    }

    Player* deck;
    std::unique_ptr<PlayerWaveformDeck> deckView;
    MatcherTimeLine timeline;
    LeadInOutMarker marker;
    BeatGridTimeLine grid;
    TimeLinePlayer player { true, TimeZoom::standard() };
    std::unique_ptr<TimedMessage> message;
    int shownMode = -1;
    const tracks::BeatGridBase* shownGrid = nullptr;
    BeatGridController* controller = nullptr;
};

// What the main sync meter hears of one side: the clock the view routes to
// it (the deck's or, linked, its sampler's) as the meter's clock 1 or 2.
struct BeatMatcherComponent::MeterInput final : BeatClockListener
{
    MeterInput (RotaryClockMeter& m, int n) : meter (m), number (n) {}
    void beatClockChanged (BeatClock& clock, int) override { meter.clockNotified (clock, number); }
    void beatClockTicked (BeatClock& clock, int, double, double) override { meter.clockNotified (clock, number); }

    RotaryClockMeter& meter;
    const int number;
};

BeatMatcherComponent::BeatMatcherComponent (BeatClockMatcher& m, juce::Colour first, juce::Colour second)
    : BeatMatcherComponent (m, first, second, Options())
{
}

BeatMatcherComponent::BeatMatcherComponent (BeatClockMatcher& m, juce::Colour first, juce::Colour second, Options o)
    : Device (1, control::SyncToolsFamily, "beatMatcher"), matcher (m), options (std::move (o)), sideColours { first, second }
{
    setIdentity (control::SyncToolsFamily, 1, "beatMatcher");
    setName ("beatMatcher");
    buildView();
    listened = settingsManager();
    if (listened != nullptr)
        listened->addListener (this);
    if (options.autoplayListeners != nullptr)
        options.autoplayListeners->addListener (this);
    constructing = false;
}

BeatMatcherComponent::~BeatMatcherComponent()
{
    if (options.autoplayListeners != nullptr)
        options.autoplayListeners->removeListener (this);
    if (listened != nullptr)
        listened->removeListener (this);
    releaseView();
}

void BeatMatcherComponent::buildView()
{
    acceptCursor = PlayerDropZone::makeDropCursor (true);
    refuseCursor = PlayerDropZone::makeDropCursor (false);
    setTrackingMoves (true);

    for (int k = 0; k < 2; ++k)
        sides[(size_t) k] = std::make_unique<Side> (options.decks[(size_t) k], k == 1, settingsManager(), sideColours[k]);

    layoutBox.reset (LayoutBuilder::getInstance() != nullptr ? LayoutBuilder::getInstance()->buildBeatMatcher (matcherOrange)
                                                              : LayoutBuilder().buildBeatMatcher (matcherOrange));
    addAndMakeVisible (*layoutBox);
    setInterceptsMouseClicks (true, true);

    for (auto& side : sides)
        if (auto* deck = side->deck)
        {
            deck->addListener (this);
            deck->addListener (&side->marker);
            side->marker.trackChanged (deck);
            trackChanged (deck);
        }

    layoutBox->setSlotComponent ("waveFormA", &sides[0]->player);
    layoutBox->setSlotComponent ("waveFormB", &sides[1]->player);

    zoomSlider.addListener (this);
    zoomSlider.setSliderStyle (juce::Slider::LinearVertical);
    zoomSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    zoomSlider.setTooltip ("Zoom");
    zoomSlider.setColour (juce::Slider::thumbColourId, matcherOrange);
    zoomSlider.setColour (juce::Slider::trackColourId, matcherOrange);
    zoomSlider.setRange (minimumZoom, maximumZoom, zoomStep);
    zoomSlider.setDoubleClickReturnValue (true, defaultZoom);
    auto* s = settingsManager();
    const double stored = s != nullptr && s->hasSetting (SettingIds::beatMatchZoom) ? s->getValue (SettingIds::beatMatchZoom).getDouble()
                                                                                  : defaultZoom;
    zoomSlider.setValue (juce::jlimit (minimumZoom, maximumZoom, stored), juce::dontSendNotification);
    layoutBox->setSlotComponent ("zoomSelector", &zoomSlider);
    updateTimeScales();

    for (auto& side : sides)
        addChildComponent (*side->message);

    // The main sync meter waits in its frame under "mainSyncMeter" for the
    // skin's sync zone; its inputs follow the decks' clocks.
    syncMeter = std::make_unique<SyncMeter> (SettingIds::mainSyncMeterMode, "mainSyncMeter", settingsManager());
    syncMeterWrapper = std::make_unique<RotaryClockMeterWrapper> (*syncMeter);
    syncMeterWrapper->setName ("mainSyncMeter");
    for (int k = 0; k < 2; ++k)
    {
        meterInputs[(size_t) k] = std::make_unique<MeterInput> (*syncMeter, k + 1);
        setSyncMeterListener (k, meterInputs[(size_t) k].get());
    }
    if (auto* layout = maquillage::LayoutManager::getInstance())
        layout->registerComponentPlugin (syncMeterWrapper.get(), "mainSyncMeter");
}

void BeatMatcherComponent::releaseView()
{
    zoomSlider.removeListener (this);
    if (layoutBox != nullptr)
        for (auto* slot : { "waveFormA", "waveFormB", "zoomSelector" })
            layoutBox->detachFirstChild (slot);
    for (int k = 0; k < 2; ++k)
    {
        auto& side = *sides[(size_t) k];
        if (auto* deck = side.deck)
        {
            deck->removeListener (this);
            deck->removeListener (&side.marker);
        }
        routeMeter (k, deckClock (k), nullptr);
        routeMeter (k, samplerClock (k), nullptr);
        meterListeners[(size_t) k] = nullptr;
    }
    for (auto& side : sides)
        side.reset();
    for (auto& input : meterInputs)
        input.reset();
    if (auto* layout = maquillage::LayoutManager::getInstance(); layout != nullptr && syncMeterWrapper != nullptr)
        layout->getFactory().unregisterNativeComponent (syncMeterWrapper.get());
    syncMeterWrapper.reset();
    syncMeter.reset();
}

//==============================================================================
TimeLinePlayer& BeatMatcherComponent::getTimeLinePlayer (int side) noexcept { return sides[side == 0 ? 0 : 1]->player; }
MatcherTimeLine& BeatMatcherComponent::getTimeLine (int side) noexcept { return sides[side == 0 ? 0 : 1]->timeline; }
juce::Label& BeatMatcherComponent::getMessageBox (int side) noexcept { return *sides[side == 0 ? 0 : 1]->message; }

BeatMatcherComponent::Side* BeatMatcherComponent::sideOf (const Player* deck) const noexcept
{
    for (auto& side : sides)
        if (side != nullptr && deck != nullptr && side->deck == deck)
            return side.get();
    return nullptr;
}

int BeatMatcherComponent::deckUnder (int y) const noexcept
{
    const int half = (int) std::nearbyint (getHeight() / 2.0);
    return y < half ? 0 : 1;
}

void BeatMatcherComponent::updateTimeScales()
{
    const double z = getWidth() < 1 ? 1.0 : zoomSlider.getValue() * 1000.0 / getWidth();
    for (auto& side : sides)
        if (side != nullptr)
            side->player.setTimeScale (scaleByPitch ? z * playbackRateOf (side->deck) : z);
}

std::vector<TimeLine*> BeatMatcherComponent::getBeatGridTargets (bool firstSide)
{
    auto& side = *sides[firstSide ? 0 : 1];
    return { &side.grid, &side.timeline };
}

//==============================================================================
void BeatMatcherComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void BeatMatcherComponent::paintOverChildren (juce::Graphics& g)
{
    if (isAutoplayBusy())
        if (auto* druvoLook = dynamic_cast<DruvoLookAndFeel*> (&layoutBox->getLookAndFeel()))
            druvoLook->drawAutoplayOverlay (g, getLocalBounds(), matcherOrange);
    paintOverlay (g);
}

void BeatMatcherComponent::resized()
{
    layoutBox->setBounds (getLocalBounds());
    updateTimeScales();
    const int w = getWidth(), h = getHeight();
    auto& first = *sides[0]->message;
    auto& second = *sides[1]->message;
    first.setTopRightPosition (w / 2, juce::jmax (0, h / 4 - first.getHeight() / 2));
    second.setTopRightPosition (w / 2, h * 3 / 4 - second.getHeight() / 2);
}

void BeatMatcherComponent::sliderValueChanged (juce::Slider*)
{
    updateTimeScales();
    store (SettingIds::beatMatchZoom, settings::PropertyValue (zoomSlider.getValue()));
}

void BeatMatcherComponent::setBeatGridController (int side, BeatGridController* controller)
{
    sides[side == 0 ? 0 : 1]->follow (controller);
}

BeatGridController* BeatMatcherComponent::getBeatGridController (int side) const noexcept
{
    return sides[side == 0 ? 0 : 1]->controller;
}

//==============================================================================
// The decks.

void BeatMatcherComponent::trackChanged (Player* deck)
{
    if (auto* side = sideOf (deck))
    {
        side->grid.trackChanged (deck->getDeckNumber() == 1);
        side->grid.deckGridChanged();
        updateTimeScales();
    }
}

void BeatMatcherComponent::trackModified (Player* deck)
{
    if (auto* side = sideOf (deck))
        side->grid.deckGridChanged();
}

void BeatMatcherComponent::leadInOutChanged (Player* deck, double, double)
{
    if (auto* side = sideOf (deck))
        side->marker.leadInOutChanged();
}

void BeatMatcherComponent::positionChanged (Player* deck, double positionMs)
{
    if (auto* side = sideOf (deck))
    {
        side->player.setCurrentTime (positionMs);
        feedMeter (side == sides[0].get() ? 0 : 1);
    }
}

void BeatMatcherComponent::directionChanged (Player* deck, bool forward)
{
    if (auto* side = sideOf (deck))
        side->player.setReversed (! forward);
}

void BeatMatcherComponent::externalControlStateChanged (Player* deck, int mode, bool, bool)
{
    auto* side = sideOf (deck);
    if (side == nullptr || ! deck->isExternallyControlled()
        || (options.externalControlEnabled && ! options.externalControlEnabled()) || mode == side->shownMode)
        return;
    side->shownMode = mode;
    static_cast<TimedMessage&> (*side->message).show (controlModeText (mode));
}

//==============================================================================
// The main sync meter's input.

BeatClock* BeatMatcherComponent::deckClock (int side) const
{
    return matcher.getClock (side == 0 ? BeatClockMatcher::deckA : BeatClockMatcher::deckB);
}

BeatClock* BeatMatcherComponent::samplerClock (int side) const
{
    return matcher.getClock (side == 0 ? BeatClockMatcher::samplerA : BeatClockMatcher::samplerB);
}

void BeatMatcherComponent::routeMeter (int side, BeatClock* from, BeatClock* to)
{
    auto* listener = meterListeners[(size_t) side];
    if (listener == nullptr)
        return;
    if (from != nullptr)
        from->removeListener (listener);
    if (to != nullptr)
    {
        to->removeListener (listener);
        to->addListener (listener);
    }
}

void BeatMatcherComponent::feedMeter (int side)
{
    auto* listener = meterListeners[(size_t) side];
    auto* clock = meterFromSampler[(size_t) side] ? samplerClock (side) : deckClock (side);
    if (listener != nullptr && clock != nullptr)
        listener->beatClockChanged (*clock, 0);
}

void BeatMatcherComponent::setSyncMeterListener (int side, BeatClockListener* listener)
{
    side = side == 0 ? 0 : 1;
    routeMeter (side, deckClock (side), nullptr);
    routeMeter (side, samplerClock (side), nullptr);
    meterListeners[(size_t) side] = listener;
    routeMeter (side, nullptr, meterFromSampler[(size_t) side] ? samplerClock (side) : deckClock (side));
}

void BeatMatcherComponent::setMeterSource (BeatClock* sampler, bool linked, int side)
{
    side = side == 0 ? 0 : 1;
    if (linked)
        routeMeter (side, deckClock (side), sampler);
    else
        routeMeter (side, sampler, deckClock (side));
    meterFromSampler[(size_t) side] = linked;
}

void BeatMatcherComponent::playbackStateChanged (Player* deck, int, bool)
{
    auto* side = sideOf (deck);
    if (side == nullptr)
        return;
    const int s = side == sides[0].get() ? 0 : 1;
    feedMeter (s);
    const auto samplerId = s == 0 ? BeatClockMatcher::samplerA : BeatClockMatcher::samplerB;
    auto* sampler = samplerClock (s);
    if (sampler == nullptr || ! statusOf (samplerId).usable)
        return;
    // The meter hears the sampler while its deck plays along with it, and
    // the deck again once the deck stops.
    const bool fromSampler = deck->isPlaying() && ! deck->isExternallyControlled() && sampler->isRunning();
    if (deck->isPlaying() && ! fromSampler)
        return;
    if (fromSampler)
        routeMeter (s, deckClock (s), sampler);
    else
        routeMeter (s, sampler, deckClock (s));
    meterFromSampler[(size_t) s] = fromSampler;
}

//==============================================================================
// Auto-play and drops.

void BeatMatcherComponent::autoplayInSync (int kind)
{
    if (kind == 1)
        matchAWithB (false);
    else if (kind == 2)
        matchBWithA (false);
}

bool BeatMatcherComponent::isInterestedInDrag (const juce::String& description, juce::Component*)
{
    if (isAutoplayBusy())
        return false;
    const auto uri = stuff::uriOfValue (stuff::DragAndDropDataPool::instance().get (description));
    return uri.hasScheme() && uri.isValid();
}

bool BeatMatcherComponent::isInterestedInFiles (const juce::StringArray&)
{
    return ! isAutoplayBusy();
}

void BeatMatcherComponent::loadIntoDeck (int deckIndex, core::Ref<tracks::Track> track)
{
    auto* deck = options.decks[(size_t) deckIndex];
    if (deck != nullptr && track != nullptr)
        deck->loadTrack (&deck->getManualController(), std::move (track), false);
}

void BeatMatcherComponent::itemDroppedOnZone (const juce::String& description, juce::Component*, int, int y)
{
    // The background jobs run on through this drop.
    loadIntoDeck (deckUnder (y), importFirstTrack (description, "tracks dropped on the beat matcher", false));
}

void BeatMatcherComponent::filesDroppedOnZone (const juce::StringArray& files, int, int y)
{
    loadIntoDeck (deckUnder (y), importFirstDroppedFile (files));
}

juce::MouseCursor BeatMatcherComponent::getDragCursor (int, int y)
{
    auto* deck = options.decks[(size_t) deckUnder (y)];
    return deck != nullptr && deck->canLoad() && ! isAutoplayBusy() ? acceptCursor : refuseCursor;
}

void BeatMatcherComponent::paintDropHighlight (juce::Graphics& g, juce::Component*)
{
    auto* druvoLook = dynamic_cast<DruvoLookAndFeel*> (&layoutBox->getLookAndFeel());
    if (druvoLook == nullptr)
        return;
    const int half = (int) std::nearbyint (getHeight() / 2.0);
    const bool lower = getMouseXYRelative().y > half;
    const juce::Rectangle<int> area (0, lower ? half : 0, getWidth(), half);
    g.setColour (juce::Colours::black);
    druvoLook->drawDeckDropHighlight (g, area, area, lower ? 2 : 1);
}
} // namespace druvo
