#include <druvo/preferences/druvo_AudioDeviceSelector.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/device/druvo_KnownAudioDevices.h>
#include <druvo/preferences/druvo_InputChannelPairs.h>
#include <druvo/settings/druvo_SettingChoiceLists.h>
#include <druvo/widgets/druvo_DruvoButton.h>

#include <services/services_Services.h>
#include <settings/settings_PropertyEditor.h>
#include <settings/settings_PropertyEditorComponents.h>

#include <algorithm>

namespace druvo
{
namespace
{
std::function<void (const juce::String&, const juce::String&)>& errorShower()
{
    static std::function<void (const juce::String&, const juce::String&)> shower;
    return shower;
}

juce::String colon() { return TRANS (":"); }
} // namespace

juce::AudioIODevice* DruvoAudioDeviceSelectorComponent::openDevice() const
{
    // A device that closed by itself (its sound server went) is no longer
    // open, though the manager still holds it.
    auto* device = manager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() ? device : nullptr;
}

void setDeviceOpenErrorShower (std::function<void (const juce::String&, const juce::String&)> shower)
{
    errorShower() = std::move (shower);
}

void showDeviceOpenError (const juce::String& deviceName, const juce::String& error)
{
    if (error.isEmpty())
        return;
    const auto title = TRANS ("Error while opening") + " \"" + deviceName + "\"";
    if (errorShower() != nullptr)
        errorShower() (title, error);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, error);
}

//==============================================================================
BufferSizeSlider::BufferSizeSlider (DruvoAudioDeviceManager& m)
{
    setName ("bufferSizeSlider");
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setChangeNotificationOnlyOnRelease (true);
    sizes.reserve (64);
    updateFromDevice (m.getCurrentAudioDevice());
}

BufferSizeSlider::~BufferSizeSlider() = default;

void BufferSizeSlider::updateFromDevice (juce::AudioIODevice* d)
{
    device = d;
    sizes.clear();
    int current = 0;
    bool found = false;
    if (device != nullptr)
    {
        current = device->getCurrentBufferSizeSamples();
        for (const int size : device->getAvailableBufferSizes())
            if (size >= 32 && size <= 2048 && size % 8 == 0)
            {
                sizes.insert (std::upper_bound (sizes.begin(), sizes.end(), size), size);
                found = found || size == current;
            }
        if (sizes.empty())
        {
            sizes.push_back (current);
            found = true;
        }
    }
    else
        sizes = { 32, 2048 };

    if (! sizes.empty())
    {
        // A single size gets a range one step wide; the slider is disabled then.
        const int first = sizes.front(), last = sizes.back();
        setRange (first, last > first ? last : first + 2, 2);
        setEnabled (device != nullptr && first != last);
    }
    if (! found)
        current = juce::jlimit (32, 2048, current);
    setValue (current, juce::sendNotificationAsync);
}

double BufferSizeSlider::snapValue (double x, DragMode)
{
    if (sizes.size() < 2)
        return 0.0;
    double result = 0.0;
    for (size_t i = 0; i + 1 < sizes.size(); ++i)
    {
        const double a = sizes[i], b = sizes[i + 1];
        if (x >= a && x < b)
        {
            result = a;
            break;
        }
        if (x == b)
        {
            result = b;
            break;
        }
    }
    writeLabel (juce::roundToInt (result));
    return result;
}

juce::String BufferSizeSlider::formatBufferSize (int size) const
{
    auto text = TRANS ("Buffer size") + " : ";
    const double rate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
    if (device == nullptr || rate <= 0.0)
        return text + TRANS ("N/A");
    return text + juce::String (size) + " " + TRANS ("samples") + " (" + juce::String (size * 1000.0 / rate, 1) + " ms)";
}

void BufferSizeSlider::writeLabel (int size)
{
    if (label != nullptr)
        label->setText (formatBufferSize (size), juce::dontSendNotification);
}

void BufferSizeSlider::setLabel (juce::Label* l)
{
    label = l;
    writeLabel (juce::roundToInt (getValue()));
}

void BufferSizeSlider::languageChanged (babylon::Localisation&) { writeLabel (juce::roundToInt (getValue())); }

