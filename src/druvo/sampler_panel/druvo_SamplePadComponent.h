#pragma once

// The pad the DJ presses to play a sample: a button that shows the sample's
// name and a thin position bar, with a numbered strip on its left (the focus
// indicator) that marks the sampler's active pad, opens the pad's menu
// (unload, pitch mode, rename) and drags the pad onto another of the same
// sampler to swap their samples. Rows of the browser and files dropped on
// the pad load into it. Message thread.

#include <druvo/sampler/druvo_SamplePlayerListener.h>

#include <core/core_RefCounted.h>
#include <skarn/skarn_DropZone.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tracks { class Track; }

namespace druvo
{
class SamplePlayer;
class SamplePlayerComponent;
class ScrollingTextDisplay;
class LoadingBar;
class StripView;

/** A thin bar that fills as the sample plays; empty while it stands. */
class PositionDisplay : public juce::Component, public PartialSamplePlayerListener
{
public:
    PositionDisplay (SamplePlayer& player, juce::Colour colour);
    ~PositionDisplay() override;

    double getProgress() const;
    void resized() override;

    void sampleChanged (SamplePlayer*) override { update(); }
    void playPositionChanged (SamplePlayer*, double) override { update(); }
    void playbackStateChanged (SamplePlayer*, int, bool) override { update(); }

private:
    void update();
    SamplePlayer& player;
    std::unique_ptr<LoadingBar> bar;
};

class SamplePadComponent : public juce::Button, public skarn::DropZone
{
public:
    /** The pad menu's item ids. */
    enum MenuIds { masterTempo = 1, speed = 2, noSync = 3, unloadSample = 4, saveToDisk = 5, rename = 6 };

    SamplePadComponent (SamplePlayer& player, juce::Colour padColour, int padIndex, SamplePlayerComponent& panel);
    ~SamplePadComponent() override;

    void setPadName (const juce::String& name);
    juce::String getPadName() const;
    /** Marks the sampler's active pad. */
    void setActive (bool active);
    bool isActive() const noexcept;

    void startRename();
    /** Stores the editor's text as the track's title. */
    void commitRename();
    /** Hides the editor and keeps the name. */
    void cancelRename();
    bool isRenaming() const;

    /** The pad menu as it shows now: (id, text, enabled, ticked), separators left out. */
    struct MenuEntry
    {
        int id;
        juce::String text;
        bool enabled;
        bool ticked;
    };
    std::vector<MenuEntry> menuEntries() const;
    /** What choosing a menu entry does (0: nothing). */
    void menuChosen (int id);
    /** "Save to disk": the pad's capture into the samples folder, written
        away from the message thread; an alert says why and names the folder
        when it cannot be written (the capture stays on the pad). */
    void saveSample();
    /** The folder "Save to disk" writes the pad's captures into: the "User
        Samples Directory" the pad's settings hold, else the default one. */
    static juce::File samplesFolderOf (const SamplePlayer& player);

    /** Exchanges the samples of two pads of one sampler: the dragged pad's
        (source) and the one it was dropped on (target). */
    static void swapSamples (SamplePlayer& source, SamplePlayer& target);
    /** A pad of the same sampler that may be dragged onto this one now. */
    bool acceptsPadFrom (const SamplePlayer& other) const;

    juce::Component& getFocusIndicator() noexcept;
    juce::TextEditor& getNameEditor() noexcept;
    PositionDisplay& getPositionDisplay() noexcept { return *position; }
    StripView& getStripView() noexcept { return *strip; }
    SamplePlayer& getSamplePlayer() const noexcept { return player; }

    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void paintOverChildren (juce::Graphics& g) override;

    // skarn::DropZone
    bool isInterestedInDrag (const juce::String& description, juce::Component* source) override;
    void itemDroppedOnZone (const juce::String& description, juce::Component* source, int x, int y) override;
    bool isInterestedInFiles (const juce::StringArray&) override { return true; }
    void filesDroppedOnZone (const juce::StringArray& files, int x, int y) override;
    void paintDropHighlight (juce::Graphics& g, juce::Component* source) override;

    class FocusIndicator;
    class NameEditor;

private:
    void load (core::Ref<tracks::Track> track);

    SamplePlayer& player;
    juce::Colour padColour;
    const int padIndex;
    SamplePlayerComponent& panel;
    std::unique_ptr<StripView> strip;
    std::unique_ptr<ScrollingTextDisplay> nameDisplay;
    std::unique_ptr<PositionDisplay> position;
    std::unique_ptr<FocusIndicator> focus;
    std::unique_ptr<NameEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (SamplePadComponent)
};
} // namespace druvo
