#pragma once

// Hosts one child and, while its blinking port is true, paints a coloured
// picture over it whose opacity swings with a clock-driven LFO (a triangle
// between 0.1 and 0.7). The users connect the resizer's image and size, the
// blender's colour and the LFO's period.

#include <lube/animation/lube_Clock.h>
#include <lube/animation/lube_Lfo.h>
#include <lube/images/lube_ImageFilters.h>

#include <pipes/pipes_BoolPort.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace lube
{
class ComponentBlinker : public juce::Component, public pipes::ConnectionPortBaseListener
{
public:
    ComponentBlinker();
    ~ComponentBlinker() override;

    void portChanged (pipes::ConnectionPortBase* port) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void childrenChanged() override { resized(); }

    pipes::Input<pipes::BoolPort> blinking;
    pipes::Input<pipes::TriggerPort> tick;

    Clock& getClock() noexcept { return *clock; }
    Lfo& getLfo() noexcept { return *lfo; }
    ImageMaskBlender& getBlender() noexcept { return *blender; }
    ImageResizer& getResizer() noexcept { return *resizer; }

private:
    core::Ref<Clock> clock;
    core::Ref<Lfo> lfo;
    core::Ref<ImageMaskBlender> blender;
    core::Ref<ImageResizer> resizer;
};
}