//==============================================================================
DeviceListComboBox::DeviceListComboBox (DruvoAudioDeviceSelectorComponent& p, DruvoAudioDeviceManager& m)
    : juce::ComboBox ("device"), page (p), manager (m)
{
    setJustificationType (juce::Justification::centred);
}

void DeviceListComboBox::mouseDown (const juce::MouseEvent& event)
{
    manager.refreshDevices();
    page.rebuildFromDevice();
    juce::ComboBox::mouseDown (event);
}

//==============================================================================
DruvoAudioDeviceSelectorComponent::DruvoAudioDeviceSelectorComponent (DruvoAudioDeviceManager& m, int inputs, int outputs,
                                                                      settings::SettingsManager* s,
                                                                      InputChannelPairsDropDownsManager* p)
    : manager (m),
      settings (s != nullptr ? s : program::getSettings()),
      pairs (p != nullptr ? p : InputChannelPairsDropDownsManager::getInstance()),
      numInputChannels (inputs),
      numOutputChannels (outputs)
{
    // One output row entry per output pair.
    outputBoxes.resize ((size_t) juce::jmax (0, numOutputChannels / 2));
    outputLabels.resize (outputBoxes.size());
    lastChosen.assign (outputBoxes.size(), 0);

    // 2.-3. The device box and its label.
    deviceBox = std::make_unique<DeviceListComboBox> (*this, manager);
    deviceBox->addListener (this);
    addAndMakeVisible (*deviceBox);
    updateDeviceList();
    deviceLabel = std::make_unique<settings::SettingsLabel> ("l1", TRANS ("Audio device") + colon());
    deviceLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*deviceLabel);
    deviceLabel->attachToComponent (deviceBox.get(), false);

    // The sample-rate buttons.
    for (const auto& name : rateNames)
    {
        auto button = std::make_unique<DruvoButton> (name, 2);
        addAndMakeVisible (*button);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (19);
        button->juce::Button::addListener (this);
        rateButtons.push_back (std::move (button));
    }

    // 5.-7. The buffer size, the auto-select row.
    bufferSlider = std::make_unique<BufferSizeSlider> (manager);
    addAndMakeVisible (*bufferSlider);
    bufferSlider->addListener (this);
    bufferSlider->setEnabled (openDevice() != nullptr
                              && bufferSlider->getMinimum() != bufferSlider->getMaximum() && bufferSlider->isEnabled());
    bufferLabel = std::make_unique<settings::SettingsLabel> ("bufferSizeLabel", juce::String());
    bufferLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*bufferLabel);
    bufferNote = std::make_unique<settings::SettingsLabel> ("bufferSizeNote", juce::String());
    bufferNote->setJustificationType (juce::Justification::centredLeft);
    addChildComponent (*bufferNote);
    settings::BoolPropertyEditor toggle ({}, false, false);
    autoSelectToggle = makeEditor (SettingIds::autoSelect, toggle);
    if (autoSelectToggle == nullptr)
        autoSelectToggle = std::make_unique<juce::ToggleButton>();
    addAndMakeVisible (*autoSelectToggle);
    autoSelectLabel = std::make_unique<settings::SettingsLabel> ("autoSelectLabel", juce::String());
    addAndMakeVisible (*autoSelectLabel);
    bufferSlider->setLabel (bufferLabel.get());

    // The pairs manager hears every change of the device manager before the page.
    if (pairs != nullptr)
    {
        pairs->addChangeListener (this);
        manager.removeChangeListener (pairs);
    }
    manager.addChangeListener (this);
    if (pairs != nullptr)
        manager.addChangeListener (pairs);

    rebuildFromDevice();
    updateTexts();
}

DruvoAudioDeviceSelectorComponent::~DruvoAudioDeviceSelectorComponent()
{
    for (auto& button : rateButtons)
        button->juce::Button::removeListener (this);
    bufferSlider->removeListener (this);
    manager.removeChangeListener (this);
    deviceBox->removeListener (this);
    bufferSlider->setLabel (nullptr);
    if (pairs != nullptr)
        pairs->removeChangeListener (this);
    removeInputRows();
}

std::unique_ptr<juce::Component> DruvoAudioDeviceSelectorComponent::makeEditor (int32_t id, settings::PropertyEditor& editor) const
{
    if (settings == nullptr || ! settings->hasSetting (id))
        return nullptr;
    // The page edits the manager's own value in place.
    return editor.createComponent (const_cast<settings::PropertyValue&> (settings->getValue (id)));
}

