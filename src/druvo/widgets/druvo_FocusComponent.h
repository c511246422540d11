#pragma once

// A picture per state: the skins' focus indicators of the decks, the mixer
// and the samplers.

#include <skarn/skarn_ImageMap.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
class FocusComponent : public juce::Component
{
public:
    FocusComponent() = default;
    ~FocusComponent() override = default;

    /** Stores the state's picture and repaints, unless it holds that picture already. */
    void setImage (int state, const juce::Image& image);
    juce::Image getImage (int imageState) const { return images.get (imageState); }
    void setState (int newState);
    int getState() const noexcept { return state; }

    void paint (juce::Graphics&) override;

private:
    skarn::ImageMap images;
    int state = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusComponent)
};
}
