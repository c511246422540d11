// The deck panel's ties to its settings, the loaded layout and the control
// centre's take-over: the deck's zoom, scroll mode, pitch mode and pitch
// range settings, the pitch-range selector of the skin, the deck block's
// colour, the zoom buttons and the pitch slider's take-over mark.

#include <druvo/deck_panel/druvo_PlayerPanel.h>

#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/deck_panel/druvo_PlayerPanelControls.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/deck_panel/druvo_TempoEditor.h>
#include <druvo/deck_panel/druvo_TimeDisplay.h>
#include <druvo/waveform/druvo_WaveformView.h>

#include <maquillage/maquillage_LayoutComponent.h>

#include <cmath>

namespace druvo
{
namespace ids = PlayerControlIds;
using control::ControlValue;

namespace
{
const char* const pitchRangeTexts[] = { "4%", "6%", "8%", "10%", "16%", "32%", "100%" };

int intOf (const settings::PropertyValue& v, int fallback)
{
    return v.isInt() ? v.getInt() : v.isDouble() ? (int) std::lround (v.getDouble()) : fallback;
}

bool boolOf (settings::SettingsManager& manager, int32_t id)
{
    if (! manager.hasSetting (id))
        return false;
    const auto& v = manager.getValue (id);
    return v.isBool() ? v.getBool() : v.isInt() && v.getInt() != 0;
}

juce::ComboBox* findComboBox (juce::Component* c)
{
    if (c == nullptr)
        return nullptr;
    if (auto* box = dynamic_cast<juce::ComboBox*> (c))
        return box;
    for (auto* child : c->getChildren())
        if (auto* box = findComboBox (child))
            return box;
    return nullptr;
}
} // namespace

PlayerPanel::DeckSettingIds PlayerPanel::getDeckSettingIds (bool deckA) noexcept
{
    if (deckA)
        return { (int32_t) 0xff02004d, (int32_t) 0xff02004f, SettingIds::pitchModePlayerA, SettingIds::pitchRangePlayerA };
    return { (int32_t) 0xff02004e, (int32_t) 0xff020050, SettingIds::pitchModePlayerB, SettingIds::pitchRangePlayerB };
}

juce::Colour PlayerPanel::getDeckColour() const noexcept
{
    return isDeckA() ? juce::Colour (240, 200, 48) : juce::Colour (240, 70, 48);
}

juce::Component* PlayerPanel::findDeckBlock() const
{
    auto* layout = maquillage::LayoutManager::getInstance();
    return layout != nullptr ? layout->findComponentById (isDeckA() ? "playerA" : "playerB") : nullptr;
}

void PlayerPanel::updateDeckBlock()
{
    if (auto* block = findDeckBlock())
        block->setColour (deckBlockColourId, getDeckColour());
    loops.resetLoopSize();
    deck.sendCurrentState (this);
    // A layout shows what it places: the edit buttons stay hidden with the editor.
    if (! gridController->isEditorShown())
        gridController->setEditButtonsVisible (false);
}

//==============================================================================
void PlayerPanel::attachPitchRangeSelector (juce::ComboBox* selector)
{
    if (pitchRangeSelector != nullptr)
        pitchRangeSelector->onChange = nullptr;
    pitchRangeSelector = selector;
    if (selector == nullptr)
        return;
    selector->clear (juce::dontSendNotification);
    for (int i = 0; i < 7; ++i)
        selector->addItem (pitchRangeTexts[i], i + 1);
    selector->setSelectedId (1, juce::dontSendNotification);
    selector->onChange = [this] {
        const int k = pitchRangeSelector != nullptr ? pitchRangeSelector->getSelectedId() : 0;
        if (k < 1 || k > 7)
            return;
        const auto rangeId = getDeckSettingIds (isDeckA()).pitchRange;
        if (settings != nullptr && settings->hasSetting (rangeId))
        {
            if (k != intOf (settings->getValue (rangeId), -1) + 1)
                settings->setValue (rangeId, settings::PropertyValue (k - 1));
        }
        else
        {
            deck.setPitchRangeIndex (k - 1);
        }
    };
    if (auto* p = processor())
        pitchRangeChanged (&deck, p->getPitchRangeIndex());
}

void PlayerPanel::updatePitchRangeItems()
{
    auto* p = processor();
    if (pitchRangeSelector == nullptr || p == nullptr)
        return;
    const int narrowest = p->selectPitchRange (p->getPitchRatio());
    for (int i = 0; i < 7; ++i)
        pitchRangeSelector->setItemEnabled (i + 1, p->isPitchRangeAllowed (i) && i >= narrowest);
}

void PlayerPanel::showTempo (double bpm)
{
    auto* editor = widgets != nullptr ? dynamic_cast<TempoEditor*> (widgets->bpmDisplay.get()) : nullptr;
    if (editor != nullptr && std::abs (editor->getTempo() - bpm) > std::ldexp (1.0, -52))
        editor->setTempo ((float) bpm);
}

//==============================================================================
int PlayerPanel::zoomStepsFor (const juce::ModifierKeys& modifiers) noexcept
{
    if (modifiers.isShiftDown())
        return 1;
    if (modifiers.isCtrlDown())
        return 4;
    return 2;
}

void PlayerPanel::zoomClicked (int direction, const juce::ModifierKeys& modifiers)
{
    auto* view = widgets != nullptr ? widgets->waveform.get() : nullptr;
    if (view == nullptr)
        return;
    if (direction > 0)
        view->zoomIn (zoomStepsFor (modifiers));
    else if (direction < 0)
        view->zoomOut (zoomStepsFor (modifiers));
    else
        view->resetZoom();
}

//==============================================================================
void PlayerPanel::settingChanged (settings::SettingsManager& changedManager, int32_t id)
{
    const auto deckIds = getDeckSettingIds (isDeckA());
    if (id == deckIds.pitchRange)
    {
        const int v = intOf (changedManager.getValue (id), 6);
        if (v > 6)
            changedManager.setValue (id, settings::PropertyValue (6));
        else if (v < 0)
            changedManager.setValue (id, settings::PropertyValue (0));
        else
            deck.setPitchRangeIndex (v);
        return;
    }
    if (id == deckIds.pitchMode)
    {
        const int v = intOf (changedManager.getValue (id), 0);
        if (auto* button = widgets != nullptr ? dynamic_cast<DruvoButton*> (widgets->pitchMode.get()) : nullptr)
            button->setState (v, false);
        deck.setPitchMode (v == 1 || v == 2 ? v : 0);
        return;
    }
    if (id == deckIds.scale)
    {
        const auto& v = changedManager.getValue (id);
        if (widgets != nullptr && widgets->waveform != nullptr && (v.isDouble() || v.isInt()))
            widgets->waveform->setZoom (v.isDouble() ? v.getDouble() : (double) v.getInt());
        return;
    }
    if (id == deckIds.scrollMode)
    {
        if (widgets != nullptr && widgets->scrollMode != nullptr)
            widgets->scrollMode->setToggleState (intOf (changedManager.getValue (id), 2) == 1, juce::sendNotificationSync);
        return;
    }
    const int32_t routing[] = { SettingIds::controlDeckLeft, SettingIds::controlDeckRight,
                                isDeckA() ? SettingIds::leftDeckControlsA : SettingIds::leftDeckControlsB,
                                isDeckA() ? SettingIds::rightDeckControlsA : SettingIds::rightDeckControlsB };
    if (std::find (std::begin (routing), std::end (routing), id) != std::end (routing))
        applyExternalControlRouting();
}

void PlayerPanel::applyExternalControlRouting()
{
    if (settings == nullptr)
        return;
    auto& m = *settings;
    const bool external = (boolOf (m, SettingIds::controlDeckLeft)
                           && boolOf (m, isDeckA() ? SettingIds::leftDeckControlsA : SettingIds::leftDeckControlsB))
                          || (boolOf (m, SettingIds::controlDeckRight)
                              && boolOf (m, isDeckA() ? SettingIds::rightDeckControlsA : SettingIds::rightDeckControlsB));
    auto* layout = maquillage::LayoutManager::getInstance();
    if (layout != nullptr && layout->isLayoutLoaded())
        layout->switchCase (isDeckA() ? "controlA" : "controlB", external ? "extern" : "intern");
}

void PlayerPanel::layoutLoaded (maquillage::LayoutManager* layout)
{
    if (layout == nullptr)
        return;
    attachPitchRangeSelector (findComboBox (layout->findComponentById (isDeckA() ? "pitchRangeSelectorA" : "pitchRangeSelectorB")));
    updateDeckBlock();
    applyExternalControlRouting();
}

void PlayerPanel::layoutAboutToLoad (maquillage::LayoutManager*)
{
    attachPitchRangeSelector (nullptr);
}

void PlayerPanel::layoutBoxChanged (maquillage::LayoutManager*, maquillage::LayoutComponent*)
{
    if (gridController != nullptr && ! gridController->isEditorShown())
        gridController->setEditButtonsVisible (false);
}

void PlayerPanel::takeOverChanged (const control::ControlAddress& address, const ControlValue& controllerValue,
                                   const ControlValue&)
{
    if (address.getFamily() != control::PlayerFamily || address.getIndex() != getDeviceIndex()
        || address.getControl() != ids::pitchValue)
        return;
    if (auto* slider = widgets != nullptr ? dynamic_cast<DruvoSlider*> (widgets->pitchSlider.get()) : nullptr)
        slider->setTakeOverValue (controllerValue.getDouble());
}

void PlayerPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (widgets == nullptr)
        return;
    if (auto* time = dynamic_cast<TimeDisplay*> (widgets->timeDisplay.get()); time != nullptr && source == time)
    {
        sendControl (ids::timeDisplayMode, ControlValue::logic (time->isRemaining()));
        return;
    }
    if (widgets->waveform != nullptr && source == widgets->waveform.get() && settings != nullptr)
    {
        const auto deckIds = getDeckSettingIds (isDeckA());
        settings->setValue (deckIds.scale, settings::PropertyValue (widgets->waveform->getZoom()));
        settings->setValue (deckIds.scrollMode, settings::PropertyValue (widgets->waveform->getScrollMode()));
    }
}
} // namespace druvo
