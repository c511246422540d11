#include <lube/types/lube_Style.h>
#include <lube/types/lube_ColumnWidths.h>
#include <lube/types/lube_Value.h>

#include <cmath>

namespace lube
{
Style::Style() : font (14.0f), textColour (juce::Colours::black), justification (juce::Justification::centredLeft) {}

juce::LookAndFeel& Style::getLookAndFeel() const
{
    if (auto* lf = lookAndFeel.get())
        return *lf;
    return juce::LookAndFeel::getDefaultLookAndFeel();
}

void Style::drawText (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& text) const
{
    g.setFont (font);
    g.setColour (textColour);
    g.drawText (text, area, justification, true);
}

namespace
{
const Style* installedDefaultStyle = nullptr;

int32_t textWidth (const juce::Font& font, const juce::String& text)
{
    return (int32_t) std::ceil (font.getStringWidthFloat (text));
}
} // namespace

void Style::getTextWidths (const juce::String& text, ColumnWidths& widths) const
{
    const auto normal = textWidth (font, text);
    if (normal == 0)
        return;
    const auto small = textWidth (font.withHeight (font.getHeight() * smallFactor), text);
    const auto large = textWidth (font.withHeight (font.getHeight() * largeFactor), text);
    widths.set (small, normal, large);
}

bool Style::operator== (const Style& other) const
{
    return font == other.font && smallFactor == other.smallFactor && largeFactor == other.largeFactor
           && textColour == other.textColour && justification == other.justification && highlighted == other.highlighted
           && lookAndFeel.get() == other.lookAndFeel.get();
}

namespace
{
// The style in force when the program installed none. It goes with the
// framework's shut-down objects, not with the statics: its font keeps the
// typeface it was drawn with, and a typeface that outlives the framework is
// reported as leaked by the framework's leak detector.
class BuiltInStyle : private juce::DeletedAtShutdown
{
public:
    static const Style& get()
    {
        if (instance == nullptr)
            instance = new BuiltInStyle();
        return instance->style;
    }
    ~BuiltInStyle() override { instance = nullptr; }

private:
    BuiltInStyle() = default;

    Style style;
    static BuiltInStyle* instance;
};
BuiltInStyle* BuiltInStyle::instance = nullptr;
} // namespace

const Style& Style::getDefault()
{
    return installedDefaultStyle != nullptr ? *installedDefaultStyle : BuiltInStyle::get();
}

void Style::setDefault (const Style* style) noexcept
{
    installedDefaultStyle = style;
}

void measureValue (const Value& value, ColumnWidths& widths, const Style& style)
{
    // A void value has nothing to show, so it asks for no width.
    if (value.isVoid())
        return;
    if (value.isPresentable())
        value.getWidths (widths, style);
    else if (value.isPrettyPrintable())
        style.getTextWidths (value.getPresentationText(), widths);
    else if (value.isSerializable())
        style.getTextWidths (value.serialize(), widths);
}

void drawValue (const Value& value, juce::Graphics& g, const juce::Rectangle<int>& area, const Style& style)
{
    if (value.isPresentable())
        value.paint (g, area, style);
    else if (value.isPrettyPrintable())
        style.drawText (g, area, value.getPresentationText());
    else if (value.isSerializable())
        style.drawText (g, area, value.serialize());
}
}
