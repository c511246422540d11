#include "midi_MidiSetupComponent.h"

#include <cmath>

namespace midi
{
//==============================================================================
MidiControllerStatus::MidiControllerStatus()
    : plugged (new mapping::LogicPin), enableMidiIn (new mapping::LogicPin), enableMidiOut (new mapping::LogicPin),
      enableHiResMidi (new mapping::LogicPin), hiResPinFeedback (new mapping::LogicPin)
{
    addPin ("plugged", plugged, "off");
    addOutputPin ("enableMidiIn", enableMidiIn);
    addOutputPin ("enableMidiOut", enableMidiOut);
    addOutputPin ("enableHiResMidi", enableHiResMidi);
    addPin ("hiResPinFeedback", hiResPinFeedback, "off");
    for (auto* b : { &midiIn, &midiOut, &fourteenBits })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }
    addAndMakeVisible (plugStateLabel);
    showPlugged();
}

MidiControllerStatus::~MidiControllerStatus()
{
    for (auto* b : { &midiIn, &midiOut, &fourteenBits })
        b->removeListener (this);
}

void MidiControllerStatus::showPlugged()
{
    const bool on = plugged->getValue();
    plugStateLabel.setText (on ? "Online" : "Offline", juce::dontSendNotification);
    plugStateLabel.setColour (juce::Label::textColourId, juce::Colour (on ? onlineColour : offlineColour));
    midiIn.setEnabled (on);
    midiOut.setEnabled (on);
    fourteenBits.setEnabled (on && ! locked);
}

void MidiControllerStatus::inputChanged (mapping::ChipPin& pin)
{
    if (&pin == plugged)
        showPlugged();
    else if (&pin == hiResPinFeedback)
        fourteenBits.setToggleState (hiResPinFeedback->getValue(), juce::dontSendNotification);
}

void MidiControllerStatus::buttonClicked (juce::Button* button)
{
    if (button == &midiIn)
        enableMidiIn->setValue (midiIn.getToggleState());
    else if (button == &midiOut)
        enableMidiOut->setValue (midiOut.getToggleState());
    else if (button == &fourteenBits)
        enableHiResMidi->setValue (fourteenBits.getToggleState());
}

void MidiControllerStatus::setStates (bool in, bool out, bool hiRes, bool lock)
{
    locked = lock;
    midiIn.setToggleState (in, juce::dontSendNotification);
    midiOut.setToggleState (out, juce::dontSendNotification);
    fourteenBits.setToggleState (hiRes, juce::dontSendNotification);
    fourteenBits.setEnabled (plugged->getValue() && ! locked);
}

void MidiControllerStatus::resized()
{
    int x = 0;
    for (juce::Component* c : { (juce::Component*) &midiIn, (juce::Component*) &midiOut, (juce::Component*) &fourteenBits,
                                (juce::Component*) &plugStateLabel })
    {
        c->setBounds (x, 0, 100, getHeight());
        x += 100;
    }
}

//==============================================================================
MidiControllerTakeOverTriggers::MidiControllerTakeOverTriggers() : allTakeOver (new mapping::TriggerPin), noTakeOver (new mapping::TriggerPin)
{
    addOutputPin ("allTakeOver", allTakeOver);
    addOutputPin ("noTakeOver", noTakeOver);
    for (auto* b : { &all, &none })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }
}

MidiControllerTakeOverTriggers::~MidiControllerTakeOverTriggers()
{
    for (auto* b : { &all, &none })
        b->removeListener (this);
}

void MidiControllerTakeOverTriggers::buttonClicked (juce::Button* button)
{
    if (button == &all)
        allTakeOver->trigger();
    else if (button == &none)
        noTakeOver->trigger();
}

void MidiControllerTakeOverTriggers::setLocked (bool lock)
{
    locked = lock;
    all.setEnabled (! lock);
    none.setEnabled (! lock);
}

void MidiControllerTakeOverTriggers::resized()
{
    const int half = getWidth() / 2;
    all.setBounds (0, 0, half, getHeight());
    none.setBounds (half, 0, getWidth() - half, getHeight());
}

