#include <druvo/widgets/druvo_LayoutBoxes.h>

#include <druvo/widgets/druvo_Palette.h>

namespace druvo
{
ColorLayer::ColorLayer (juce::Colour c) : colour (c)
{
    setBufferedToImage (true);
}

void ColorLayer::paint (juce::Graphics& g)
{
    g.fillAll (colour);
}

//==============================================================================
SlicedImageLayer::SlicedImageLayer (const juce::Image& image, int cutRow, int cutColumn)
{
    setInterceptsMouseClicks (false, true);
    sliced.setImage (image, cutRow, cutColumn);
}

void SlicedImageLayer::resized()
{
    sliced.setSize (getWidth(), getHeight());
}

void SlicedImageLayer::paint (juce::Graphics& g)
{
    if (isOpaque())
        g.fillAll (juce::Colour (255, 0, 0));
    sliced.draw (g);
}

//==============================================================================
DeviceLabelComponent::DeviceLabelComponent (const juce::String& labelText, bool isVerticalLabel)
    : vertical (isVerticalLabel), text (labelText)
{
    setBufferedToImage (true);
}

void DeviceLabelComponent::paint (juce::Graphics& g)
{
    g.setColour (Palette::orange());
    g.setFont (juce::Font (vertical ? 11.0f : 13.0f, juce::Font::bold | juce::Font::italic));
    ComponentSlot::paintLabel (g, text, vertical ? verticalAngle : horizontalAngle, getLocalBounds());
}

//==============================================================================
void BoxBuilder::addImage (const void* data, size_t size, int cutRow, int cutColumn)
{
    addImage (juce::ImageCache::getFromMemory (data, (int) size), cutRow, cutColumn, false);
}

void BoxBuilder::addOpaqueImage (const void* data, size_t size, int cutRow, int cutColumn)
{
    addImage (juce::ImageCache::getFromMemory (data, (int) size), cutRow, cutColumn, true);
}

void BoxBuilder::addImage (const juce::Image& image, int cutRow, int cutColumn, bool opaque)
{
    auto* layer = new SlicedImageLayer (image, cutRow, cutColumn);
    layer->setOpaque (opaque);
    addChild (layer);
}

void BoxBuilder::addColour (juce::Colour colour)
{
    addChild (new ColorLayer (colour));
}
} // namespace druvo
