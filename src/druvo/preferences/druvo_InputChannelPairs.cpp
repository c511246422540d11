#include <druvo/preferences/druvo_InputChannelPairs.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/preferences/druvo_AudioDeviceSelector.h>

#include <settings/settings_SettingsManager.h>

#include <memory>

namespace druvo
{
juce::StringArray makeChannelPairNames (const juce::StringArray& channelNames)
{
    juce::StringArray names;
    for (int k = 0; k < channelNames.size(); k += 2)
        names.add (channelNames[k] + "/" + (k + 1 < channelNames.size() ? channelNames[k + 1] : juce::String()));
    return names;
}

const std::array<int, 3>& inputOrderForMode (int mode)
{
    static const std::array<std::array<int, 3>, 6> rows { {
        { 0, 1, 2 }, { 1, 0, 2 }, { 0, 2, 1 }, { 1, 2, 0 }, { 2, 0, 1 }, { 2, 1, 0 } } };
    return rows[(size_t) juce::jlimit (0, 5, mode)];
}

namespace
{
std::unique_ptr<InputChannelPairsDropDownsManager>& pairsInstance()
{
    static std::unique_ptr<InputChannelPairsDropDownsManager> instance;
    return instance;
}

juce::String noneItemText() { return "-- " + TRANS ("None") + " --"; }
} // namespace

InputChannelPairsDropDownsManager::InputChannelPairsDropDownsManager (DruvoAudioDeviceManager& dm,
                                                                      settings::SettingsManager* s, DeckQuestion question)
    : deviceManager (dm), settings (s), deckIsIdleAndEmpty (std::move (question))
{
    deviceManager.addChangeListener (this);
    changeListenerCallback (&deviceManager);
    initialised = true;
}

InputChannelPairsDropDownsManager::~InputChannelPairsDropDownsManager()
{
    deviceManager.removeChangeListener (this);
    for (auto& list : boxes)
        for (auto* box : list)
            box->removeListener (this);
}

InputChannelPairsDropDownsManager* InputChannelPairsDropDownsManager::create (DruvoAudioDeviceManager& dm,
                                                                              settings::SettingsManager* s,
                                                                              DeckQuestion question)
{
    pairsInstance() = std::make_unique<InputChannelPairsDropDownsManager> (dm, s, std::move (question));
    return pairsInstance().get();
}

InputChannelPairsDropDownsManager* InputChannelPairsDropDownsManager::getInstance() noexcept { return pairsInstance().get(); }

void InputChannelPairsDropDownsManager::destroy() { pairsInstance().reset(); }

void InputChannelPairsDropDownsManager::addComboBox (juce::ComboBox* box, int input)
{
    if (box == nullptr || input < 0 || input > 2)
        return;
    boxes[(size_t) input].add (box);
    box->addListener (this);
    fillComboBox (*box);
    const int chosen = selection[(size_t) input];
    box->setSelectedId (chosen >= 1 && chosen <= pairNames.size() ? chosen : noneItemId, juce::dontSendNotification);
}

void InputChannelPairsDropDownsManager::removeComboBox (juce::ComboBox* box)
{
    for (auto& list : boxes)
        if (list.contains (box))
        {
            list.removeFirstMatchingValue (box);
            box->removeListener (this);
            return;
        }
}

bool InputChannelPairsDropDownsManager::isInputActive (int input) const
{
    const int chosen = selection[(size_t) juce::jlimit (0, 2, input)];
    return chosen >= 1 && chosen <= pairNames.size();
}

int InputChannelPairsDropDownsManager::numDeviceInputChannels() const
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr ? device->getInputChannelNames().size() : 0;
}

void InputChannelPairsDropDownsManager::fillComboBox (juce::ComboBox& box) const
{
    // Cleared without a notification: the box would otherwise report its
    // refill as a user's choice and apply it.
    const int chosen = box.getSelectedId();
    box.clear (juce::dontSendNotification);
    for (int i = 0; i < pairNames.size(); ++i)
        box.addItem (pairNames[i], i + 1);
    box.addSeparator();
    box.addItem (noneItemText(), noneItemId);
    box.setSelectedId (chosen, juce::dontSendNotification);
}

void InputChannelPairsDropDownsManager::showSelection (int input)
{
    const int chosen = selection[(size_t) input];
    for (auto* box : boxes[(size_t) input])
        box->setSelectedId (chosen >= 1 && chosen <= pairNames.size() ? chosen : noneItemId, juce::dontSendNotification);
}

void InputChannelPairsDropDownsManager::rebuildComboBoxes()
{
    for (auto& list : boxes)
        for (auto* box : list)
        {
            box->clear (juce::dontSendNotification);
            for (int i = 0; i < pairNames.size(); ++i)
                box->addItem (pairNames[i], i + 1);
            box->addSeparator();
            box->addItem (noneItemText(), noneItemId);
            box->setSelectedId (noneItemId, juce::dontSendNotification);
        }
    for (int input = 0; input < 3; ++input)
        showSelection (input);
}

void InputChannelPairsDropDownsManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    juce::StringArray names;
    if (auto* device = deviceManager.getCurrentAudioDevice())
        names = makeChannelPairNames (device->getInputChannelNames());
    const bool changed = names != pairNames;
    pairNames = names;
    if (initialised && (changed || ! readBack))
        restoreFromDeviceSetup (false);
}

