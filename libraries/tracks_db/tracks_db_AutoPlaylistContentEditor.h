#pragma once

// The browser's view of the autoplay list: a control bar on top (start/stop,
// target deck, previous, next, the fade time, repeat, shuffle, in sync) and
// the list's table below. The bar drives the autoplay controller and offers
// the same functions as eight controls, so that MIDI and HID controllers
// reach them and show their state.

#include <tracks_db/tracks_db_AutoPlaylistController.h>

#include <babylon/babylon_LocalisationListener.h>
#include <control/control_Controlled.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryEditor.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <memory>

namespace tracks { class Track; }

namespace tracks_db
{
class AutoPlaylistContentEditor : public stuff::RepositoryNodeContentEditor,
                                  private stuff::RowsListener,
                                  private AutoPlaylistControllerListener
{
public:
    static constexpr int barHeight = 60;

    /** The bar's controls in their order: start/stop, next, previous, target
        player, fade time, repeat, shuffle, in sync. */
    using ControlNumbers = std::array<int, 8>;

    class ControlBar;

    /** The controller may be none (set later); the table view, owned, shows
        the list's rows below the bar and publishes its selection Uri; none
        makes a plain table of the rows in list order. */
    AutoPlaylistContentEditor (AutoPlaylistController* controller, juce::uint8 family, juce::uint8 familyIndex,
                               const juce::String& familyName, const ControlNumbers& numbers,
                               stuff::RepositoryNodeContentEditor* tableView = nullptr);
    ~AutoPlaylistContentEditor() override;

    /** Only the autoplay list's node (AutoPlaylistNode); false for any other. */
    bool setNode (stuff::Node* node) override;
    /** Lets go of the node and its rows. */
    void detachNode() override;
    void resized() override;

    /** Moves the editor and its bar to another controller (none: the bar's
        transport is disabled). */
    void setController (AutoPlaylistController* controller);
    AutoPlaylistController* getController() const noexcept { return controller; }

    ControlBar& getControlBar() noexcept { return *bar; }
    stuff::RepositoryNodeContentEditor& getTableView() noexcept { return *tableView; }
    stuff::Node* getNode() const noexcept { return node.get(); }

    /** Whether the list shown has rows (false without a node). */
    bool hasTracks() const;
    /** The first of the selected rows in list order; none without a selection. */
    core::Ref<tracks::Track> getFirstSelectedTrack() const;
    /** Starts autoplay from the first selected row (or the top of the list)
        on the bar's target deck, or stops it; nothing while the start/stop
        button is disabled. */
    void startOrStop (bool start);

private:
    void rowsChanged (stuff::Rows*) override { updateStartStop(); }
    void rowsRemoved (stuff::Rows*, const lube::IdSelection&) override { updateStartStop(); }
    void rowsAdded (stuff::Rows*, const lube::IdSelection&) override { updateStartStop(); }
    void autoplayStateChanged (bool running) override;
    void updateStartStop();

    AutoPlaylistController* controller = nullptr;
    std::unique_ptr<stuff::RepositoryNodeContentEditor> tableView;
    std::unique_ptr<ControlBar> bar;
    core::Ref<stuff::Node> node;
    core::Ref<stuff::Rows> rows;
    core::Ref<stuff::NodeRows> listened;
};

/** The bar above the autoplay list. Its buttons come from the collection's
    look-and-feel (RepositoryLookAndFeel) when that first reaches the bar;
    until then it has none, and what needs a button does nothing. */
class AutoPlaylistContentEditor::ControlBar : public juce::Component,
                                              private juce::Button::Listener,
                                              private juce::Slider::Listener,
                                              private pipes::ConnectionPortBaseListener,
                                              private babylon::LocalisationListener,
                                              public control::Controlled
{
public:
    enum ButtonIndex { startStopButton, targetButton, previousButton, nextButton, repeatButton, shuffleButton, syncButton, numButtons };

    ControlBar (AutoPlaylistContentEditor& editor, AutoPlaylistController* controller, juce::uint8 family,
                juce::uint8 familyIndex, const juce::String& familyName, const ControlNumbers& numbers);
    ~ControlBar() override;

    void setController (AutoPlaylistController* controller);

    /** Follows the controller's running state (the bar itself only asks). */
    void setStarted (bool started);
    bool isStarted() const noexcept { return started; }
    /** Hands the control's current value to the control centre, so that
        controller lights follow the bar. */
    void sendControlState (int controlNumber);

    /** None until the buttons are made. */
    juce::Button* getButton (int which) const noexcept { return buttons[(size_t) which].get(); }
    bool hasButtons() const noexcept { return buttons[0] != nullptr; }
    juce::Label& getLabel() noexcept { return label; }
    juce::Slider& getSlider() noexcept { return slider; }
    /** 2 while the target button is on, else 1. */
    int getTargetPlayer() const;
    /** Where the buttons start: (width - 440) / 2, rounded. */
    int getX0() const noexcept { return (int) std::lround ((getWidth() - 440) / 2.0); }

    /** The slider's value as the label shows it while it moves. */
    void sliderValueChanged (juce::Slider* slider) override;
    /** The value, whole seconds, goes to the controller. */
    void sliderDragEnded (juce::Slider* slider) override;
    void languageChanged (babylon::Localisation&) override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;

    // The controls' accessors (bound as member controls).
    bool getStartStopControl() const;
    void setStartStopControl (bool on);
    void triggerNextControl();
    void triggerPreviousControl();
    int getTargetPlayerControl() const;
    void setTargetPlayerControl (int value);
    int getFadeTimeControl() const;
    void setFadeTimeControl (int seconds);
    bool getRepeatControl() const;
    void setRepeatControl (bool on);
    void triggerShuffleControl();
    bool getSyncControl() const;
    void setSyncControl (bool on);

private:
    void buttonClicked (juce::Button* button) override;
    void portChanged (pipes::ConnectionPortBase* port) override;
    void portDeleted (pipes::ConnectionPortBase*) override {}
    void makeButtons();
    bool isAvailable() const;
    void availabilityChanged();
    void applyFadeTime();
    void takeSliderRange();
    void registerControls();
    bool toggleOf (int which) const;
    void setToggleOf (int which, bool on);
    void clickIfEnabled (int which);

    AutoPlaylistContentEditor& editor;
    AutoPlaylistController* controller = nullptr;
    const juce::uint8 family, familyIndex;
    const ControlNumbers numbers;
    bool started = true;
    std::array<std::unique_ptr<juce::Button>, numButtons> buttons;
    juce::Label label { "fadeTime" };
    juce::Slider slider { juce::Slider::LinearBar, juce::Slider::NoTextBox };
};
} // namespace tracks_db
