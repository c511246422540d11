#include <druvo/deck_panel/druvo_ExternalControlHud.h>

#include <druvo/controllers/druvo_ExternalControlLayoutSwitcher.h>
#include <druvo/deck_engine/druvo_ControlMediaManager.h>
#include <druvo/deck_panel/druvo_ExternalControlWidgets.h>

#include <maquillage/maquillage_LayoutManager.h>

namespace druvo
{
ExternalControlHud::ExternalControlHud (int hudSide, settings::SettingsManager* settings, ControlMediaManager* media,
                                        juce::AudioDeviceManager* deviceManager)
    : side (hudSide == 1 ? 1 : 0), engine (media)
{
    ExternalControlLayoutSwitcher::getInstance (settings);
    auto* layout = maquillage::LayoutManager::getInstance();

    deckA = std::make_unique<DeckControlButton> (side, true, settings, deviceManager);
    deckB = std::make_unique<DeckControlButton> (side, false, settings, deviceManager);
    if (layout != nullptr)
    {
        layout->registerComponentPlugin (deckA.get(), idOf ("aDeck", side));
        layout->registerComponentPlugin (deckB.get(), idOf ("bDeck", side));
    }

    phaseMeter = new ExternalControlPhaseMeter (side, settings, deviceManager);
    if (engine != nullptr)
        engine->addPhaseMeter (phaseMeter, side);

    levelMeter = std::make_unique<ExternalControlVuMeter> (side, settings);
    if (layout != nullptr)
        layout->registerComponentPlugin (levelMeter.get(), idOf ("qualityMeter", side));
    if (engine != nullptr)
        engine->setLevelMeter (levelMeter.get(), side);

    deckView = std::make_unique<DeckComponent> (side, settings);
    if (layout != nullptr)
        layout->registerComponentPlugin (deckView.get(), side == 0 ? "extControlLeft" : "extControlRight");
    if (engine != nullptr)
        engine->setDeckView (deckView.get(), side);
    // The deck view shows the scope in its phase views and owns it.
    deckView->setPhaseMeter (phaseMeter);
}

ExternalControlHud::~ExternalControlHud()
{
    // The engine stops feeding them before they go; the skin lets go of them.
    if (engine != nullptr)
    {
        engine->removePhaseMeter (phaseMeter, side);
        engine->setLevelMeter (nullptr, side);
        engine->setDeckView (nullptr, side);
    }
    if (auto* layout = maquillage::LayoutManager::getInstance())
        for (juce::Component* c : { (juce::Component*) deckA.get(), (juce::Component*) deckB.get(),
                                    (juce::Component*) levelMeter.get(), (juce::Component*) deckView.get() })
            layout->getFactory().unregisterNativeComponent (c);
    deckView.reset(); // and the scope with it
    phaseMeter = nullptr;
    deckA.reset();
    deckB.reset();
    levelMeter.reset();
}

void ExternalControlHud::autoplayStateChanged (bool running)
{
    for (auto* button : { deckA.get(), deckB.get() })
        button->setControlled (! running);
}
} // namespace druvo
