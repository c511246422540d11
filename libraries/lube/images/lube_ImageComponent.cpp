#include <lube/images/lube_ImageComponent.h>

namespace lube
{
ImageComponent::ImageComponent() : juce::Component ("ImageComponent"), pipes::ComponentPortHolder (static_cast<juce::Component&> (*this))
{
    setInterceptsMouseClicks (false, false);
    addPort (&image);
}

ImageComponent::~ImageComponent()
{
    removePort (&image);
}

juce::Image ImageComponent::getShownImage()
{
    auto held = image.getReference();
    return held != nullptr ? held->getImage() : juce::Image();
}

void ImageComponent::paint (juce::Graphics& g)
{
    const auto picture = getShownImage();
    if (picture.isNull())
        return;
    g.drawImageAt (picture, (getWidth() - picture.getWidth()) / 2, (getHeight() - picture.getHeight()) / 2);
}
}