//==============================================================================
MidiControllerMappingEditor::MidiControllerMappingEditor()
    : status (new MidiControllerStatus),
      takeOver (new MidiControllerTakeOverTriggers),
      mappingsEditor (MidiControllerList::getInstance()),
      deviceFrame (status.get(), TRANS ("Device")),
      takeOverFrame (takeOver.get(), TRANS ("Take-Over Batch"))
{
    verticalLayout = std::make_unique<skarn::VerticalLayoutManager>();
    rowLayout = new skarn::HorizontalLayoutManager;
    addAndMakeVisible (deviceFrame);
    addAndMakeVisible (takeOverFrame);
    addAndMakeVisible (mappingsEditor);
    rowLayout->addComponent (&deviceFrame);
    rowLayout->addComponent (&takeOverFrame);
    verticalLayout->addLayout (rowLayout, rowHeight);
    verticalLayout->addComponent (&mappingsEditor);
}

MidiControllerMappingEditor::~MidiControllerMappingEditor()
{
    disconnect();
    verticalLayout = nullptr;
    // The frames hold the chips' components as children; the chips go after.
    deviceFrame.removeChildComponent (status.get());
    takeOverFrame.removeChildComponent (takeOver.get());
}

bool MidiControllerMappingEditor::isLocked() const
{
    const auto controller = mapping != nullptr ? mapping->getController() : nullptr;
    return controller == nullptr || controller->isBuiltin();
}

void MidiControllerMappingEditor::disconnect()
{
    if (mapping == nullptr)
        return;
    mapping->removeListener (this);
    auto& queue = mapping->getQueue();
    auto& set = mapping->getMidiInputSet();
    status->enableMidiIn->disconnect (queue.enablingInput);
    status->enableMidiOut->disconnect (mapping->getBroadcaster().midiOutputEnablingInputPin);
    status->enableHiResMidi->disconnect (queue.hiResPin);
    queue.plugState->disconnect (status->plugged);
    takeOver->noTakeOver->disconnect (set.noTakeOver);
    takeOver->allTakeOver->disconnect (set.allTakeOver);
    queue.hiResPin->removeListener (this);
    mapping = nullptr;
}

bool MidiControllerMappingEditor::setModel (core::Ref<MidiControllerMapping> newMapping)
{
    disconnect();
    mapping = std::move (newMapping);
    if (mapping == nullptr)
    {
        mappingsEditor.setEdited (nullptr);
        return true;
    }
    mapping->addListener (this);
    auto& queue = mapping->getQueue();
    auto& set = mapping->getMidiInputSet();
    auto& broadcaster = mapping->getBroadcaster();
    status->enableMidiIn->connect (queue.enablingInput);
    status->enableMidiOut->connect (broadcaster.midiOutputEnablingInputPin);
    status->enableHiResMidi->connect (queue.hiResPin);
    queue.plugState->connect (status->plugged);
    takeOver->noTakeOver->connect (set.noTakeOver);
    takeOver->allTakeOver->connect (set.allTakeOver);
    queue.hiResPin->addListener (this);

    status->plugged->setValue (queue.plugState->getValue());
    const bool lock = isLocked();
    status->setStates (queue.enablingInput->getValue(), broadcaster.midiOutputEnablingInputPin->getValue(), queue.hiResPin->getValue(), lock);
    takeOver->setLocked (lock);
    mappingsEditor.setEdited (mapping.get());
    return true;
}

void MidiControllerMappingEditor::controllerChanged (control::ControllerMapping*, core::Ref<control::Controller>)
{
    if (mapping == nullptr)
        return;
    const bool lock = isLocked();
    status->setStates (mapping->getQueue().enablingInput->getValue(), mapping->getBroadcaster().midiOutputEnablingInputPin->getValue(),
                       mapping->getQueue().hiResPin->getValue(), lock);
    takeOver->setLocked (lock);
}

void MidiControllerMappingEditor::pinValueChanged (mapping::ChipPin* pin)
{
    if (mapping != nullptr && pin == mapping->getQueue().hiResPin)
        status->hiResPinFeedback->setValue (mapping->getQueue().hiResPin->getValue());
}

