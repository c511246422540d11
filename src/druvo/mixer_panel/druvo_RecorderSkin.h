#pragma once

// The widgets of the recorder panel, made by a skin so that the panel can be
// given another look without changing its logic. The caller owns what the
// skin makes; the skin keeps nothing and may go as soon as the panel is built.

#include <druvo/session_parts/druvo_Skin.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace druvo
{
class DruvoSlider;

class RecorderSkin : public Skin
{
public:
    ~RecorderSkin() override = default;
    /** The start/stop button ("Record", two states). */
    virtual std::unique_ptr<juce::Button> createRecordButton (juce::Rectangle<int> area) = 0;
    /** The level meter of the auxiliary input. */
    virtual std::unique_ptr<juce::Component> createAuxVuMeter() = 0;
    /** The gain of the auxiliary input. */
    virtual std::unique_ptr<DruvoSlider> createAuxGain() = 0;
};

class DefaultRecorderSkin : public RecorderSkin
{
public:
    std::unique_ptr<juce::Button> createRecordButton (juce::Rectangle<int> area) override;
    std::unique_ptr<juce::Component> createAuxVuMeter() override;
    std::unique_ptr<DruvoSlider> createAuxGain() override;

private:
    JUCE_LEAK_DETECTOR (DefaultRecorderSkin)
};
} // namespace druvo
