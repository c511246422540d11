#pragma once

// The drop target of one deck: browser rows (a key of the drag-and-drop data
// pool holding a Uri) and desktop files dropped over the deck's area are
// brought into the open collection by the node-command provider, and the
// first resulting collection track is loaded on the deck. The zone lets the
// mouse through except while something is dragged, refuses everything while
// autoplay is busy (and says "AUTO" over the waveform), and outlines the
// waveform while it is attached to a blinker.

#include <core/core_RefCounted.h>
#include <druvo/deck/druvo_Player.h>
#include <maquillage/maquillage_ComponentAdditionalBehaviour.h>
#include <skarn/skarn_Blinker.h>
#include <skarn/skarn_DropZone.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tracks { class Track; }

namespace druvo
{
class Player;

class PlayerDropZone : public skarn::DropZone,
                       public maquillage::ComponentAdditionalBehaviour,
                       public juce::Component,
                       public skarn::BlinkingElement,
                       private juce::Timer
{
public:
    /** The deck whose drops the zone handles and its waveform view, whose
        area the zone paints over; neither is owned. */
    PlayerDropZone (Player& deck, juce::Component* waveformView);
    ~PlayerDropZone() override;

    /** The accept or refuse cursor of a drop on a deck, drawn in the pair
        of the running operating system. */
    static juce::MouseCursor makeDropCursor (bool accept);

    const juce::MouseCursor& getAcceptCursor() const noexcept { return acceptCursor; }
    const juce::MouseCursor& getRefuseCursor() const noexcept { return refuseCursor; }
    /** The waveform view's area in the zone's coordinates (empty without one). */
    juce::Rectangle<int> getWaveformArea() const;

    // skarn::DropZone
    bool isInterestedInDrag (const juce::String& description, juce::Component* source) override;
    void itemDroppedOnZone (const juce::String& description, juce::Component* source, int x, int y) override;
    bool isInterestedInFiles (const juce::StringArray& files) override;
    void filesDroppedOnZone (const juce::StringArray& files, int x, int y) override;
    juce::MouseCursor getDragCursor (int x, int y) override;
    void paintDropHighlight (juce::Graphics& g, juce::Component* source) override;
    // The desktop's file drags keep the window's external-drag flag up while over the zone.
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // maquillage::ComponentAdditionalBehaviour
    juce::String getTagName() const override { return "PlayerDropZone"; }
    void applyStyle (const maquillage::LayoutComponentDescribedStyle&, maquillage::SkinSource*, bool) override;

    // juce::Component
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    // skarn::BlinkingElement
    void blinkStateChanged (bool) override { repaint(); }

    /** Whether the zone shows "AUTO" now: it follows autoplay within a few
        tenths of a second, also on a deck that nothing else redraws. */
    bool isShowingAutoplay() const noexcept { return showingAutoplay; }
    /** Takes autoplay's state at once (the zone's timer does it by itself). */
    void followAutoplay();

private:
    /** Sets the track (one that a drop brought into the collection) into the
        deck; none sets nothing. */
    void loadIntoDeck (core::Ref<tracks::Track> track);
    juce::Colour deckColour() const;

    Player& deck;
    juce::Component::SafePointer<juce::Component> waveform;
    juce::MouseCursor acceptCursor, refuseCursor;
    bool showingAutoplay = false;

    void timerCallback() override { followAutoplay(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayerDropZone)
};
} // namespace druvo