void MidiControllerMappingEditor::languageChanged (babylon::Localisation&)
{
    deviceFrame.setTitle (TRANS ("Device"));
    takeOverFrame.setTitle (TRANS ("Take-Over"));
}

void MidiControllerMappingEditor::resized()
{
    // The device frame takes 31/48 of the row, the take-over frame the rest.
    rowLayout->clear();
    rowLayout->addComponent (&deviceFrame, getWidth() * 31 / 48);
    rowLayout->addComponent (&takeOverFrame);
    verticalLayout->layOut (getLocalBounds());
}

//==============================================================================
MidiSetupComponent::TabBlinker::TabBlinker (juce::TabbedButtonBar& b, int tabIndex)
    : bar (b), index (tabIndex), resting (juce::Colour (pluggedColour))
{
}

void MidiSetupComponent::TabBlinker::flash()
{
    if (! isTimerRunning() && index < bar.getNumTabs())
        bar.setTabBackgroundColour (index, flashing);
    lastEvent = juce::Time::getMillisecondCounterHiRes();
    startTimer (holdMs);
}

void MidiSetupComponent::TabBlinker::timerCallback()
{
    // The framework's timers may come early after a restart: the tab stays
    // green until a whole hold has passed since the last event.
    const auto left = holdMs - (juce::Time::getMillisecondCounterHiRes() - lastEvent);
    if (left > 0.0)
    {
        startTimer (juce::jmax (1, (int) std::ceil (left)));
        return;
    }
    if (index < bar.getNumTabs())
        bar.setTabBackgroundColour (index, resting);
    stopTimer();
}

//==============================================================================
MidiSetupComponent::MidiSetupComponent() : changePin (new mapping::TriggerPin)
{
    getTabs().setOutline (0);
    getTabs().setColour (juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);
    addPin ("changePin", changePin);
    auto& setup = MidiSetup::getInstance();
    setup.changeTrigger->connect (changePin);
    // From now on a knob or fader must come to a control's value before it
    // moves it.
    if (auto* centre = setup.getControlCenter())
        centre->requireTakeOver();
    link = std::make_unique<juce::HyperlinkButton>();
    addChildComponent (*link);
    rebuildTabs (true);
}

MidiSetupComponent::~MidiSetupComponent()
{
    if (MidiSetup::hasInstance())
        MidiSetup::getInstance().changeTrigger->disconnect (changePin);
    blinkers.clear();
    stopListening();
    link = nullptr;
    removeAllTabs (false);
}

void MidiSetupComponent::stopListening()
{
    for (auto* pin : listened)
        pin->removeListener (this);
    listened.clear();
}

MidiControllerMappingEditor* MidiSetupComponent::getEditor (int tabIndex) const
{
    return dynamic_cast<MidiControllerMappingEditor*> (getTabContent (tabIndex));
}

void MidiSetupComponent::rebuildTabs (bool selectPlugged)
{
    // The editors go with their tabs; their mappings stay in the set-up.
    stopListening();
    removeAllTabs (false);
    for (auto& blinker : blinkers)
        blinker->stopTimer();
    auto& setup = MidiSetup::getInstance();
    int selected = -1;
    for (int i = 0; i < setup.getMappingCount(); ++i)
    {
        auto* mapping = setup.getControllerMapping (i);
        if (mapping == nullptr || mapping->getInputDeviceName() == remoteDeviceName)
            continue;
        auto* editor = new MidiControllerMappingEditor;
        editor->setMapping (mapping);
        TabDescription description;
        description.content = editor;
        description.deleteAtTabRemoval = true;
        description.colour = juce::Colour (mapping->isPlugged() ? pluggedColour : unpluggedColour);
        mapping->getQueue().output->addListener (this);
        listened.push_back (mapping->getQueue().output);
        addTab (description, false);
        // The tab is found from the mapping itself: the remote control's
        // mapping, which has no tab, need not stand first.
        if (selectPlugged && selected < 0 && mapping->isPlugged())
            selected = getNumTabs() - 1;
    }
    if (selected >= 0)
        getTabBar().setCurrentTabIndex (selected, true);
    showLinkWhenEmpty();
    currentTabChanged (getTabs().getCurrentTabIndex());
}

