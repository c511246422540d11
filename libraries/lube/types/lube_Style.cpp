#include <lube/types/lube_Style.h>
#include <lube/types/lube_ColumnWidths.h>
#include <lube/types/lube_Value.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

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
// The state of the framework's software renderer behind a Graphics, when it
// is one: what a text's pixels are blended from (place, clip, colour, target).
struct SoftwareRendererAccess : juce::LowLevelGraphicsSoftwareRenderer
{
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    using RectangleListClip = State::RectangleListRegionType;

    static State* getState (juce::LowLevelGraphicsContext& context)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context);
        if (renderer == nullptr)
            return nullptr;
        auto stackOf = &SoftwareRendererAccess::stack;
        return (renderer->*stackOf).operator->();
    }
};

// The pixel operations of one line of text as the software renderer performs
// them, kept so that drawing the same text again in the same colour and at
// the same sub-pixel places replays them instead of filling each glyph anew.
// Each glyph's fill blends one source pixel into each pixel it touches; a
// replay blends the same source pixels in the same order per pixel, so the
// result is the same to the bit.
struct TextPixels
{
    juce::uint32 colour = 0;                // the text colour's ARGB
    std::vector<juce::Point<int>> places;   // per drawn glyph: x in 1/256 px, y in px, from the base
    juce::Rectangle<int> glyphBounds;       // the glyphs' edge-table bounds, from the base
    juce::Rectangle<int> area;              // the pixels blended into, from the base
    std::vector<juce::PixelARGB> first;     // per pixel of the area its first source pixel (0: none)
    struct Later
    {
        int index;
        juce::PixelARGB pixel;
    };
    std::vector<Later> later;               // the blends into pixels already blended into, in order
    bool usable = false;

    size_t getBytes() const noexcept
    {
        return first.size() * sizeof (juce::PixelARGB) + later.size() * sizeof (Later) + places.size() * sizeof (juce::Point<int>);
    }
};

// Collects what the renderer's solid-colour fill of an edge table blends
// where: the same source pixel for each case of its fill.
struct BlendRecorder
{
    struct Blend
    {
        int x, y;
        juce::PixelARGB pixel;
    };
    juce::PixelARGB colour; // premultiplied
    std::vector<Blend>& blends;
    int y = 0;

    void setEdgeTableYPos (int newY) noexcept { y = newY; }
    void handleEdgeTablePixel (int x, int alphaLevel)
    {
        juce::PixelARGB p (0, 0, 0, 0);
        p.blend (colour, (juce::uint32) alphaLevel);
        add (x, 1, p);
    }
    void handleEdgeTablePixelFull (int x) { add (x, 1, colour); }
    void handleEdgeTableLine (int x, int width, int alphaLevel)
    {
        auto p = colour;
        p.multiplyAlpha (alphaLevel);
        add (x, width, p);
    }
    void handleEdgeTableLineFull (int x, int width) { add (x, width, colour); }

    void add (int x, int width, juce::PixelARGB p)
    {
        // A source pixel of nothing leaves its target as it is.
        if (p.getNativeARGB() == 0)
            return;
        for (int i = 0; i < width; ++i)
            blends.push_back ({ x + i, y, p });
    }
};

template <class PixelType>
void replayBlends (const TextPixels& pixels, juce::Image& image, juce::Point<int> base)
{
    const auto area = pixels.area + base;
    const juce::Image::BitmapData data (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        juce::Image::BitmapData::readWrite);
    const int width = area.getWidth();
    auto* source = pixels.first.data();
    for (int row = 0; row < area.getHeight(); ++row, source += width)
    {
        auto* line = data.getLinePointer (row);
        for (int x = 0; x < width; ++x)
            if (source[x].getNativeARGB() != 0)
                reinterpret_cast<PixelType*> (line + x * data.pixelStride)->blend (source[x]);
    }
    for (const auto& blend : pixels.later)
        reinterpret_cast<PixelType*> (data.getPixelPointer (blend.index % width, blend.index / width))->blend (blend.pixel);
}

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
        auto& layout = find (font, text, area.getWidth(), area.getHeight(), justification);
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
        const auto placing = juce::AffineTransform::translation (deltaX, deltaY);
        if (! replay (g, layout, font, placing))
            layout.arrangement.draw (g, placing);
    }

