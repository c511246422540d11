#include <tracks_db/tracks_db_AutoPlaylistContentEditor.h>

#include <tracks_db/tracks_db_CollectionNodes.h>
#include <tracks_db/tracks_db_RepositoryLookAndFeel.h>

#include <control/control_ControlCenter.h>
#include <control/control_ControlState.h>
#include <services/services_Services.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsTable.h>
#include <tracks/tracks_TrackListTrack.h>
#include <tracks/tracks_TrackTable.h>

#include <cmath>

namespace tracks_db
{
namespace
{
/** The table below the bar when the creator gives none: the list's rows in
    list order, the selection published as a Uri. */
class AutoPlaylistPlainTable final : public stuff::RepositoryNodeContentEditor
{
public:
    AutoPlaylistPlainTable()
    {
        rowsTable = new stuff::RowsTable();
        rowsTable->rowsInput.connect (&rowsSource, false);
        table.owner = this;
        addAndMakeVisible (table);
    }

    ~AutoPlaylistPlainTable() override
    {
        table.owner = nullptr;
        table.setTable (nullptr);
        rowsTable->rowsInput.disconnect();
    }

    bool setNode (stuff::Node* node) override
    {
        auto rows = node != nullptr ? node->getRows() : nullptr;
        rowsSource.setReference (rows);
        table.setTable (rowsTable.get());
        rowsInput.setReference (rows);
        publish();
        return true;
    }

    void detachNode() override
    {
        table.setTable (nullptr);
        rowsSource.setReference (nullptr);
        rowsInput.setReference (nullptr);
        selectionUriInput.setValue (stuff::Uri());
    }

    void resized() override { table.setBounds (getLocalBounds()); }

    tracks::TableEditor& getTable() noexcept { return table; }

private:
    struct Table final : public tracks::TableEditor
    {
        void selectionChanged (lube::IndexSelector* selector, const lube::IndexSelection& chosen) override
        {
            tracks::TableEditor::selectionChanged (selector, chosen);
            if (owner != nullptr)
                owner->publish();
        }
        AutoPlaylistPlainTable* owner = nullptr;
    };

    void publish()
    {
        const bool any = table.getSourceSelection().getNumSelected().get() > 0;
        const auto uri = any ? table.getSelectionUri() : stuff::Uri();
        if (uri.toString() != selectionUriInput.getValue().toString())
            selectionUriInput.setValue (uri);
    }

