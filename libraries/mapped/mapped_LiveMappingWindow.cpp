#include "mapped_LiveMappingWindow.h"

namespace control
{
LiveMapperWindow::LiveMapperWindow (const juce::String& title, const juce::String& message)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, nullptr), shownMessage (message)
{
    // Escape is a key to learn, not a way out.
    setEscapeKeyCancels (false);
}

void LiveMapperWindow::showMessage (const juce::String& message)
{
    shownMessage = message;
    setMessage (message);
}

//==============================================================================
ChannelList ChannelList::fromInstances (ControlCenter& centre, const EventMapping& mapping)
{
    // The centre fills a chooser; its item ids are the index bytes (256 for 0).
    ChannelList channels;
    juce::ComboBox filled;
    centre.fillInstanceChooser (mapping, filled);
    for (int i = 0; i < filled.getNumItems(); ++i)
    {
        const int id = filled.getItemId (i);
        channels.add (id == 256 ? 0 : id, filled.getItemText (i));
        if (id == filled.getSelectedId())
            channels.selected = i;
    }
    return channels;
}

//==============================================================================
ChannelChooser::ChannelChooser() : juce::ComboBox ("ChannelChooser") {}

void ChannelChooser::setChannels (const ChannelList& list)
{
    channels = list;
    clear (juce::dontSendNotification);
    for (size_t i = 0; i < channels.items.size(); ++i)
        addItem (channels.items[i].second, (int) i + 1);
    if (channels.selected >= 0 && channels.selected < (int) channels.items.size())
        setSelectedId (channels.selected + 1, juce::dontSendNotification);
}

int ChannelChooser::getSelectedChannel() const
{
    const int i = getSelectedId() - 1;
    return i >= 0 && i < (int) channels.items.size() ? channels.items[(size_t) i].first : -1;
}

//==============================================================================
IOSelector::IOSelector (int refreshMs)
{
    if (refreshMs != 0)
        startTimer (refreshMs);
}

//==============================================================================
SingleEventMappingWindowComponent::SingleEventMappingWindowComponent (juce::Component& s, juce::Component& o, juce::Component& deviceLabel,
                                                                      juce::Component& chooser, juce::Component& nl, juce::Component& ne)
    : selector (s), options (o), nameLabel (nl), nameEditor (ne)
{
    addAndMakeVisible (selector);
    addAndMakeVisible (options);
    addChildComponent (deviceLabel);
    addChildComponent (chooser);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (nameEditor);
    for (auto* c : { &selector, &options, &deviceLabel, &chooser, &nameLabel })
        c->setWantsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
}

void SingleEventMappingWindowComponent::resized()
{
    const int w = getWidth();
    selector.setBounds (0, 0, w, 150);
    options.setBounds (0, 160, w, 220);
    nameLabel.setBounds (0, 390, w, 20);
    nameEditor.setBounds (0, 410, w, 20);
}

//==============================================================================
SingleEventMappingWindow::SingleEventMappingWindow (SingleEventLiveMappingEngine* engineToUse, const juce::String& title, const juce::String& message,
                                                    const ChannelList& channels)
    : LiveMapperWindow (title, message), engine (engineToUse)
{
    chooser = std::make_unique<ChannelChooser>();
    options = std::make_unique<mapping::PresetOptionsViewport>();
    options->addListener (this);
    auto* model = engine->getPresetListModel();
    if (model != nullptr)
        model->addListener (this);
    selector = std::make_unique<mapping::PresetSelector> (model);

    deviceLabel = std::make_unique<juce::Label> ("DeviceChannelLabel", "Target Device");
    chooser->setChannels (channels);
    chooser->addListener (this);

    nameLabel = std::make_unique<juce::Label> ("NameLabel", TRANS ("Optional name"));
    nameEditor = std::make_unique<juce::TextEditor> (juce::String(), 0);
    nameEditor->addListener (this);
    nameEditor->setText (engine->getMapping().name, false);

    content = std::make_unique<SingleEventMappingWindowComponent> (*selector, *options, *deviceLabel, *chooser, *nameLabel, *nameEditor);
    content->setSize (450, 450);
    addCustomComponent (content.get());

    addButton (TRANS ("OK"), 0);
    addButton (TRANS ("Cancel"), 1);
    for (int value : { 0, 1 })
        if (auto* b = getButton (value))
        {
            // Keys go to the key being learnt, not to the buttons.
            b->setWantsKeyboardFocus (false);
            b->onClick = [this, b] { buttonClicked (b); };
        }
    // The window itself takes the keys, so that a key is learnt rather than
    // typed into the name field (which takes them once clicked).
    setWantsKeyboardFocus (true);
    if (model != nullptr && model->getSelectedPreset() != nullptr)
        options->getOptionsEditor()->setPreset (model->getSelectedPreset());
}

SingleEventMappingWindow::~SingleEventMappingWindow()
{
    if (auto* model = engine->getPresetListModel())
        model->removeListener (this);
    options->removeListener (this);
    chooser->removeListener (this);
    nameEditor->removeListener (this);
    removeCustomComponent (0);
    content.reset();
    chooser.reset();
    deviceLabel.reset();
    nameLabel.reset();
    options.reset();
    selector.reset();
    nameEditor.reset();
}

juce::Button* LiveMapperWindow::getButton (int value)
{
    for (auto* child : getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getCommandID() == value)
            return b;
    return nullptr;
}

void SingleEventMappingWindow::buttonClicked (juce::Button* button)
{
    const int value = button->getCommandID();
    if (value == 1)
    {
        engine->cancel();
        exitModalState (value);
        return;
    }
    engine->setName (nameEditor->getText());
    if (engine->confirm())
        exitModalState (value);
}

void SingleEventMappingWindow::presetSelected (mapping::MappingPreset*)
{
    auto* model = engine->getPresetListModel();
    options->getOptionsEditor()->setPreset (model != nullptr ? model->getSelectedPreset() : nullptr);
    engine->presetChanged();
}

void SingleEventMappingWindow::comboBoxChanged (juce::ComboBox*)
{
    const int channel = chooser->getSelectedChannel();
    if (channel >= 0)
        engine->setTargetIndex ((juce::uint8) channel);
}

void SingleEventMappingWindow::textEditorReturnKeyPressed (juce::TextEditor& e) { engine->setName (e.getText()); }
void SingleEventMappingWindow::textEditorFocusLost (juce::TextEditor& e) { engine->setName (e.getText()); }
void SingleEventMappingWindow::textEditorEscapeKeyPressed (juce::TextEditor& e) { e.setText (engine->getMapping().name, true); }

void SingleEventMappingWindow::lookAndFeelChanged()
{
    LiveMapperWindow::lookAndFeelChanged();
    // The alert window's layout gives up the window's own focus once it has
    // children: it takes it back.
    setWantsKeyboardFocus (true);
    if (nameEditor != nullptr)
        nameEditor->applyFontToAllText (nameEditor->getFont());
}
} // namespace control
