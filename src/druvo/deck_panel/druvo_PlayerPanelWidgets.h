#pragma once

// The widgets of one deck panel, made through the player skin and registered
// with the layout manager under the deck's skin ids ("playPauseSlotA" ...,
// "locator1-A", "delocator1-A" ...), so that a layout places them by id.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace druvo
{
class Player;
class PlayerSkin;
class PeakView;
class PlayerDropZone;
class PlayerWaveformDeck;
class WaveformView;

struct PlayerPanelWidgets
{
    PlayerPanelWidgets();
    ~PlayerPanelWidgets();

    /** The deck's waveform view, fed by the deck (the zone "waveformZoneA"),
        and the deck's drop zone over it ("playerDropZoneA"). */
    void createWaveform (Player& deck, juce::Colour colour);

    /** Makes every widget the skin gives for deck A or B (a widget the skin
        does not make stays null), but the beat-grid buttons: those are the
        beat-grid controller's, made with createGridButton. */
    void create (PlayerSkin& skin, bool isA);

    /** Beat-grid button i (command order) in the skin's look for deck A or B;
        null when the skin does not make it. */
    static std::unique_ptr<juce::Button> createGridButton (PlayerSkin& skin, int index, bool isA);

    /** Registers the widgets under their ids, in layout order; null widgets
        are skipped. Nothing without a layout manager. */
    void registerWithLayout (bool isA);
    /** Withdraws every registration made and empties the layout slots that
        show the widgets (before the widgets go). */
    void unregisterFromLayout();

    /** The ids in registration order, whether or not a widget was made
        (47 entries, 62 ids). */
    static juce::StringArray getSkinIds (bool isA);

    /** The widget registered under an id of this deck, or null. */
    juce::Component* findById (const juce::String& id) const;

    std::unique_ptr<juce::Button> playPause, cue, cuePlay, flexible, relative, absolute, scratchMode, zoomIn, zoomOut,
        zoomReset, scrollMode, bendUp, bendDown, pitchReset, pitchMode, reverse, sync, match, loopOnOff, loopIn,
        autoLoopDecrement, autoLoopIncrement, loopOut, seekForward, seekBackward;
    std::unique_ptr<juce::Component> focusLetter, infoDisplay, timeDisplay, pitchDisplay, bpmDisplay, autoLoopDisplay;
    std::unique_ptr<juce::Slider> pitchSlider, seekLength;
    std::array<std::unique_ptr<juce::Button>, 8> locators, delocators;
    /** The eleven beat-grid buttons in command order (Define Downbeat to the
        editor toggle), registered as "defineDownBeatA" ... "hideShowGridEditA".
        Not owned: the panel's beat-grid controller made and keeps them. */
    std::array<juce::Button*, 11> gridButtons {};
    std::unique_ptr<PlayerWaveformDeck> waveformDeck;
    std::unique_ptr<WaveformView> waveform;
    std::unique_ptr<PlayerDropZone> dropZone;
    /** The whole track's overview, registered as "peakviewA" / "peakviewB". */
    std::unique_ptr<PeakView> peakView;

private:
    std::vector<std::pair<juce::String, juce::Component*>> entries() const;
    std::vector<juce::Component*> registered;
    bool deckA = true;
};
} // namespace druvo