    Table table;
    pipes::RefConnectionPort<stuff::Rows> rowsSource;
    core::Ref<stuff::RowsTable> rowsTable;
};

bool isEmptyRows (const stuff::Rows* rows)
{
    return rows == nullptr || rows->getSize().get() == 0;
}
} // namespace

//==============================================================================
AutoPlaylistContentEditor::AutoPlaylistContentEditor (AutoPlaylistController* controllerToUse, juce::uint8 family,
                                                      juce::uint8 familyIndex, const juce::String& familyName,
                                                      const ControlNumbers& numbers, stuff::RepositoryNodeContentEditor* table)
    : controller (controllerToUse), tableView (table != nullptr ? table : new AutoPlaylistPlainTable())
{
    // What the table shows and selects is what the editor shows and selects.
    rowsInput.connect (&tableView->rowsInput, false);
    nodeUriInput.connect (&tableView->nodeUriInput, false);
    selectionUriInput.connect (&tableView->selectionUriInput, false);
    bar = std::make_unique<ControlBar> (*this, controller, family, familyIndex, familyName, numbers);
    addAndMakeVisible (*tableView);
    addAndMakeVisible (*bar);
    if (controller != nullptr)
        controller->getListeners().addListener (this);
}

AutoPlaylistContentEditor::~AutoPlaylistContentEditor()
{
    if (controller != nullptr)
        controller->getListeners().removeListener (this);
    detachNode();
    rowsInput.disconnect();
    nodeUriInput.disconnect();
    selectionUriInput.disconnect();
    bar.reset();
    tableView.reset();
}

void AutoPlaylistContentEditor::setController (AutoPlaylistController* newController)
{
    if (newController == controller)
        return;
    if (controller != nullptr)
        controller->getListeners().removeListener (this);
    controller = newController;
    if (controller != nullptr)
        controller->getListeners().addListener (this);
    bar->setController (controller);
    updateStartStop();
}

bool AutoPlaylistContentEditor::setNode (stuff::Node* newNode)
{
    if (dynamic_cast<AutoPlaylistNode*> (newNode) == nullptr)
        return false;
    auto newRows = newNode->getRows();
    if (newRows != nullptr && newRows == rows && newNode == node.get())
        return true;
    detachNode();
    node = newNode;
    rows = newRows;
    // The list's own rows tell of entries added and removed.
    listened = dynamic_cast<stuff::NodeRows*> (rows.get());
    if (listened != nullptr)
        listened->addListener (this);
    tableView->setNode (newNode);
    updateStartStop();
    resized();
    return true;
}

void AutoPlaylistContentEditor::detachNode()
{
    if (listened != nullptr)
        listened->removeListener (this);
    listened = nullptr;
    if (node != nullptr)
        tableView->detachNode();
    rows = nullptr;
    node = nullptr;
    updateStartStop();
}

void AutoPlaylistContentEditor::resized()
{
    bar->setBounds (0, 0, getWidth(), barHeight);
    tableView->setBounds (0, barHeight, getWidth(), juce::jmax (0, getHeight() - barHeight));
}

bool AutoPlaylistContentEditor::hasTracks() const
{
    return ! isEmptyRows (rows.get());
}

core::Ref<tracks::Track> AutoPlaylistContentEditor::getFirstSelectedTrack() const
{
    const auto uri = tableView->selectionUriInput.getValue();
    if (uri.isNull())
        return nullptr;
    auto selected = stuff::RepositoryRegistry::getQueriedRows (uri, true);
    if (isEmptyRows (selected.get()))
        return nullptr;
    // The table may be sorted by any column: the list's order decides.
    core::Ref<tracks::Track> first;
    int32_t firstPosition = 0;
    for (int64_t i = 0; i < selected->getSize().get(); ++i)
    {
        auto row = selected->getRow (lube::Index (i));
        auto* track = dynamic_cast<tracks::Track*> (row.get());
        if (track == nullptr)
            continue;
        auto* entry = dynamic_cast<tracks::TrackListTrack*> (track);
        const auto position = entry != nullptr ? entry->getPositionValue() : (int32_t) i + 1;
        if (first == nullptr || position < firstPosition)
        {
            first = track;
            firstPosition = position;
        }
    }
    return first;
}

void AutoPlaylistContentEditor::startOrStop (bool start)
{
    auto* button = bar->getButton (ControlBar::startStopButton);
    if (button == nullptr || ! button->isEnabled() || controller == nullptr)
        return;
    if (start)
    {
        auto track = getFirstSelectedTrack();
        controller->play (track.get(), bar->getTargetPlayer());
    }
    else
        controller->stop();
}

void AutoPlaylistContentEditor::autoplayStateChanged (bool running)
{
    bar->setStarted (running);
    updateStartStop();
}

void AutoPlaylistContentEditor::updateStartStop()
{
    // Without a controller there is nothing to start.
    if (auto* button = bar->getButton (ControlBar::startStopButton))
        button->setEnabled (hasTracks() && controller != nullptr);
}

//==============================================================================
AutoPlaylistContentEditor::ControlBar::ControlBar (AutoPlaylistContentEditor& editorToUse, AutoPlaylistController* controllerToUse,
                                                   juce::uint8 familyToUse, juce::uint8 indexToUse, const juce::String& familyName,
                                                   const ControlNumbers& numbersToUse)
    : editor (editorToUse), family (familyToUse), familyIndex (indexToUse), numbers (numbersToUse)
{
    label.setText (TRANS ("Fade Time"), juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (12.0f, juce::Font::plain));
    // Light on the bar's dark background.
    label.setColour (juce::Label::textColourId, juce::Colour (0xffb4b4b4));
    addAndMakeVisible (label);

    slider.setColour (juce::Slider::thumbColourId, juce::Colour (51, 51, 51));
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff808080));
    slider.setTextBoxIsEditable (false);
    slider.setName ("fadeTimeSlider");
    slider.addListener (this);
    addAndMakeVisible (slider);

    setController (controllerToUse);
    setIdentity (family, familyIndex, familyName);
    registerControls();
}

