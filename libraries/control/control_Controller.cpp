#include "control_Controller.h"

namespace control
{
namespace
{
struct OverlayData
{
    const void* data = nullptr;
    int size = 0;
};

OverlayData& overlayData()
{
    static OverlayData d;
    return d;
}
} // namespace

BuiltinController::BuiltinController (const char* text, int length)
    : document (std::make_unique<XmlControllerDocument> (text, length, true))
{
    if (const auto& d = overlayData(); d.data != nullptr && d.size > 0)
        overlay = juce::Drawable::createFromImageData (d.data, (size_t) d.size);
}

void BuiltinController::setOverlayData (const void* data, int size)
{
    overlayData() = { data, size };
}

void BuiltinController::drawIcon (juce::Graphics& g, const juce::Rectangle<int>& area)
{
    const auto icon = document->getControllerInfo()->getIcon();
    if (! icon.isValid())
        return;
    const float side = (float) area.getWidth();
    const float scale = juce::jmin (1.0f, side / (float) juce::jmax (icon.getWidth(), icon.getHeight()));
    const float w = (float) icon.getWidth() * scale, h = (float) icon.getHeight() * scale;
    g.drawImage (icon, juce::Rectangle<float> ((float) area.getX() + (side - w) / 2, (float) area.getY() + (side - h) / 2, w, h));
}

void BuiltinController::drawOverlay (juce::Graphics& g, const juce::Rectangle<int>& area)
{
    if (overlay != nullptr)
        overlay->drawWithin (g, area.toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination, 1.0f);
}

CustomController::CustomController (const juce::File& file, int kind)
    : document (std::make_unique<XmlControllerDocument> (file, kind))
{
}

CustomController::CustomController (int kind) : document (std::make_unique<XmlControllerDocument> (kind))
{
}

void CustomController::drawIcon (juce::Graphics& g, const juce::Rectangle<int>& area)
{
    const auto icon = document->getControllerInfo()->getIcon();
    if (icon.isValid())
        g.drawImageWithin (icon, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}
} // namespace control
