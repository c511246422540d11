#pragma once

// The layouts written in code: each operation builds a new tree of layout
// boxes (druvo_LayoutBoxes.h) whose leaves are named empty slots, image and
// colour layers and labels, and returns its root, which the caller owns. A
// view adds the root to itself and puts its components into the slots by
// name (setSlotComponent). The beat matcher view takes buildBeatMatcher, the
// external control settings page buildExternalControlSettings; the session
// layouts call one another and are shown by no view. The spare operations
// answer none. The builder is made by the layout factory in use.
//
// Message thread only.

#include <druvo/widgets/druvo_LayoutBoxes.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace druvo
{
class LayoutBuilder
{
public:
    virtual ~LayoutBuilder() = default;

    /** The process's builder, made on first use by the layout factory;
        null after shut-down released it. Message thread. */
    static LayoutBuilder* getInstance();
    static void deleteInstance();

    virtual ComponentBox* spareLayoutOne();
    /** Effect sections, the decks around the centre zone (149 pixels wide
        when narrow, else 226), the samplers. */
    virtual ComponentBox* buildSession (bool narrowCentre, bool boundedDecks, bool mixerBar);
    virtual ComponentBox* buildTopBar (bool leftExtras, bool rightExtras);
    /** "waveFormA" above "waveFormB", "zoomSelector" at the right edge. */
    virtual ComponentBox* buildBeatMatcher (juce::Colour colour);
    virtual ComponentBox* buildVinylDisplay (bool left);
    virtual ComponentBox* buildCenterZone (bool ignored, bool mixerBar);
    virtual ComponentBox* buildCenterZone2();
    virtual ComponentBox* spareLayoutTwo();
    virtual ComponentBox* spareLayoutThree();
    virtual ComponentBox* spareLayoutFour (int, int);
    virtual ComponentBox* spareLayoutFive (int, int);
    virtual ComponentBox* spareLayoutSix (int);
    virtual ComponentBox* buildPlayer (bool deckA, bool transport);
    virtual ComponentBox* buildPlayerWithController (bool deckA, bool transport, bool deckOnly, int locatorCount);
    virtual ComponentBox* buildTransportButtons (bool transport);
    virtual ComponentBox* buildDeckController (bool left, int locatorCount);
    virtual ComponentBox* buildFxSlot (bool withDepth);
    virtual ComponentBox* buildAutoPlayBar();
    virtual ComponentBox* buildTrackInfo();
    virtual ComponentBox* buildDeviceFrame (juce::Colour colour, const juce::String& label);
    virtual ComponentBox* buildDeviceColumn (juce::Colour colour, const juce::String& label);
    virtual ComponentBox* buildDeviceFooter (juce::Colour colour);
    virtual ComponentBox* buildDeviceHeader (juce::Colour colour);
    virtual ComponentBox* buildDeviceBody (juce::Colour colour);
    virtual ComponentBox* buildPlayerA (bool transport);
    virtual ComponentBox* buildPlayerB (bool transport);
    virtual ComponentBox* buildPitchSection (bool left);
    virtual ComponentBox* buildWaveSection (bool left);
    virtual ComponentBox* buildHeaderSection (bool left, bool withScratchMode);
    virtual ComponentBox* buildWaveformControls();
    virtual ComponentBox* buildBeatGridControls();
    virtual ComponentBox* buildWaveformInfo (bool left);
    virtual ComponentBox* spareLayoutSeven (int, int, int, int);
    virtual ComponentBox* spareLayoutEight();
    virtual ComponentBox* buildLoopSection (bool left);
    virtual ComponentBox* buildSyncSection (bool left);
    /** Locators for 3, 6, 8 or 9 cues; none for another count. */
    virtual ComponentBox* buildLocatorSection (int count);
    virtual ComponentBox* buildMiniFx (bool left);
    virtual ComponentBox* buildFxControls (bool withDepth);
    virtual ComponentBox* buildExternalControlSettings (bool withTimecodeFile);
    virtual ComponentBox* buildDeckPreferences (bool left, bool withTimecodeFile);

private:
    JUCE_LEAK_DETECTOR (LayoutBuilder)
};

/** The "Vinyl/CD" page's layout from the builder in use; the builder goes at
    shut-down, and a page made after that still gets its layout from a builder
    of its own. Message thread. */
std::unique_ptr<ComponentBox> buildExternalControlSettingsLayout();

class LayoutFactory
{
public:
    virtual ~LayoutFactory() = default;
    virtual std::unique_ptr<LayoutBuilder> createLayoutBuilder() = 0;

    /** The behaviour's factory (UiBehaviour::layoutFactory), else the full one. */
    static LayoutFactory& current();
};

class FullLayoutFactory final : public LayoutFactory
{
public:
    std::unique_ptr<LayoutBuilder> createLayoutBuilder() override { return std::make_unique<LayoutBuilder>(); }
};
} // namespace druvo