AutoPlaylistContentEditor::ControlBar::~ControlBar()
{
    if (controller != nullptr)
        controller->ready.removeListener (this);
    slider.removeListener (this);
    for (auto& b : buttons)
        if (b != nullptr)
            b->removeListener (this);
}

void AutoPlaylistContentEditor::ControlBar::setController (AutoPlaylistController* newController)
{
    if (controller != nullptr)
        controller->ready.removeListener (this);
    controller = newController;
    if (controller != nullptr)
        controller->ready.addListener (this);
    takeSliderRange();
    setStarted (false);
    availabilityChanged();
}

void AutoPlaylistContentEditor::ControlBar::takeSliderRange()
{
    // Without a controller the bar shows the controller's own defaults.
    const double minimum = controller != nullptr ? controller->getMinFadeTime() : 0.0;
    const double maximum = controller != nullptr ? controller->getMaxFadeTime() : 20.0;
    const double step = controller != nullptr ? controller->getFadeTimeStep() : 1.0;
    const double value = controller != nullptr ? controller->getFadeTime() : 7.0;
    slider.setRange (minimum, maximum, step);
    slider.setValue (value, juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, controller != nullptr ? controller->getDefaultFadeTime() : 7.0);
}

void AutoPlaylistContentEditor::ControlBar::registerControls()
{
    using Bar = ControlBar;
    const auto input = control::ControlInfo::Input;
    const auto both = control::ControlInfo::InputOutput;
    addControl (numbers[0], new control::LogicMethodValueControl<Bar> (*this, &Bar::getStartStopControl, &Bar::setStartStopControl),
                "AutoplayStartStop", "Autoplay Start/Stop", both, false);
    addControl (numbers[1], new control::TriggerMethodInputControl<Bar> (*this, &Bar::triggerNextControl), "AutoplayNext",
                "Autoplay Next", input, false);
    addControl (numbers[2], new control::TriggerMethodInputControl<Bar> (*this, &Bar::triggerPreviousControl), "AutoplayPrevious",
                "Autoplay Previous", input, false);
    addControl (numbers[3], new control::IntegerMethodValueControl<Bar> (*this, &Bar::getTargetPlayerControl, &Bar::setTargetPlayerControl),
                "AutoplayTargetPlayer", "Autoplay Target Player", both, false);
    addControl (numbers[4], new control::IntegerMethodValueControl<Bar> (*this, &Bar::getFadeTimeControl, &Bar::setFadeTimeControl),
                "AutoplayFadeTime", "Autoplay Fade Time", both, false);
    addControl (numbers[5], new control::LogicMethodValueControl<Bar> (*this, &Bar::getRepeatControl, &Bar::setRepeatControl),
                "AutoplayRepeat", "Autoplay Repeat", both, false);
    addControl (numbers[6], new control::TriggerMethodInputControl<Bar> (*this, &Bar::triggerShuffleControl), "AutoplayShuffle",
                "Autoplay Shuffle", input, false);
    addControl (numbers[7], new control::LogicMethodValueControl<Bar> (*this, &Bar::getSyncControl, &Bar::setSyncControl),
                "AutoplaySync", "Autoplay In Sync", both, false);
}

void AutoPlaylistContentEditor::ControlBar::lookAndFeelChanged()
{
    makeButtons();
}

void AutoPlaylistContentEditor::ControlBar::parentHierarchyChanged()
{
    makeButtons();
}

