#include <lube/images/lube_ComponentBlinker.h>

namespace lube
{
ComponentBlinker::ComponentBlinker()
    : juce::Component ("ComponentBlinker"), clock (new Clock()), lfo (new Lfo()), blender (new ImageMaskBlender()),
      resizer (new ImageResizer())
{
    setInterceptsMouseClicks (false, false);
    blinking.setValue (false);
    clock->interval.setValue (100);
    clock->stop.fire();
    lfo->trigger.connect (&clock->stop, false);
    lfo->time.connect (&clock->time, true);
    lfo->waveform.setValue (Lfo::triangle);
    lfo->offset.setValue (0.4f);
    lfo->amplitude.setValue (0.3f);
    lfo->phase.setValue (0.75f);
    blender->mask.connect (&resizer->resized, true);
    blender->level.connect (&lfo->value, true);
    tick.connect (&clock->tick, false);
    blinking.addListener (this);
    tick.addListener (this);
}

ComponentBlinker::~ComponentBlinker()
{
    blinking.removeListener (this);
    tick.removeListener (this);
}

void ComponentBlinker::portChanged (pipes::ConnectionPortBase*)
{
    if (blinking.getValue())
        clock->start.fire();
    else
        clock->stop.fire();
    tick.update();
    repaint();
}

void ComponentBlinker::paintOverChildren (juce::Graphics& g)
{
    if (! blinking.getValue())
        return;
    auto picture = blender->blended.getReference();
    if (picture == nullptr || ! picture->hasImage())
        return;
    const auto image = picture->getImage();
    g.drawImageAt (image, (getWidth() - image.getWidth()) / 2, (getHeight() - image.getHeight()) / 2);
}

void ComponentBlinker::resized()
{
    if (auto* child = getChildComponent (0))
        child->setBounds (getLocalBounds());
}
}