void MidiSetupComponent::showLinkWhenEmpty()
{
    if (link != nullptr)
        link->setVisible (getNumTabs() == 0);
    getTabs().setVisible (getNumTabs() > 0);
    repaint();
}

void MidiSetupComponent::pinChanged (mapping::ChipPin& pin)
{
    if (&pin == changePin)
        rebuildTabs (false);
}

void MidiSetupComponent::eventArrived (mapping::ChipPin* pin)
{
    int tab = -1;
    for (int i = 0; i < getNumTabs(); ++i)
        if (auto* editor = getEditor (i); editor != nullptr && editor->getMapping() != nullptr && editor->getMapping()->getQueue().output == pin)
        {
            tab = i;
            break;
        }
    if (tab < 0)
        return;
    while ((int) blinkers.size() <= tab)
        blinkers.push_back (std::make_unique<TabBlinker> (getTabBar(), (int) blinkers.size()));
    blinkers[(size_t) tab]->flash();
}

void MidiSetupComponent::getTabName (int index, juce::String& name)
{
    if (auto* editor = getEditor (index); editor != nullptr && editor->getMapping() != nullptr)
        name = editor->getMapping()->getInputDeviceName();
}

void MidiSetupComponent::currentTabChanged (int index)
{
    getAddButton().setEnabled (false);
    getAddButton().setVisible (false);
    auto& remove = getRemoveButton();
    auto* editor = index >= 0 ? getEditor (index) : nullptr;
    if (editor == nullptr || editor->getMapping() == nullptr)
    {
        remove.setVisible (false);
        return;
    }
    remove.setVisible (true);
    // Only a controller that is gone can be removed.
    remove.setEnabled (! editor->getMapping()->isPlugged());
    remove.toFront (false);
}

void MidiSetupComponent::tabRemoved (juce::Component* content)
{
    auto* editor = dynamic_cast<MidiControllerMappingEditor*> (content);
    if (editor == nullptr)
        return;
    core::Ref<MidiControllerMapping> mapping (editor->getMapping());
    if (mapping != nullptr)
    {
        auto* pin = mapping->getQueue().output;
        pin->removeListener (this);
        listened.erase (std::remove (listened.begin(), listened.end(), pin), listened.end());
        // The set-up's change trigger rebuilds the tabs.
        MidiSetup::getInstance().removeControllerMapping (mapping.get());
    }
    showLinkWhenEmpty();
}

void MidiSetupComponent::setDeviceText (const juce::String& text, const juce::URL& url)
{
    linkText = text;
    linkTarget = url;
    const bool visible = link != nullptr && link->isVisible();
    link = std::make_unique<juce::HyperlinkButton> (text, url);
    link->setName ("deviceLink");
    addChildComponent (*link);
    link->setVisible (visible);
    placeLink();
}

void MidiSetupComponent::placeLink()
{
    if (link == nullptr)
        return;
    const int h = getHeight() / 2 + 45;
    link->setSize (10, 20);
    link->changeWidthToFitText();
    const int w = juce::jmin (getWidth(), link->getWidth());
    link->setBounds ((getWidth() - w) / 2, h, w, 20);
}

void MidiSetupComponent::paint (juce::Graphics& g)
{
    if (getNumTabs() > 0)
        return;
    g.setColour (juce::Colours::black);
    g.setFont (15.0f);
    const int h = getHeight() / 2;
    g.drawText (TRANS ("No MIDI device available"), 0, h, getWidth(), 20, juce::Justification::centred, true);
    g.drawText (TRANS ("Please connect your MIDI device"), 0, h + 20, getWidth(), 20, juce::Justification::centred, true);
}

void MidiSetupComponent::resized()
{
    skarn::ExtendableTabbedComponent::resized();
    placeLink();
}
} // namespace midi