void AutoPlaylistContentEditor::ControlBar::makeButtons()
{
    if (hasButtons())
        return;
    auto* lf = dynamic_cast<RepositoryLookAndFeel*> (&getLookAndFeel());
    if (lf == nullptr)
        return;
    std::array<std::unique_ptr<juce::DrawableButton>, numButtons> made { lf->createAutoplayPlayButton(), lf->createAutoplayTargetButton(),
                                                                         lf->createAutoplayPreviousButton(), lf->createAutoplayNextButton(),
                                                                         lf->createAutoplayRepeatButton(), lf->createAutoplayShuffleButton(),
                                                                         lf->createAutoplaySyncButton() };
    for (const auto& b : made)
        if (b == nullptr)
            return;
    static const char* const tips[numButtons] = {
        "Start Autoplay", "Target Player", "Previous Track", "Next Track", "Repeat", "Shuffle",
        "Enable/Disable for BPM-synchronized transitions.\nWarning: It's highly recommended to choose songs with close BPMs for best mixing results."
    };
    for (int i = 0; i < numButtons; ++i)
    {
        buttons[(size_t) i] = std::move (made[(size_t) i]);
        auto& b = *buttons[(size_t) i];
        addAndMakeVisible (b);
        b.setTooltip (TRANS (tips[i]));
        b.setClickingTogglesState (i == targetButton || i == repeatButton || i == syncButton);
        b.addListener (this);
    }
    buttons[startStopButton]->setEnabled (false);
    setStarted (false);
    availabilityChanged();
    editor.updateStartStop();
    resized();
}

bool AutoPlaylistContentEditor::ControlBar::isAvailable() const
{
    return controller != nullptr && controller->ready.getValue();
}

void AutoPlaylistContentEditor::ControlBar::setStarted (bool flag)
{
    const bool changed = flag != started;
    started = flag;
    if (! hasButtons())
        return;
    const bool available = isAvailable();
    buttons[targetButton]->setEnabled (! started && available);
    buttons[startStopButton]->setToggleState (started, juce::dontSendNotification);
    buttons[startStopButton]->setTooltip (started ? TRANS ("Stop Autoplay") : TRANS ("Start Autoplay"));
    buttons[previousButton]->setEnabled (started && available);
    buttons[nextButton]->setEnabled (started && available);
    if (changed)
        sendControlState (numbers[0]);
}

void AutoPlaylistContentEditor::ControlBar::availabilityChanged()
{
    const bool available = isAvailable();
    slider.setEnabled (available);
    if (! hasButtons())
        return;
    buttons[targetButton]->setEnabled (available && ! started);
    buttons[previousButton]->setEnabled (available && started);
    buttons[nextButton]->setEnabled (available && started);
}

void AutoPlaylistContentEditor::ControlBar::portChanged (pipes::ConnectionPortBase*)
{
    availabilityChanged();
}

int AutoPlaylistContentEditor::ControlBar::getTargetPlayer() const
{
    return toggleOf (targetButton) ? 2 : 1;
}

void AutoPlaylistContentEditor::ControlBar::sendControlState (int controlNumber)
{
    auto* centre = program::getControlCenter();
    if (centre == nullptr)
        return;
    const control::ControlAddress address (family, familyIndex, 0, (juce::uint8) controlNumber);
    control::ControlValue value;
    if (getControlValue (address, value))
        centre->broadcastState (control::ControlState (address, value));
}

void AutoPlaylistContentEditor::ControlBar::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == buttons[startStopButton].get())
        editor.startOrStop (! button->getToggleState());
    else if (controller == nullptr)
        return;
    else if (button == buttons[previousButton].get())
        controller->previous();
    else if (button == buttons[nextButton].get())
        controller->next();
    else if (button == buttons[repeatButton].get())
    {
        controller->setRepeat (button->getToggleState());
        sendControlState (numbers[5]);
    }
    else if (button == buttons[syncButton].get())
    {
        controller->setInSync (button->getToggleState());
        sendControlState (numbers[7]);
    }
    else if (button == buttons[shuffleButton].get())
        controller->shuffle();
    else if (button == buttons[targetButton].get())
        sendControlState (numbers[3]);
}

void AutoPlaylistContentEditor::ControlBar::sliderValueChanged (juce::Slider*)
{
    const auto value = slider.getValue();
    const auto number = value == std::floor (value) ? juce::String ((juce::int64) value) : juce::String (value);
    label.setText (TRANS ("Fade Time") + TRANS (":") + " " + number + " " + TRANS ("s."), juce::sendNotification);
}

