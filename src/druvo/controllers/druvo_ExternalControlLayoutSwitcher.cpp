#include <druvo/controllers/druvo_ExternalControlLayoutSwitcher.h>

#include <druvo/base/druvo_SettingIds.h>

#include <core/core_MessageThread.h>

namespace druvo
{
namespace
{
ExternalControlLayoutSwitcher* switcherInstance = nullptr;
bool switcherDeleted = false;
} // namespace

ExternalControlLayoutSwitcher* ExternalControlLayoutSwitcher::getInstance (settings::SettingsManager* settings)
{
    CORE_ASSERT_MESSAGE_THREAD;
    if (switcherInstance == nullptr && ! switcherDeleted)
        switcherInstance = new ExternalControlLayoutSwitcher (settings);
    return switcherInstance;
}

void ExternalControlLayoutSwitcher::deleteInstance()
{
    delete switcherInstance;
    switcherDeleted = false;
}

ExternalControlLayoutSwitcher::ExternalControlLayoutSwitcher (settings::SettingsManager* settings) : settingsManager (settings)
{
    if (settingsManager != nullptr)
        settingsManager->addListener (this);
}

ExternalControlLayoutSwitcher::~ExternalControlLayoutSwitcher()
{
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
    if (switcherInstance == this)
    {
        switcherInstance = nullptr;
        switcherDeleted = true;
    }
}

juce::String ExternalControlLayoutSwitcher::toggleScript (int controlDeck, bool shown)
{
    return "toggleExtControl('" + juce::String (controlDeck + 1) + "', " + (shown ? "1" : "0") + ");";
}

maquillage::LayoutManager* ExternalControlLayoutSwitcher::loadedLayout()
{
    auto* layout = maquillage::LayoutManager::getInstance();
    return layout != nullptr && layout->isLayoutLoaded() ? layout : nullptr;
}

void ExternalControlLayoutSwitcher::arrange (bool shouldBeRegular, bool evenIfShown)
{
    auto* layout = loadedLayout();
    if (layout == nullptr || (regular == shouldBeRegular && ! evenIfShown))
        return; // without a layout the arrangement remembered stays
    const juce::String caseId = shouldBeRegular ? "regular" : "goofy";
    layout->switchCase ("extControlLeftSwitch", caseId);
    layout->switchCase ("extControlRightSwitch", caseId);
    // The decks' own covers show the deck view that follows their deck.
    layout->switchCase ("coverSwitchA", caseId);
    layout->switchCase ("coverSwitchB", caseId);
    regular = shouldBeRegular;
}

void ExternalControlLayoutSwitcher::settingChanged (settings::SettingsManager& changed, int32_t id)
{
    using namespace SettingIds;
    const bool on = changed.getValue (id).getBool();
    if (id == controlDeckLeft || id == controlDeckRight)
    {
        if (auto* layout = loadedLayout())
            layout->evaluateScript (toggleScript (id == controlDeckLeft ? 0 : 1, on));
        return;
    }
    if (id == leftDeckControlsA || id == rightDeckControlsB)
    {
        if (on)
            arrange (true);
        return;
    }
    if (id == rightDeckControlsA || id == leftDeckControlsB)
        arrange (! on);
}

void ExternalControlLayoutSwitcher::layoutLoaded (maquillage::LayoutManager* layout)
{
    // A fresh layout shows its default cases, but each overlay's widgets sit
    // in whichever of their two places was built last: the cases are
    // switched once either way, which moves the widgets where they show.
    regular = true;
    if (layout == nullptr || ! layout->isLayoutLoaded())
        return;
    using namespace SettingIds;
    const auto get = [this] (int32_t id) { return settingsManager != nullptr && settingsManager->getValue (id).getBool(); };
    layout->evaluateScript (toggleScript (0, get (controlDeckLeft)));
    layout->evaluateScript (toggleScript (1, get (controlDeckRight)));
    arrange (! (get (leftDeckControlsB) || get (rightDeckControlsA)), true);
}
} // namespace druvo