private:
    StyleTextLayouts() = default;

    struct Layout
    {
        juce::GlyphArrangement arrangement; // not yet placed in a cell
        juce::Rectangle<float> bounds;
        std::vector<int> glyphNumbers;      // of each glyph, in the font's typeface
        TextPixels pixels;                  // its latest drawing's blends
        int unkeptDrawings = 0;             // drawn since the blends last changed
    };

    // Room left and above the cell for glyphs that reach out of it: the
    // blends are kept at places that are never negative, where the
    // renderer's pixel arithmetic is the same as at any other place.
    static constexpr int margin = 64;

    // Draws the layout from the blends kept for it when the renderer would
    // blend exactly those; false when the framework has to draw it.
    bool replay (juce::Graphics& g, Layout& layout, const juce::Font& font, const juce::AffineTransform& placing)
    {
        auto* state = SoftwareRendererAccess::getState (g.getInternalContext());
        if (state == nullptr || state->clip == nullptr || ! state->transform.isOnlyTranslated || ! state->fillType.isColour())
            return false;
        const auto format = state->image.getFormat();
        if (format != juce::Image::ARGB && format != juce::Image::RGB)
            return false;
        auto* clip = dynamic_cast<SoftwareRendererAccess::RectangleListClip*> (state->clip.get());
        if (clip == nullptr)
            return false;

        const auto offset = state->transform.offset;
        const juce::Point<int> base (juce::roundToInt (placing.getTranslationX()) + offset.x - margin,
                                     juce::roundToInt (placing.getTranslationY()) + offset.y - margin);
        const bool hinted = font.getTypefacePtr() != nullptr && font.getTypefacePtr()->isHinted();

        // Where the renderer puts each glyph's edge table: its arithmetic,
        // step for step.
        places.clear();
        for (int i = 0; i < layout.arrangement.getNumGlyphs(); ++i)
        {
            const auto& glyph = layout.arrangement.getGlyph (i);
            if (glyph.isWhitespace())
                continue;
            const auto moved = juce::AffineTransform::translation (glyph.getLeft(), glyph.getBaselineY()).followedBy (placing);
            auto position = juce::Point<float> (moved.getTranslationX(), moved.getTranslationY()) + offset.toFloat();
            if (hinted)
                position.x = std::floor (position.x + 0.5f);
            places.push_back ({ (int) (position.x * 256.0f) - base.x * 256, juce::roundToInt (position.y) - base.y });
        }

        auto& pixels = layout.pixels;
        const auto colour = state->fillType.colour.getARGB();
        if (! pixels.usable || pixels.colour != colour || pixels.places != places)
        {
            // Kept only for a text drawn again alike: a text seen once is
            // drawn as the framework draws it.
            if (++layout.unkeptDrawings < 2)
                return false;
            layout.unkeptDrawings = 0;
            keptBytes -= std::min (keptBytes, pixels.getBytes());
            if (! record (pixels, layout, font, state->fillType.colour))
                return false;
            keptBytes += pixels.getBytes();
        }

        // The renderer leaves a glyph's blends as they are only when the clip
        // holds every pixel its edge table covers (found here at a place
        // moved by whole pixels).
        const auto touched = pixels.glyphBounds + base;
        if (! state->image.getBounds().contains (touched) || ! clip->clip.containsRectangle (touched))
            return false;
        if (format == juce::Image::ARGB)
            replayBlends<juce::PixelARGB> (pixels, state->image, base);
        else
            replayBlends<juce::PixelRGB> (pixels, state->image, base);
        return true;
    }

    // The blends of the glyphs' fills at the places found, as the renderer
    // makes them: each glyph's cached edge table moved to its place,
    // brightened for a light colour, filled with the colour.
    bool record (TextPixels& pixels, Layout& layout, const juce::Font& font, juce::Colour colour)
    {
        pixels = {};
        auto* typeface = font.getTypefacePtr().get();
        if (typeface == nullptr)
            return false;
        const auto fontHeight = font.getHeight();
        const auto glyphScale = juce::AffineTransform::scale (fontHeight * font.getHorizontalScale(), fontHeight);
        const auto brightness = colour.getBrightness() - 0.5f;

        blends.clear();
        BlendRecorder recorder { colour.getPixelARGB(), blends };
        bool anyBounds = false;
        size_t placeIndex = 0;
        for (int i = 0; i < layout.arrangement.getNumGlyphs(); ++i)
        {
            const auto& glyph = layout.arrangement.getGlyph (i);
            if (glyph.isWhitespace())
                continue;
            const auto place = places[placeIndex++];
            if (layout.glyphNumbers[(size_t) i] < 0)
                return false;
            std::unique_ptr<juce::EdgeTable> table (typeface->getEdgeTableForGlyph (layout.glyphNumbers[(size_t) i], glyphScale, fontHeight));
            if (table == nullptr)
                continue;
            table->translate ((float) place.x / 256.0f, place.y);
            const auto bounds = table->getMaximumBounds();
            if (bounds.getX() < 0 || bounds.getY() < 0)
                return false;
            // A glyph's table reaches one pixel left of its outline, where
            // the outline, moved right by the fraction of its place, never
            // comes: a clip that leaves that column out changes none of its
            // blends.
            const auto inked = bounds.withTrimmedLeft (1);
            pixels.glyphBounds = anyBounds ? pixels.glyphBounds.getUnion (inked) : inked;
            anyBounds = true;
            if (brightness > 0.0f)
                table->multiplyLevels (1.0f + 1.6f * brightness);
            table->iterate (recorder);
        }

        pixels.colour = colour.getARGB();
        pixels.places = places;
        pixels.usable = true;
        if (blends.empty())
            return true;
        int left = blends.front().x, top = blends.front().y, right = left + 1, bottom = top + 1;
        for (const auto& b : blends)
        {
            left = std::min (left, b.x), right = std::max (right, b.x + 1);
            top = std::min (top, b.y), bottom = std::max (bottom, b.y + 1);
        }
        pixels.area = { left, top, right - left, bottom - top };
        pixels.first.assign ((size_t) pixels.area.getWidth() * (size_t) pixels.area.getHeight(), juce::PixelARGB (0, 0, 0, 0));
        for (const auto& b : blends)
        {
            const int index = (b.y - top) * pixels.area.getWidth() + (b.x - left);
            auto& first = pixels.first[(size_t) index];
            if (first.getNativeARGB() == 0)
                first = b.pixel;
            else
                pixels.later.push_back ({ index, b.pixel });
        }
        return true;
    }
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

    Layout& find (const juce::Font& font, const juce::String& text, int width, int height, juce::Justification justification)
    {
        Key key { font, text, width, height, justification.getFlags() };
        if (const auto it = layouts.find (key); it != layouts.end())
            return it->second;
        if (layouts.size() >= maxLayouts || keptBytes > maxKeptBytes)
        {
            layouts.clear();
            keptBytes = 0;
        }

        Layout layout;
        layout.arrangement.addCurtailedLineOfText (font, text, 0.0f, 0.0f, (float) width, true);
        if (const auto n = layout.arrangement.getNumGlyphs(); n > 0)
        {
            layout.bounds = layout.arrangement.getBoundingBox (0, n, ! justification.testFlags (juce::Justification::horizontallyCentred));
            // The typeface numbers each character's glyph on its own, as it
            // did when the line was laid out.
            juce::Array<int> numbers;
            juce::Array<float> offsets;
            for (int i = 0; i < n; ++i)
            {
                numbers.clearQuick();
                offsets.clearQuick();
                font.getGlyphPositions (juce::String::charToString (layout.arrangement.getGlyph (i).getCharacter()), numbers, offsets);
                layout.glyphNumbers.push_back (numbers.isEmpty() ? -1 : numbers.getFirst());
            }
        }
        return layouts.emplace (std::move (key), std::move (layout)).first->second;
    }

    static constexpr size_t maxLayouts = 4096;
    static constexpr size_t maxKeptBytes = 16 * 1024 * 1024;
    size_t keptBytes = 0;
    std::vector<juce::Point<int>> places;        // of the text being drawn
    std::vector<BlendRecorder::Blend> blends;    // of the text being recorded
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