void InputChannelPairsDropDownsManager::comboBoxChanged (juce::ComboBox* box)
{
    const auto old = selection;
    const int pairs = numDeviceInputChannels() / 2;

    int changed = -1;
    for (int input = 0; input < 3 && changed < 0; ++input)
        if (boxes[(size_t) input].contains (box))
            changed = input;
    if (changed < 0)
        return;

    selection[(size_t) changed] = box->getSelectedId();
    const auto limit = [pairs] (int& value) { if (value < 1 || value > pairs) value = 0; };
    for (auto& value : selection)
        limit (value);

    // Two inputs on one pair swap: the other input takes the old pair of the one that moved.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            if (j == i || selection[(size_t) i] == 0 || selection[(size_t) i] != selection[(size_t) j])
                continue;
            if (i == changed)
                selection[(size_t) j] = old[(size_t) i];
            else
                selection[(size_t) i] = old[(size_t) j];
            limit (selection[(size_t) i]);
            limit (selection[(size_t) j]);
            break;
        }

    showSelection (changed);
    applySelections();
}

int InputChannelPairsDropDownsManager::routingModeFor (int left, int right, int aux) const
{
    if (left > 0 && right > 0 && aux > 0)
    {
        if (left == right || left == aux || right == aux)
            return 0;
        const std::array<int, 3> chosen { left, right, aux };
        for (int mode = 0; mode < 6; ++mode)
        {
            const auto& row = inputOrderForMode (mode);
            if (chosen[(size_t) row[0]] < chosen[(size_t) row[1]] && chosen[(size_t) row[1]] < chosen[(size_t) row[2]])
                return mode;
        }
        return 0;
    }
    if (left > 0 && right > 0)
        return left < right ? 0 : 1;
    if (left > 0 && aux > 0)
        return left < aux ? 2 : 4;
    if (right > 0 && aux > 0)
        return right < aux ? 3 : 5;
    if (right > 0)
        return 1;
    if (aux > 0)
        return 4;
    return 0;
}

void InputChannelPairsDropDownsManager::applySelections()
{
    juce::BigInteger set;
    const auto flag = [this] (int32_t id) { return settings != nullptr && settings->getValue (id).getBool(); };
    bool la = flag (SettingIds::leftDeckControlsA), lb = flag (SettingIds::leftDeckControlsB);
    bool ra = flag (SettingIds::rightDeckControlsA), rb = flag (SettingIds::rightDeckControlsB);
    const int n = numDeviceInputChannels();
    const int left = juce::jmax (0, selection[0]), right = juce::jmax (0, selection[1]), aux = juce::jmax (0, selection[2]);
    const auto idle = [this] (int deck) { return deckIsIdleAndEmpty != nullptr && deckIsIdleAndEmpty (deck); };

    // One input side: gives up its deck without a pair, takes a free idle deck with one.
    const auto side = [&] (int chosen, bool& takesA, bool& takesB, bool otherA, bool otherB, int otherChosen)
    {
        if (chosen <= 0)
        {
            if (takesA)
                takesA = false;
            else if (takesB)
                takesB = false;
        }
        else if (2 * chosen - 1 < n)
        {
            set.setRange (2 * chosen - 2, 2, true);
            if (! takesA && ! takesB)
            {
                if ((! otherA || otherChosen == 0) && idle (0))
                    takesA = true;
                else if ((! otherB || otherChosen == 0) && idle (1))
                    takesB = true;
            }
        }
    };
    side (left, la, lb, ra, rb, right);
    side (right, ra, rb, la, lb, left);
    if (aux > 0 && 2 * aux - 1 < n)
        set.setRange (2 * aux - 2, 2, true);

    if (settings != nullptr)
        settings->setValue (SettingIds::inputRoutingMode, settings::PropertyValue ((int32_t) routingModeFor (left, right, aux)));

    channels = set;
    AudioDeviceSettings setup (deviceManager.getAudioDeviceSetup());
    const bool differs = setup.inputChannels != set;
    setup.inputChannels = set;
    setup.useDefaultInputChannels = false;
    // A reopening that fails is told, as every change of the audio page is.
    showDeviceOpenError (setup.outputDeviceName, deviceManager.setAudioDeviceSetup (setup, true));

    if (settings != nullptr)
    {
        settings->setValue (SettingIds::leftDeckControlsA, settings::PropertyValue (la));
        settings->setValue (SettingIds::leftDeckControlsB, settings::PropertyValue (lb));
        settings->setValue (SettingIds::rightDeckControlsA, settings::PropertyValue (ra));
        settings->setValue (SettingIds::rightDeckControlsB, settings::PropertyValue (rb));
    }

    if (differs)
        deviceManager.sendChangeMessage();
    sendChangeMessage();
}

void InputChannelPairsDropDownsManager::restoreFromDeviceSetup (bool apply)
{
    rebuildComboBoxes();
    if (settings == nullptr || ! settings->hasSetting (SettingIds::inputRoutingMode))
        return;

    int mode = settings->getValue (SettingIds::inputRoutingMode).getInt();
    if (mode < 0 || mode > 5)
        mode = 0;
    const auto& order = inputOrderForMode (mode);
    const auto setup = deviceManager.getAudioDeviceSetup();
    selection = { 0, 0, 0 };
    const int highest = setup.inputChannels.getHighestBit();
    size_t k = 0;
    for (int p = 0; 2 * p <= highest && k < order.size(); ++p)
        if (setup.inputChannels[2 * p] || setup.inputChannels[2 * p + 1])
            selection[(size_t) order[k++]] = p + 1;
    for (int input = 0; input < 3; ++input)
        showSelection (input);
    if (apply)
        applySelections();
    readBack = true;
}

void InputChannelPairsDropDownsManager::languageChanged (babylon::Localisation&) { rebuildComboBoxes(); }
} // namespace druvo
