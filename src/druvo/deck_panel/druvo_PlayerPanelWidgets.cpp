#include <druvo/deck_panel/druvo_PlayerPanelWidgets.h>

#include <druvo/deck_panel/druvo_PeakView.h>
#include <druvo/deck_panel/druvo_PlayerDropZone.h>
#include <druvo/waveform/druvo_PlayerWaveformDeck.h>
#include <druvo/session_parts/druvo_Skin.h>
#include <druvo/waveform/druvo_WaveformView.h>

#include <maquillage/maquillage_LayoutManager.h>

namespace druvo
{
namespace
{
// The stems of the deck's ids in registration order; "#" marks the locator pairs.
const char* const idStems[] = {
    "playPauseSlot", "cuePauseSlot", "flexibleCtrl", "relativeCtrl", "absoluteCtrl", "focusLetter", "scratchMode",
    "zoomIn", "zoomOut", "zoomReset", "scrollMode", "infoSlot", "time", "bendUp", "bendDown", "pitchReset",
    "pitchDisplay", "pitchSlider", "pitchMode", "bpmDisplay", "reverse", "sync", "match", "#",
    "loopOnOff", "loopIn", "autoLoopDecrementButton", "autoLoopIncrementButton", "loopOut", "seekForward",
    "seekBackward", "seekLength", "peakview", "waveformZone", "playerDropZone", "hideShowGridEdit",
    "defineDownBeat", "shrinkBeatIntervals", "expandBeatIntervals", "addSubGrid", "removeSubGrid", "moveGridLeft",
    "moveGridRight", "doubleBpm", "halveBpm", "clearAnalyzeBeatGrid", "infoAutoLoop"
};
} // namespace

PlayerPanelWidgets::PlayerPanelWidgets() = default;

PlayerPanelWidgets::~PlayerPanelWidgets()
{
    dropZone = nullptr;
    peakView = nullptr;
    // The view goes first: its deck adapter detaches it.
    if (waveformDeck != nullptr)
        waveformDeck->setView (nullptr);
    waveform = nullptr;
    waveformDeck = nullptr;
}

void PlayerPanelWidgets::createWaveform (Player& deck, juce::Colour colour)
{
    waveformDeck = std::make_unique<PlayerWaveformDeck> (deck);
    waveform = std::make_unique<WaveformView> (waveformDeck.get(), colour);
    waveformDeck->setView (waveform.get());
    dropZone = std::make_unique<PlayerDropZone> (deck, waveform.get());
    peakView = std::make_unique<PeakView> (deck, colour);
}

void PlayerPanelWidgets::create (PlayerSkin& skin, bool isA)
{
    deckA = isA;
    playPause = skin.createPlayPauseButton (isA);
    cue = skin.createCuePauseButton (isA);
    cuePlay = skin.createCuePlayButton (isA);
    flexible = skin.createFlexibleButton (isA);
    relative = skin.createRelativeButton (isA);
    absolute = skin.createAbsoluteButton (isA);
    scratchMode = skin.createVinylModeButton (isA);
    zoomIn = skin.createZoomInButton (isA);
    zoomOut = skin.createZoomOutButton (isA);
    zoomReset = skin.createZoomResetButton (isA);
    scrollMode = skin.createScrollModeButton (isA);
    infoDisplay = skin.createInfoDisplay (isA);
    timeDisplay = skin.createTimeDisplay (isA);
    bendUp = skin.createPitchBendUpButton (isA);
    bendDown = skin.createPitchBendDownButton (isA);
    pitchReset = skin.createPitchResetButton (isA);
    pitchDisplay = skin.createPitchDisplay (isA);
    pitchSlider = skin.createPitchSlider (isA);
    if (pitchSlider != nullptr)
    {
        // The interval is kept in single precision, as the slider's own type stores it.
        pitchSlider->setRange (0.0, 1.0, (double) 0.00001f);
        pitchSlider->setValue (0.5, juce::dontSendNotification);
    }
    pitchMode = skin.createPitchModeButton (isA);
    bpmDisplay = skin.createBpmEditor (isA);
    reverse = skin.createReverseButton (isA);
    sync = skin.createSyncButton (isA);
    match = skin.createMatchButton (isA);
    loopOnOff = skin.createLoopButton (isA);
    if (loopOnOff != nullptr)
        loopOnOff->setClickingTogglesState (true);
    loopIn = skin.createLoopInButton (isA);
    autoLoopDecrement = skin.createAutoLoopDecrementButton (isA);
    autoLoopIncrement = skin.createAutoLoopIncrementButton (isA);
    autoLoopDisplay = skin.createAutoLoopDisplay (isA);
    loopOut = skin.createLoopOutButton (isA);
    seekForward = skin.createSmartSeekForwardButton (isA);
    seekBackward = skin.createSmartSeekBackwardButton (isA);
    seekLength = skin.createSeekLengthSlider (isA);
    focusLetter = skin.createFocusIndicator (isA);
    for (int n = 0; n < 8; ++n)
    {
        locators[(size_t) n] = skin.createLocatorButton (n, isA);
        delocators[(size_t) n] = skin.createDelocatorButton (n, isA);
    }
}

std::unique_ptr<juce::Button> PlayerPanelWidgets::createGridButton (PlayerSkin& skin, int index, bool isA)
{
    switch (index)
    {
        case 0: return skin.createDefineDownBeatButton (isA);
        case 1: return skin.createShrinkBeatIntervalsButton (isA);
        case 2: return skin.createExpandBeatIntervalsButton (isA);
        case 3: return skin.createCreateGridButton (isA);
        case 4: return skin.createRemoveGridButton (isA);
        case 5: return skin.createMoveGridLeftButton (isA);
        case 6: return skin.createMoveGridRightButton (isA);
        case 7: return skin.createDoubleBpmButton (isA);
        case 8: return skin.createHalveBpmButton (isA);
        case 9: return skin.createClearAnalyzeBeatGridButton (isA);
        case 10: return skin.createHideShowGridEditButton (isA);
        default: return nullptr;
    }
}

juce::StringArray PlayerPanelWidgets::getSkinIds (bool isA)
{
    juce::StringArray ids;
    const juce::String letter (isA ? "A" : "B");
    for (const char* stem : idStems)
    {
        if (juce::String (stem) == "#")
        {
            for (int n = 1; n <= 8; ++n)
            {
                ids.add ("locator" + juce::String (n) + "-" + letter);
                ids.add ("delocator" + juce::String (n) + "-" + letter);
            }
            continue;
        }
        ids.add (juce::String (stem) + letter);
    }
    return ids;
}

std::vector<std::pair<juce::String, juce::Component*>> PlayerPanelWidgets::entries() const
{
    // The view the panel does not make yet (peak view) keeps its place as null.
    juce::Component* const widgets[] = {
        playPause.get(), cue.get(), flexible.get(), relative.get(), absolute.get(), focusLetter.get(), scratchMode.get(),
        zoomIn.get(), zoomOut.get(), zoomReset.get(), scrollMode.get(), infoDisplay.get(), timeDisplay.get(),
        bendUp.get(), bendDown.get(), pitchReset.get(), pitchDisplay.get(), pitchSlider.get(), pitchMode.get(),
        bpmDisplay.get(), reverse.get(), sync.get(), match.get(), nullptr,
        loopOnOff.get(), loopIn.get(), autoLoopDecrement.get(), autoLoopIncrement.get(), loopOut.get(), seekForward.get(),
        seekBackward.get(), seekLength.get(), peakView.get(), waveform.get(), dropZone.get(), gridButtons[10],
        gridButtons[0], gridButtons[1], gridButtons[2], gridButtons[3], gridButtons[4], gridButtons[5], gridButtons[6],
        gridButtons[7], gridButtons[8], gridButtons[9], autoLoopDisplay.get()
    };
    static_assert (std::size (widgets) == std::size (idStems));

    const auto ids = getSkinIds (deckA);
    std::vector<std::pair<juce::String, juce::Component*>> out;
    int at = 0;
    for (size_t k = 0; k < std::size (widgets); ++k)
    {
        if (juce::String (idStems[k]) == "#")
        {
            for (size_t n = 0; n < 8; ++n)
            {
                out.emplace_back (ids[at++], locators[n].get());
                out.emplace_back (ids[at++], delocators[n].get());
            }
            continue;
        }
        out.emplace_back (ids[at++], widgets[k]);
    }
    return out;
}

void PlayerPanelWidgets::registerWithLayout (bool isA)
{
    deckA = isA;
    auto* layout = maquillage::LayoutManager::getInstance();
    if (layout == nullptr)
        return;
    for (const auto& [id, widget] : entries())
        if (widget != nullptr)
        {
            layout->registerComponentPlugin (widget, id);
            registered.push_back (widget);
        }
}

void PlayerPanelWidgets::unregisterFromLayout()
{
    if (auto* layout = maquillage::LayoutManager::getInstance())
        for (auto* widget : registered)
            layout->getFactory().unregisterNativeComponent (widget);
    registered.clear();
}

juce::Component* PlayerPanelWidgets::findById (const juce::String& id) const
{
    for (const auto& [key, widget] : entries())
        if (key == id)
            return widget;
    return nullptr;
}
} // namespace druvo