void DruvoAudioDeviceSelectorComponent::updateDeviceList()
{
    deviceBox->clear (juce::dontSendNotification);
    listedTypes.clear();
    auto* device = openDevice();
    int selected = -1;
    for (const auto& entry : manager.getDeviceList())
    {
        deviceBox->addSectionHeading (entry.typeName + colon());
        for (const auto& name : entry.names)
        {
            listedTypes.add (entry.typeName);
            const int itemId = listedTypes.size();
            deviceBox->addItem (name, itemId);
            if (device != nullptr && selected == -1 && entry.typeName == device->getTypeName() && name == device->getName())
                selected = itemId;
        }
        deviceBox->addSeparator();
    }
    deviceBox->addItem ("<< " + TRANS ("No audio device") + " >>", -1);
    deviceBox->setSelectedId (selected, juce::dontSendNotification);
}

void DruvoAudioDeviceSelectorComponent::removeInputRows()
{
    for (size_t i = 0; i < 3; ++i)
    {
        if (pairs != nullptr && inputBoxes[i] != nullptr)
            pairs->removeComboBox (inputBoxes[i].get());
        inputLabels[i].reset();
        inputBoxes[i].reset();
        preamps[i].reset();
        levels[i].reset();
    }
}

void DruvoAudioDeviceSelectorComponent::createInputRows()
{
    static const char* const boxNames[] = { "leftInputChannelPairsDropDown", "rightInputChannelPairsDropDown",
                                            "auxInputChannelPairsDropDown" };
    static const char* const labelNames[] = { "leftInputLabel", "rightInputLabel", "auxInputLabel" };
    static const char* const labelTexts[] = { "Input 1", "Input 2", "Aux Input" };
    const int32_t preampIds[] = { SettingIds::inputPreampLeft, SettingIds::inputPreampRight, SettingIds::inputPreampAux };
    const int32_t levelIds[] = { SettingIds::inputLevelLeft, SettingIds::inputLevelRight, SettingIds::inputLevelAux };
    juce::StringArray lineLevels;
    fillLineLevelList (lineLevels);

    for (size_t i = 0; i < 3; ++i)
    {
        inputBoxes[i] = std::make_unique<juce::ComboBox> (boxNames[i]);
        addAndMakeVisible (*inputBoxes[i]);
        if (pairs != nullptr)
            pairs->addComboBox (inputBoxes[i].get(), (int) i);
        inputLabels[i] = std::make_unique<settings::SettingsLabel> (labelNames[i], TRANS (labelTexts[i]) + colon());
        addAndMakeVisible (*inputLabels[i]);
        inputLabels[i]->attachToComponent (inputBoxes[i].get(), false);

        settings::IntPropertyEditor preamp (-40, 60, 0, 1.0);
        preamps[i] = makeEditor (preampIds[i], preamp);
        if (auto* editor = dynamic_cast<settings::IntPropertyEditorComponent*> (preamps[i].get()))
        {
            auto& slider = editor->getSlider();
            slider.setTextValueSuffix ("dB");
            slider.setTextBoxIsEditable (false);
            slider.setDoubleClickReturnValue (true, 0.0);
            slider.setLookAndFeel (&getLookAndFeel());
        }
        settings::ListPropertyEditor level (lineLevels);
        levels[i] = makeEditor (levelIds[i], level);
        for (auto* c : { preamps[i].get(), levels[i].get() })
            if (c != nullptr)
                addChildComponent (*c);
    }
}

void DruvoAudioDeviceSelectorComponent::updateInputVisibility()
{
    for (size_t i = 0; i < 3; ++i)
    {
        if (inputBoxes[i] == nullptr)
            continue;
        const bool active = pairs != nullptr && pairs->isInputActive ((int) i);
        for (auto* c : { preamps[i].get(), levels[i].get() })
            if (c != nullptr)
                c->setVisible (active);
    }
}

void DruvoAudioDeviceSelectorComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &manager)
        rebuildFromDevice();
    else if (pairs != nullptr && source == pairs)
        updateInputVisibility();
}

