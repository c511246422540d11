#include "gorvi_TracksRack.h"

#include <control/control_ControlCenter.h>
#include <control/control_ControlInfo.h>
#include <services/services_Services.h>

#include <mutex>

namespace gorvi
{
namespace
{
template <class Owner, void (Owner::*method) (int)>
class IntegerInput final : public control::IntegerInputControl
{
public:
    explicit IntegerInput (Owner& o) : Control (control::ControlValue::integerType), owner (o) {}
    void setInteger (int v) override { (owner.*method) (v); }
    Owner& owner;
};

std::mutex rackLock;
TracksRackBrowsableContainer* rack = nullptr;
} // namespace

void broadcastSelectionChanged()
{
    if (auto* centre = program::getControlCenter())
        centre->broadcastState (control::ControlState (
            control::ControlAddress (control::TrackerFamily, trackerIndex, (juce::uint8) TracksRackBrowsableContainer::selectionChanged),
            control::ControlValue::trigger()));
}

TracksRackBrowsableContainer::TracksRackBrowsableContainer()
{
    using Rack = TracksRackBrowsableContainer;
    setIdentity (control::TrackerFamily, trackerIndex, tracksRackName);
    addControl (changeActiveBrowsable, new IntegerInput<Rack, &Rack::changeActiveBy> (*this), "ChangeActiveBrowsable",
                "Change the Active Browsable", control::ControlInfo::Input, false);
    addControl (browseActiveBrowsable, new IntegerInput<Rack, &Rack::browseActiveBy> (*this), "BrowseActiveBrowsable",
                "Browse the Active Browsable", control::ControlInfo::Input, false);
    addControl (primaryAction, new control::TriggerMethodInputControl<Rack> (*this, &Rack::performPrimary),
                "PerformPrimaryActionOnActiveBrowsable", "Perform Primary Action On Active Browsable",
                control::ControlInfo::Input, false);
    addControl (secondaryAction, new control::TriggerMethodInputControl<Rack> (*this, &Rack::performSecondary),
                "PerformActionBOnActiveBrowsable", "Perform Secondary Action On Active Browsable",
                control::ControlInfo::Input, false);
    addControl (tertiaryAction, new IntegerInput<Rack, &Rack::performTertiary> (*this), "PerformActionCOnActiveBrowsable",
                "Perform Tertiary Action On Active Browsable", control::ControlInfo::Input, false);
}

TracksRackBrowsableContainer::~TracksRackBrowsableContainer()
{
    const std::lock_guard<std::mutex> held (rackLock);
    if (rack == this)
        rack = nullptr;
}

TracksRackBrowsableContainer* TracksRackBrowsableContainer::getInstance()
{
    const std::lock_guard<std::mutex> held (rackLock);
    if (rack == nullptr)
        rack = new TracksRackBrowsableContainer();
    return rack;
}

juce::String TracksRackBrowsableContainer::getActiveBrowsableTitle()
{
    auto* element = getActive();
    return element != nullptr ? element->getTitle() : juce::String();
}

void TracksRackBrowsableContainer::getActiveBrowsableItems (juce::StringArray& lines, int& itemIndex, int flags)
{
    if (auto* element = getActive())
        element->getItems (lines, itemIndex, flags);
    else
        lines.clear();
}

void TracksRackBrowsableContainer::getActiveBrowsableLines (std::vector<skarn::BrowseLine>& lines, int& itemIndex, int flags)
{
    if (auto* element = getActive())
        element->getLines (lines, itemIndex, flags);
    else
        lines.clear();
}

juce::Image TracksRackBrowsableContainer::getActiveBrowsableImage()
{
    auto* element = getActive();
    return element != nullptr ? element->getBrowsingPicture() : juce::Image();
}

void TracksRackBrowsableContainer::changeActiveBy (int step)
{
    if (step == 0)
        return;
    browse (step);
    broadcastSelectionChanged();
}

void TracksRackBrowsableContainer::browseActiveBy (int step)
{
    if (auto* element = getActive())
        element->browseActive (step);
}

void TracksRackBrowsableContainer::performPrimary()
{
    if (auto* element = getActive())
        element->performPrimaryAction();
}

void TracksRackBrowsableContainer::performSecondary()
{
    if (auto* element = getActive())
        element->performActionB();
}

void TracksRackBrowsableContainer::performTertiary (int value)
{
    if (auto* element = getActive(); element != nullptr && ! element->performActionC (value))
        changeActiveBy (1);
}
} // namespace gorvi