void AutoPlaylistContentEditor::ControlBar::sliderDragEnded (juce::Slider*)
{
    applyFadeTime();
}

void AutoPlaylistContentEditor::ControlBar::applyFadeTime()
{
    if (controller == nullptr)
        return;
    controller->setFadeTime ((double) (int) slider.getValue());
    sendControlState (numbers[4]);
}

void AutoPlaylistContentEditor::ControlBar::languageChanged (babylon::Localisation&)
{
    sliderValueChanged (&slider);
}

void AutoPlaylistContentEditor::ControlBar::resized()
{
    const int x0 = getX0();
    label.setBounds (x0 + 241, 15, 150, 20);
    slider.setBounds (x0 + 256, 35, 120, 10);
    if (! hasButtons())
        return;
    buttons[startStopButton]->setBounds (x0, 15, 64, 32);
    buttons[targetButton]->setBounds (x0 + 64, 15, 24, 32);
    buttons[previousButton]->setBounds (x0 + 108, 15, 64, 32);
    buttons[nextButton]->setBounds (x0 + 172, 15, 64, 32);
    buttons[repeatButton]->setBounds (x0 + 396, 20, 44, 22);
    buttons[shuffleButton]->setBounds (x0 + 440, 20, 44, 22);
    buttons[syncButton]->setBounds (x0 + 484, 20, 44, 22);
}

void AutoPlaylistContentEditor::ControlBar::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<RepositoryLookAndFeel*> (&getLookAndFeel()))
        lf->drawAutoplayControlBarBackground (g, getLocalBounds());
}

//==============================================================================
bool AutoPlaylistContentEditor::ControlBar::toggleOf (int which) const
{
    auto* b = getButton (which);
    return b != nullptr && b->getToggleState();
}

void AutoPlaylistContentEditor::ControlBar::setToggleOf (int which, bool on)
{
    if (auto* b = getButton (which))
        b->setToggleState (on, juce::sendNotificationSync);
}

void AutoPlaylistContentEditor::ControlBar::clickIfEnabled (int which)
{
    // Enabled means the button and every parent: a disabled bar or editor
    // takes no control either.
    if (auto* b = getButton (which); b != nullptr && b->isEnabled())
        buttonClicked (b);
}

bool AutoPlaylistContentEditor::ControlBar::getStartStopControl() const { return toggleOf (startStopButton); }

void AutoPlaylistContentEditor::ControlBar::setStartStopControl (bool on) { editor.startOrStop (on); }

void AutoPlaylistContentEditor::ControlBar::triggerNextControl() { clickIfEnabled (nextButton); }

void AutoPlaylistContentEditor::ControlBar::triggerPreviousControl() { clickIfEnabled (previousButton); }

int AutoPlaylistContentEditor::ControlBar::getTargetPlayerControl() const { return toggleOf (targetButton) ? 0 : 1; }

void AutoPlaylistContentEditor::ControlBar::setTargetPlayerControl (int value) { setToggleOf (targetButton, value % 2 == 0); }

int AutoPlaylistContentEditor::ControlBar::getFadeTimeControl() const { return juce::roundToInt (slider.getValue()); }

void AutoPlaylistContentEditor::ControlBar::setFadeTimeControl (int seconds)
{
    if (! slider.isEnabled())
        return;
    slider.setValue ((double) seconds, juce::sendNotificationSync);
    applyFadeTime();
}

bool AutoPlaylistContentEditor::ControlBar::getRepeatControl() const { return toggleOf (repeatButton); }

void AutoPlaylistContentEditor::ControlBar::setRepeatControl (bool on) { setToggleOf (repeatButton, on); }

void AutoPlaylistContentEditor::ControlBar::triggerShuffleControl()
{
    if (auto* b = getButton (shuffleButton))
        buttonClicked (b);
}

bool AutoPlaylistContentEditor::ControlBar::getSyncControl() const { return toggleOf (syncButton); }

void AutoPlaylistContentEditor::ControlBar::setSyncControl (bool on) { setToggleOf (syncButton, on); }
} // namespace tracks_db
