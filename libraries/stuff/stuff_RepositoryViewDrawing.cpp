#include <stuff/stuff_RepositoryViewDrawing.h>

#include <stuff/stuff_RepositoryLookAndFeel.h>

namespace stuff
{
namespace
{
class PlainDrawing : public RepositoryViewDrawing
{
public:
    std::unique_ptr<juce::Button> createSpotlightSearchButton() override
    {
        auto b = std::make_unique<juce::TextButton> (juce::String(), juce::translate ("Active Properties"));
        b->setButtonText (juce::String::fromUTF8 ("\xe2\x96\xbe"));
        return b;
    }

    std::unique_ptr<juce::Button> createSpotlightClearButton() override
    {
        auto b = std::make_unique<juce::TextButton>();
        b->setButtonText ("x");
        return b;
    }

    void drawSpotlightBox (juce::Graphics& g, int width, int height, bool focused) override
    {
        const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height).reduced (0.5f);
        g.setColour (juce::Colour (0xff1e1e1e));
        g.fillRoundedRectangle (area, (float) height * 0.5f);
        g.setColour (focused ? juce::Colour (0xff8a8a8a) : juce::Colour (0xff505050));
        g.drawRoundedRectangle (area, (float) height * 0.5f, 1.0f);
    }

    void drawTableHeaderColumnLines (juce::Graphics& g, int width, int height, const juce::Array<juce::Rectangle<int>>& columns) override
    {
        g.setColour (juce::Colour (0xff2c2c2b));
        g.fillRect (0, 0, width, height);
        g.setColour (juce::Colour (0xff101010));
        for (const auto& c : columns)
            g.drawVerticalLine (c.getRight() - 1, 0.0f, (float) height);
        g.drawHorizontalLine (height - 1, 0.0f, (float) width);
    }

    void drawSubtleResizerBar (juce::Graphics& g, int width, int height, bool vertical, bool, bool) override
    {
        g.setColour (juce::Colour (0xff101010));
        if (vertical)
            g.drawVerticalLine (0, 0.0f, (float) height);
        else
            g.drawHorizontalLine (0, 0.0f, (float) width);
    }
};
}

RepositoryViewDrawing& getRepositoryViewDrawing (juce::LookAndFeel& lookAndFeel)
{
    if (auto* own = dynamic_cast<RepositoryViewDrawing*> (&lookAndFeel))
        return *own;
    if (auto* repository = dynamic_cast<RepositoryLookAndFeel*> (&lookAndFeel))
        return repository->getViewDrawing();
    static PlainDrawing plain;
    return plain;
}
}
