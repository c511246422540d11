#include "skarn_Browsable.h"

#include <skarn/skarn_SkarnBaseLookAndFeel.h>
#include <skarn/skarn_TransientInfo.h>

#include <algorithm>

namespace skarn
{
Browsable::~Browsable()
{
    if (container != nullptr)
        container->removeBrowsable (this);
}

void Browsable::getLines (std::vector<BrowseLine>& lines, int& index, int flags)
{
    juce::StringArray texts;
    for (size_t i = 0; i < lines.size(); ++i)
        texts.add ({});
    getItems (texts, index, flags);
    lines.assign ((size_t) texts.size(), {});
    for (int i = 0; i < texts.size(); ++i)
        lines[(size_t) i].text = texts[i];
}

BrowsableContainer::~BrowsableContainer()
{
    for (auto* e : elements)
        e->container = nullptr;
}

void BrowsableContainer::addBrowsable (Browsable* element)
{
    if (element == nullptr || std::find (elements.begin(), elements.end(), element) != elements.end())
        return;
    elements.push_back (element);
    element->container = this;
    if (active < 0)
    {
        active = 0;
        element->setFlashOnActivation (false);
        element->setActive (true);
    }
}

void BrowsableContainer::removeBrowsable (Browsable* element)
{
    const auto found = std::find (elements.begin(), elements.end(), element);
    if (found == elements.end())
        return;
    const int index = (int) (found - elements.begin());
    element->container = nullptr;
    elements.erase (found);
    if (index == active)
        active = elements.empty() ? -1 : 0;
    else if (index < active)
        --active;
}

void BrowsableContainer::activate (Browsable* element, bool flash)
{
    const auto found = std::find (elements.begin(), elements.end(), element);
    if (found == elements.end() || (int) (found - elements.begin()) == active || ! element->canBeActivated())
        return;
    if (auto* old = getActive())
    {
        old->setFlashOnActivation (false);
        old->setActive (false);
    }
    active = (int) (found - elements.begin());
    element->setFlashOnActivation (flash);
    element->setActive (true);
}

void BrowsableContainer::browse (int step)
{
    const int count = (int) elements.size();
    if (count < 1 || step == 0)
        return;
    const int direction = step > 0 ? 1 : -1;
    const auto activatable = [this] (int i) { return elements[(size_t) i]->canBeActivated(); };

    int index = std::max (active, 0), found = -1;
    for (int remaining = std::abs (step); remaining > 0;)
    {
        index += direction;
        if (index < 0 || index >= count)
        {
            // Past the end: the first activatable one from the far side.
            for (int i = 0; i < count && found < 0; ++i)
                if (const int j = direction > 0 ? i : count - 1 - i; activatable (j))
                    found = j;
            break;
        }
        if (activatable (index) && --remaining == 0)
            found = index;
    }
    if (found < 0)
        return;
    if (auto* old = getActive())
    {
        old->setFlashOnActivation (false);
        old->setActive (false);
    }
    active = found;
    elements[(size_t) found]->setFlashOnActivation (true);
    elements[(size_t) found]->setActive (true);
}

BrowsableComponent::BrowsableComponent (juce::Component& p) : pane (p)
{
}

BrowsableComponent::~BrowsableComponent() = default;

void BrowsableComponent::activeStateChanged (bool nowActive)
{
    if (! nowActive || ! getFlashOnActivation())
        return;
    if (pane.getWantsKeyboardFocus() || pane.isShowing())
        pane.grabKeyboardFocus();
    if (hint == nullptr)
    {
        hint = std::make_unique<TransientInfo> (juce::String(), 300, false);
        pane.addAndMakeVisible (*hint);
        hint->setAlwaysOnTop (true);
    }
    // A pane under another look-and-feel flashes in the library's defaults.
    auto& lf = pane.getLookAndFeel();
    const auto colour = [&lf] (int id, juce::Colour fallback) { return lf.isColourSpecified (id) ? lf.findColour (id) : fallback; };
    hint->setBackgroundColour (colour (SkarnLookAndFeelColourCatalog::flashBackgroundColourId, juce::Colour (0x33FFFFFF)));
    hint->setOutlineColour (colour (SkarnLookAndFeelColourCatalog::flashOutlineColourId, juce::Colours::white));
    hint->setTextColour (colour (SkarnLookAndFeelColourCatalog::flashTextColourId, juce::Colours::white));
    hint->setBounds (pane.getLocalBounds());
    hint->toFront (false);
    hint->show ({});
}
} // namespace skarn
