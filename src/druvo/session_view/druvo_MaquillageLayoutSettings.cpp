#include <druvo/session_view/druvo_MaquillageLayoutSettings.h>

#include <maquillage/maquillage_LayoutComponent.h>

namespace druvo
{
namespace
{
// The toggler ids, in the order of the togglers array: the first two show
// the locators, the last two the covers.
const char* const layoutTogglerIds[] = { "memoryToggler1", "memoryToggler2", "coverTogglerA", "coverTogglerB" };

// The button a skin toggler holds: its first child, looked for through the
// proxies that scrolling containers put in between.
juce::Button* layoutTogglerButton (juce::Component* toggler)
{
    for (auto* c = toggler; c != nullptr;)
    {
        if (auto* button = dynamic_cast<juce::Button*> (c))
            return button;
        c = c->getNumChildComponents() > 0 ? c->getChildComponent (0) : nullptr;
    }
    return nullptr;
}
} // namespace

MaquillageLayoutSettings::MaquillageLayoutSettings (settings::SettingsManager* s, PartState state)
    : settings (s), partState (std::move (state)), layout (maquillage::LayoutManager::getInstance())
{
}

MaquillageLayoutSettings::MaquillageLayoutSettings (settings::SettingsManager* s, PartState state,
                                                    maquillage::LayoutManager& layoutToUse)
    : maquillage::LayoutManagerListener (layoutToUse), settings (s), partState (std::move (state)), layout (&layoutToUse)
{
}

MaquillageLayoutSettings::~MaquillageLayoutSettings()
{
    *alive = false;
    forgetTogglers();
}

int32_t MaquillageLayoutSettings::getWord() const
{
    if (settings != nullptr && settings->hasSetting (settingId))
        return settings->getValue (settingId).getInt();
    return word;
}

juce::StringArray MaquillageLayoutSettings::partsOf (Bit bit)
{
    switch (bit)
    {
        case extendedLineA: return { "extendedLineA" };
        case controlDecks:  return { "controlDeckA", "controlDeckB" };
        case controlDeckB:  return { "controlDeckB" };
        case syncZone:      return { "syncZone" };
        case samplerLineA:  return { "samplerLineA" };
        case fxLine:        return { "fxLine" };
        case session:       return { "session" };
        case hud:           return { "hud" };
    }
    return {};
}

void MaquillageLayoutSettings::refresh (Bit bit)
{
    if (! partState)
        return;
    bool found = false, anyShown = false, allShown = true;
    for (const auto& id : partsOf (bit))
    {
        bool shown = false;
        if (partState (id, shown))
        {
            found = true;
            anyShown = anyShown || shown;
            allShown = allShown && shown;
        }
        else
        {
            allShown = false;
        }
    }
    if (! found)
        return;

    // The covers count as shown when both control decks are.
    const bool shown = bit == controlDecks ? allShown : anyShown;
    const bool set = bitMeansShown (bit) ? shown : ! shown;
    word = set ? (getWord() | bit) : (getWord() & ~(int32_t) bit);
    if (settings != nullptr)
        settings->setValue (settingId, settings::PropertyValue (word));
}

void MaquillageLayoutSettings::storeLayoutState (int value)
{
    if (value < 1 || value > 128 || ! juce::isPowerOfTwo (value))
        return;
    refresh ((Bit) value);
}

void MaquillageLayoutSettings::layoutAboutToLoad (maquillage::LayoutManager*)
{
    forgetTogglers();
}

void MaquillageLayoutSettings::forgetTogglers()
{
    for (auto& toggler : togglers)
    {
        if (auto* button = toggler.getComponent())
            button->removeListener (this);
        toggler = nullptr;
    }
}

void MaquillageLayoutSettings::layoutLoaded (maquillage::LayoutManager*)
{
    auto* engine = layout.get();
    if (engine == nullptr || ! engine->isLayoutLoaded())
        return;

    word = getWord();
    const auto bit = [this] (Bit b) { return (word & b) != 0; };

    // Relayout requests wait until the whole word is applied.
    const auto previousState = engine->getState();
    engine->setState (1);

    engine->evaluateScript (bit (extendedLineA) ? "setLocatorsVisible(true);" : "setLocatorsVisible(false);");
    engine->evaluateScript (bit (controlDecks) ? "setCoversVisible(1);" : "setCoversVisible(0);");

    forgetTogglers();
    for (size_t k = 0; k < std::size (layoutTogglerIds); ++k)
        if (auto* button = layoutTogglerButton (engine->findComponentById (layoutTogglerIds[k])))
        {
            togglers[k] = button;
            button->addListener (this);
        }

    const auto show = [engine] (const char* id, bool visible)
    {
        if (auto* part = engine->findComponentById (id))
            part->getDescribedStyle().visible.assign (visible);
    };
    show ("syncZone", ! bit (syncZone));
    engine->evaluateScript (bit (samplerLineA) ? "setSamplersVisible(false);" : "setSamplersVisible(true);");
    show ("fxLine", ! bit (fxLine));
    show ("session", ! bit (session));
    show ("hud", ! bit (hud));

    engine->setState (previousState);
    if (previousState != 1)
    {
        engine->relayout (false);
        return;
    }
    // Called from inside a load, which ends its loading state after its
    // listeners: the layout pass follows at once after that.
    juce::MessageManager::callAsync ([this, stillAlive = std::weak_ptr<bool> (alive)]
    {
        if (auto flag = stillAlive.lock(); flag != nullptr && *flag)
            if (auto* current = layout.get(); current != nullptr && current->getState() != 1)
                current->relayout (false);
    });
}

void MaquillageLayoutSettings::buttonClicked (juce::Button* button)
{
    // The click's own script changes the parts: the word records what they
    // show once it has run.
    Bit bit;
    if (button == togglers[0].getComponent() || button == togglers[1].getComponent())
        bit = extendedLineA;
    else if (button == togglers[2].getComponent() || button == togglers[3].getComponent())
        bit = controlDecks;
    else
        return;

    juce::MessageManager::callAsync ([this, bit, stillAlive = std::weak_ptr<bool> (alive)]
    {
        if (auto flag = stillAlive.lock(); flag != nullptr && *flag)
            refresh (bit);
    });
}
} // namespace druvo