void DruvoAudioDeviceSelectorComponent::rebuildFromDevice()
{
    controlPanelButton.reset();
    updateDeviceList();

    auto* device = openDevice();
    if (device == nullptr)
    {
        bufferSlider->updateFromDevice (nullptr);
        bufferSlider->setEnabled (false);
        bufferLabel->setText (bufferSlider->formatBufferSize (0), juce::dontSendNotification);
        updateBufferSizeNote (nullptr);
        for (auto& button : rateButtons)
        {
            button->setEnabled (false);
            button->setToggleState (false, juce::dontSendNotification);
        }
        deviceBox->setSelectedId (-1, juce::dontSendNotification);
        removeInputRows();
        for (auto& box : outputBoxes)
            box.reset();
        for (auto& label : outputLabels)
            label.reset();
    }
    else
    {
        // The box shows the open device: updateDeviceList selected it.
        const auto currentRate = juce::String (device->getCurrentSampleRate(), 0);
        const auto offered = device->getAvailableSampleRates();
        for (auto& button : rateButtons)
        {
            const auto name = button->getName();
            if (name.replace ("Hz", "", true).trim() == currentRate)
            {
                button->setEnabled (true);
                button->setToggleState (true, juce::dontSendNotification);
                continue;
            }
            bool usable = false;
            for (const double rate : offered)
                usable = usable || name.contains (juce::String (rate, 0));
            button->setEnabled (usable);
            button->setToggleState (false, juce::dontSendNotification);
        }

        bufferSlider->updateFromDevice (device);
        bufferLabel->setText (bufferSlider->formatBufferSize (juce::roundToInt (bufferSlider->getValue())),
                              juce::dontSendNotification);
        updateBufferSizeNote (device);

        auto* known = KnownAudioDevices::getInstance();
        if (device->hasControlPanel() && (known == nullptr || known->matchesDevice (*device)))
        {
            controlPanelButton = std::make_unique<juce::TextButton>();
            addAndMakeVisible (*controlPanelButton);
            controlPanelButton->addListener (this);
        }

        // Output rows.
        if (numOutputChannels > 0)
        {
            const auto names = makeChannelPairNames (device->getOutputChannelNames());
            const int n = names.size();
            for (size_t i = 0; i < outputBoxes.size(); ++i)
            {
                outputLabels[i].reset();
                outputBoxes[i] = std::make_unique<juce::ComboBox> ("outputChannelPairsDropDown" + juce::String (i + 1));
                addAndMakeVisible (*outputBoxes[i]);
                outputLabels[i] = std::make_unique<settings::SettingsLabel> (
                    "output" + juce::String (i + 1), TRANS ("Output") + " " + juce::String (i + 1) + colon());
                addAndMakeVisible (*outputLabels[i]);
                outputLabels[i]->attachToComponent (outputBoxes[i].get(), false);
                outputBoxes[i]->addListener (this);
                for (int k = 0; k < n; ++k)
                    outputBoxes[i]->addItem (names[k], k + 1);
                outputBoxes[i]->addSeparator();
                outputBoxes[i]->addItem ("-- " + TRANS ("None") + " --", n + 1);
                lastChosen[i] = n + 1;
                outputBoxes[i]->setSelectedId (n + 1, juce::dontSendNotification);
            }

            const auto setup = manager.getAudioDeviceSetup();
            const int order = settings != nullptr ? settings->getValue (SettingIds::outputChannelOrder).getInt() : 0;
            const auto& row = outputOrderForMode (order);
            const auto& active = setup.outputChannels;
            size_t k = 0;
            for (int p = 0; 2 * p <= active.getHighestBit() && k < 3; ++p)
            {
                const bool a = active[2 * p], b = active[2 * p + 1];
                if (! a && ! b)
                    continue;
                const auto output = (size_t) row[k++] - 1;
                if (output >= outputBoxes.size())
                    continue;
                lastChosen[output] = p + 1;
                // A half-active pair is applied whole by the row's own change.
                outputBoxes[output]->setSelectedId (p + 1, a && b ? juce::dontSendNotification : juce::sendNotificationAsync);
            }
        }

        // Input rows.
        removeInputRows();
        if (numInputChannels > 0)
            createInputRows();
    }

    // 8.-9.
    updateInputVisibility();
    updateTexts();
    resized();
    if (isVisible())
        manager.setAutoSelectDevices (true);
}

