#include <lube/types/lube_Style.h>
#include <lube/types/lube_ColumnWidths.h>
#include <lube/types/lube_Value.h>

#include <cmath>
#include <unordered_map>

namespace lube
{
Style::Style() : font (14.0f), textColour (juce::Colours::black), justification (juce::Justification::centredLeft) {}

juce::LookAndFeel& Style::getLookAndFeel() const
{
    if (auto* lf = lookAndFeel.get())
        return *lf;
    return juce::LookAndFeel::getDefaultLookAndFeel();
}

namespace
{
// The glyphs of one line of value text, laid out as the framework's drawText
// lays it out before it places it, kept per font, text, size and
// justification: a table page draws the same texts in cells at many places,
// and the framework's own cache, keyed by place and small, misses on every
// cell. Drawing applies the framework's placing arithmetic, so the pixels are
// the same as its drawText's. Message thread only; gone with the framework's
// shut-down objects, since the fonts it keeps hold their typefaces.
class StyleTextLayouts : private juce::DeletedAtShutdown
{
public:
    static StyleTextLayouts& get()
    {
        if (instance == nullptr)
            instance = new StyleTextLayouts();
        return *instance;
    }
    ~StyleTextLayouts() override { instance = nullptr; }

    static bool canDraw (const juce::Font& font, juce::Justification justification)
    {
        // Spread-out lines and underlines take paths of their own in the
        // framework's drawing.
        return ! font.isUnderlined() && ! justification.testFlags (juce::Justification::horizontallyJustified)
               && juce::MessageManager::existsAndIsCurrentThread();
    }

    void draw (juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Rectangle<int> area,
               juce::Justification justification)
    {
        const auto& layout = find (font, text, area.getWidth(), area.getHeight(), justification);
        if (layout.arrangement.getNumGlyphs() == 0)
            return;
        const auto box = layout.bounds;
        const auto width = (float) area.getWidth(), height = (float) area.getHeight();
        float deltaX = (float) area.getX(), deltaY = (float) area.getY();
        if (justification.testFlags (juce::Justification::horizontallyCentred))
            deltaX += (width - box.getWidth()) * 0.5f - box.getX();
        else if (justification.testFlags (juce::Justification::right))
            deltaX += width - box.getRight();
        else
            deltaX -= box.getX();
        if (justification.testFlags (juce::Justification::top))
            deltaY -= box.getY();
        else if (justification.testFlags (juce::Justification::bottom))
            deltaY += height - box.getBottom();
        else
            deltaY += (height - box.getHeight()) * 0.5f - box.getY();

        // Each glyph goes to its place plus the delta, as moving the glyphs
        // by it would put it.
        layout.arrangement.draw (g, juce::AffineTransform::translation (deltaX, deltaY));
    }

private:
    StyleTextLayouts() = default;

    struct Layout
    {
        juce::GlyphArrangement arrangement; // not yet placed in a cell
        juce::Rectangle<float> bounds;
    };
    struct Key
    {
        juce::Font font;
        juce::String text;
        int width, height, flags;
        bool operator== (const Key& o) const
        {
            return width == o.width && height == o.height && flags == o.flags && text == o.text && font == o.font;
        }
    };
    struct KeyHash
    {
        size_t operator() (const Key& k) const noexcept
        {
            auto h = (size_t) k.text.hashCode64();
            for (const auto part : { (size_t) k.width, (size_t) k.height, (size_t) k.flags,
                                     (size_t) std::hash<float>() (k.font.getHeight()) })
                h = h * 1000003u ^ part;
            return h;
        }
    };

    const Layout& find (const juce::Font& font, const juce::String& text, int width, int height, juce::Justification justification)
    {
        Key key { font, text, width, height, justification.getFlags() };
        if (const auto it = layouts.find (key); it != layouts.end())
            return it->second;
        if (layouts.size() >= maxLayouts)
            layouts.clear();

        Layout layout;
        layout.arrangement.addCurtailedLineOfText (font, text, 0.0f, 0.0f, (float) width, true);
        if (const auto n = layout.arrangement.getNumGlyphs(); n > 0)
            layout.bounds = layout.arrangement.getBoundingBox (0, n, ! justification.testFlags (juce::Justification::horizontallyCentred));
        return layouts.emplace (std::move (key), std::move (layout)).first->second;
    }

    static constexpr size_t maxLayouts = 4096;
    std::unordered_map<Key, Layout, KeyHash> layouts;
    static StyleTextLayouts* instance;
};
StyleTextLayouts* StyleTextLayouts::instance = nullptr;
} // namespace

void Style::drawText (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& text) const
{
    g.setFont (font);
    g.setColour (textColour);
    if (text.isEmpty() || ! g.clipRegionIntersects (area))
        return;
    if (StyleTextLayouts::canDraw (font, justification))
        StyleTextLayouts::get().draw (g, font, text, area, justification);
    else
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
