#pragma once

// Shows the picture of its image input at the picture's own size, centred in
// its bounds. Changes reach it through a component port holder, so a hidden
// one does no work until it shows again; painting reads the port itself.

#include <lube/images/lube_ImageFilters.h>

#include <pipes/pipes_ComponentPortHolder.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace lube
{
class ImageComponent : public juce::Component, private pipes::ComponentPortHolder
{
public:
    ImageComponent();
    ~ImageComponent() override;

    void paint (juce::Graphics& g) override;

    /** The picture on show now (read from the port), or the null image. */
    juce::Image getShownImage();

    pipes::Input<ImagePort> image;

private:
    juce::String getPortHolderName() const override { return "ImageComponent"; }
    void portsChanged() override { repaint(); }
};
}