juce::String DruvoAudioDeviceSelectorComponent::applySetup (const AudioDeviceSettings& setup)
{
    const auto error = manager.setAudioDeviceSetup (setup, true);
    showDeviceOpenError (setup.outputDeviceName, error);
    return error;
}

void DruvoAudioDeviceSelectorComponent::deviceChosen()
{
    if (settings != nullptr)
        settings->setValue (SettingIds::outputChannelOrder, settings::PropertyValue ((int32_t) 0));
    const int chosen = deviceBox->getSelectedId();
    if (chosen == -1)
        manager.setAudioDeviceSetup (AudioDeviceSettings(), true);
    else if (chosen != 0)
    {
        const auto name = deviceBox->getText();
        // The manager reopens a device it still holds instead of making a new
        // one: one that closed by itself is let go first.
        if (manager.getCurrentAudioDevice() != nullptr && openDevice() == nullptr)
            manager.closeAudioDevice();
        // The type is the one the entry was listed under: the rescan below
        // may list another type's devices differently (a sound server that
        // did not answer it in time), which shifts the entries' numbers.
        const auto typeName = listedTypes[chosen - 1];
        manager.refreshDevices();
        AudioDeviceSettings setup (manager.getAudioDeviceSetup());
        setup.outputDeviceName = setup.inputDeviceName = name;
        setup.deviceTypeName = typeName;
        setup.bufferSize = 0;
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = true;
        showDeviceOpenError (setup.outputDeviceName, manager.setSingleDeviceSetup (setup, true));
    }
    // The page shows what is open now, whatever the outcome.
    rebuildFromDevice();
}

void DruvoAudioDeviceSelectorComponent::outputRowChanged (int r)
{
    const int rows = (int) outputBoxes.size();
    std::vector<int> numbers ((size_t) rows, 0);
    for (int j = 0; j < rows; ++j)
        numbers[(size_t) j] = outputBoxes[(size_t) j] != nullptr ? outputBoxes[(size_t) j]->getSelectedId() : 0;
    const int none = outputBoxes[(size_t) r]->getNumItems();

    // Two outputs on one pair swap.
    if (numbers[(size_t) r] != none)
        for (int j = 0; j < rows; ++j)
            if (j != r && numbers[(size_t) j] == numbers[(size_t) r])
            {
                numbers[(size_t) j] = lastChosen[(size_t) r];
                lastChosen[(size_t) j] = numbers[(size_t) j];
                if (outputBoxes[(size_t) j] != nullptr)
                    outputBoxes[(size_t) j]->setSelectedId (numbers[(size_t) j], juce::dontSendNotification);
            }

    juce::BigInteger set;
    std::array<int, 3> assigned { 0, 0, 0 };
    int top = 0;
    for (int j = 0; j < rows && j < 3; ++j)
        if (const int q = numbers[(size_t) j]; q > 0)
        {
            set.setRange (2 * q - 2, 2, true);
            assigned[(size_t) j] = q;
            top = juce::jmax (top, q);
        }
    for (auto& q : assigned)
        if (q == 0)
            q = ++top;

    std::array<int, 3> outputsByNumber { 1, 2, 3 };
    std::stable_sort (outputsByNumber.begin(), outputsByNumber.end(),
                      [&] (int a, int b) { return assigned[(size_t) a - 1] < assigned[(size_t) b - 1]; });
    for (int mode = 0; mode < 6; ++mode)
        if (outputOrderForMode (mode) == outputsByNumber)
        {
            if (settings != nullptr)
                settings->setValue (SettingIds::outputChannelOrder, settings::PropertyValue ((int32_t) mode));
            break;
        }

    lastChosen[(size_t) r] = outputBoxes[(size_t) r]->getSelectedId();

    AudioDeviceSettings setup (manager.getAudioDeviceSetup());
    const bool differs = setup.outputChannels != set;
    setup.useDefaultOutputChannels = false;
    setup.outputChannels = set;
    applySetup (setup);
    if (differs)
        manager.sendChangeMessage();
}

void DruvoAudioDeviceSelectorComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == deviceBox.get())
    {
        deviceChosen();
        return;
    }
    for (size_t r = 0; r < outputBoxes.size(); ++r)
        if (outputBoxes[r].get() == box)
        {
            outputRowChanged ((int) r);
            return;
        }
}

