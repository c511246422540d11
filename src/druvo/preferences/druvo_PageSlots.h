#pragma once

// A preference page placed in its window: a positioning box with one named
// slot at a layout rectangle, the page as the slot's only child.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace druvo
{
/** A new box that owns the page (possibly none) in the slot of that name at the rectangle. */
std::unique_ptr<juce::Component> wrapInSlot (std::unique_ptr<juce::Component> page, const juce::String& slotName,
                                             const juce::String& rectangle);

/** "audioSettingsComp" at "50%c 50%c 600 0M": 600 wide, centred, full height. */
std::unique_ptr<juce::Component> wrapInAudioSlot (std::unique_ptr<juce::Component> page);
/** "externalSettingsComp" at "50%c 50%c 600 520". */
std::unique_ptr<juce::Component> wrapInExternalSlot (std::unique_ptr<juce::Component> page);
/** "c" at "50%c 52%c 540 590". */
std::unique_ptr<juce::Component> wrapInCentreSlot (std::unique_ptr<juce::Component> page);
} // namespace druvo