void DruvoAudioDeviceSelectorComponent::buttonClicked (juce::Button* button)
{
    auto* device = openDevice();
    if (device == nullptr)
        return;
    if (button == controlPanelButton.get())
    {
        if (device->hasControlPanel())
            device->showControlPanel();
        return;
    }
    for (auto& rateButton : rateButtons)
        if (rateButton.get() == button)
        {
            const double rate = rateButton->getName().replace ("Hz", "", true).getDoubleValue();
            if (rate != device->getCurrentSampleRate())
            {
                AudioDeviceSettings setup (manager.getAudioDeviceSetup());
                setup.sampleRate = rate;
                applySetup (setup);
                rebuildFromDevice();
            }
            return;
        }
}

void DruvoAudioDeviceSelectorComponent::sliderValueChanged (juce::Slider* slider)
{
    auto* device = openDevice();
    if (slider != bufferSlider.get() || device == nullptr)
        return;
    const int size = juce::roundToInt (bufferSlider->getValue());
    bufferLabel->setText (bufferSlider->formatBufferSize (size), juce::dontSendNotification);
    if (size != device->getCurrentBufferSizeSamples())
    {
        AudioDeviceSettings setup (manager.getAudioDeviceSetup());
        setup.bufferSize = size;
        applySetup (setup);
        rebuildFromDevice();
    }
}

void DruvoAudioDeviceSelectorComponent::languageChanged (babylon::Localisation&) { updateTexts(); }

void DruvoAudioDeviceSelectorComponent::updateBufferSizeNote (juce::AudioIODevice* device)
{
    // A JACK server runs every client at its own buffer size: the slider
    // cannot move, and the note says why.
    const bool serverSets = device != nullptr && device->getTypeName() == "JACK";
    bufferNote->setVisible (serverSets);
    bufferSlider->setTooltip (serverSets ? TRANS ("Set by the JACK server") : juce::String());
    resized();
}

void DruvoAudioDeviceSelectorComponent::updateTexts()
{
    bufferNote->setText (TRANS ("Set by the JACK server"), juce::dontSendNotification);
    deviceLabel->setText (TRANS ("Audio device") + colon(), juce::dontSendNotification);
    if (controlPanelButton != nullptr)
    {
        controlPanelButton->setButtonText (TRANS ("Control panel"));
        controlPanelButton->setTooltip ("Opens the device's control panel");
    }
    static const char* const inputTexts[] = { "Input 1", "Input 2", "Aux Input" };
    for (size_t i = 0; i < 3; ++i)
        if (inputLabels[i] != nullptr)
            inputLabels[i]->setText (TRANS (inputTexts[i]) + colon(), juce::dontSendNotification);
    for (size_t i = 0; i < outputLabels.size(); ++i)
        if (outputLabels[i] != nullptr)
            outputLabels[i]->setText (TRANS ("Output") + " " + juce::String (i + 1) + colon(), juce::dontSendNotification);
    deviceBox->changeItemText (-1, "<< " + TRANS ("No audio device") + " >>");
    for (auto& box : outputBoxes)
        if (box != nullptr)
            box->changeItemText (box->getNumItems(), "-- " + TRANS ("None") + " --");
    layoutAutoSelect (autoSelectLabel->getY());
}

void DruvoAudioDeviceSelectorComponent::layoutAutoSelect (int y)
{
    autoSelectToggle->setBounds (0, y, 20, 20);
    const auto font = autoSelectLabel->getFont();
    const int w = getWidth();
    auto first = TRANS ("Auto-select Quorvel devices at startup") + colon();
    juce::String second;
    const auto widthOf = [&font] (const juce::String& text) { return juce::roundToInt (font.getStringWidthFloat (text)) + 8; };
    int labelWidth = widthOf (first);
    if (w > 0)
        while (labelWidth > w - 25)
        {
            const int blank = first.lastIndexOfIgnoreCase (" ");
            if (blank <= 0)
                break;
            const auto moved = first.substring (blank);
            second = moved.trimStart() + (second.isEmpty() ? juce::String() : " " + second);
            first = first.substring (0, blank);
            if (moved.trim() != ":")
                labelWidth = widthOf (first);
        }
    second = second.trim();
    const bool twoLines = second.isNotEmpty();
    autoSelectLabel->setText (twoLines ? first + "\n" + second : first, juce::dontSendNotification);
    const int x = juce::jmax (0, (w - labelWidth - 25) / 2);
    autoSelectLabel->setBounds (x, y, labelWidth, twoLines ? 40 : 20);
    autoSelectToggle->setBounds (x + labelWidth + 5, twoLines ? y + 9 : y - 1, 20, 20);
}

void DruvoAudioDeviceSelectorComponent::resized()
{
    const int w = getWidth();
    int buttonWidth = 0;
    if (controlPanelButton != nullptr)
    {
        controlPanelButton->changeWidthToFitText (20);
        buttonWidth = controlPanelButton->getWidth();
    }
    // The device box's title is attached above it, inside this component:
    // the rows start below the band it takes.
    const int top = titleHeight;
    const int boxWidth = w * 80 / 100 - buttonWidth - 6;
    deviceBox->setBounds (w * 10 / 100, top, boxWidth, 20);
    if (controlPanelButton != nullptr)
        controlPanelButton->setBounds (deviceBox->getRight() + 6, top, buttonWidth, 20);
    layoutAutoSelect (top + 31);

    const int n = (int) rateButtons.size();
    const int d = (w - 60 * n) / (n + 1);
    for (int k = 0; k < n; ++k)
        rateButtons[(size_t) k]->setBounds (d + k * (d + 60), top + 65, 60, 20);

    // The note, when it shows, takes the right of the slider's row.
    if (bufferNote->isVisible())
    {
        bufferSlider->setBounds (w * 20 / 100, top + 116, w * 40 / 100, 20);
        bufferNote->setBounds (w * 62 / 100, top + 116, w * 38 / 100 - 4, 20);
    }
    else
        bufferSlider->setBounds (w * 20 / 100, top + 116, w * 60 / 100, 20);
    bufferLabel->setBounds (0, top + 116 - bufferLabel->getHeight(), w, 20);

    const int c = juce::jmin ((w - 60) / 2, w / 2 - 20), m = c / 2;
    int y = top + 162;
    for (size_t i = 0; i < 3; ++i)
    {
        if (inputBoxes[i] == nullptr)
            continue;
        inputBoxes[i]->setBounds (20, y, c, 20);
        if (preamps[i] != nullptr)
            preamps[i]->setBounds (20, y + 26, m - 6, 20);
        if (levels[i] != nullptr)
            levels[i]->setBounds (m + 21, y + 26, m, 20);
        y += 65;
    }
    y = top + 162;
    for (auto& box : outputBoxes)
    {
        if (box == nullptr)
            continue;
        box->setBounds (c + 40, y, c, 20);
        y += 65;
    }
}

void DruvoAudioDeviceSelectorComponent::lookAndFeelChanged()
{
    for (auto& preamp : preamps)
        if (auto* editor = dynamic_cast<settings::IntPropertyEditorComponent*> (preamp.get()))
            editor->getSlider().setLookAndFeel (&getLookAndFeel());
}

//==============================================================================
AudioSettingsEditor::AudioSettingsEditor (DruvoAudioDeviceManager& m, int inputs, int outputs, settings::SettingsManager* s,
                                          InputChannelPairsDropDownsManager* p, SessionRoutingAudioProcessor* r)
    : manager (m)
{
    selector = std::make_unique<DruvoAudioDeviceSelectorComponent> (manager, inputs, outputs, s, p);
    addAndMakeVisible (*selector);
    routing = std::make_unique<AudioRoutingComponent> (manager, s, r);
    addAndMakeVisible (*routing);
}

AudioSettingsEditor::~AudioSettingsEditor()
{
    routing.reset();
    selector.reset();
}

void AudioSettingsEditor::resized()
{
    const int selectorHeight = 350 + DruvoAudioDeviceSelectorComponent::titleHeight;
    const int free = juce::jmax (0, (getHeight() - selectorHeight - 203) / 5);
    const int w = juce::jmin (getWidth(), 450);
    selector->setBounds ((getWidth() - w) / 2, 2 * free, w, selectorHeight);
    routing->setBounds (50, 3 * free + selectorHeight, getWidth() - 100, 203);
}

void AudioSettingsEditor::lookAndFeelChanged() { selector->setLookAndFeel (&getLookAndFeel()); }
} // namespace druvo
