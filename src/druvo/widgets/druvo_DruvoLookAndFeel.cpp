#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_DruvoSlider.h>

#include <cmath>

namespace druvo
{
namespace
{
struct ColourEntry
{
    int id;
    juce::uint32 argb;
};

// Applied in this order at construction, each only where it differs from the
// colour already in effect.
const ColourEntry colourTable[] = {
    { 0x1001310, 0xFFCCCCCC }, { 0x1001400, 0xFF555555 }, { 0x1001700, 0xFFF08730 }, { 0x1001300, 0xFFF08730 },
    { 0x1001311, 0xFFF08730 }, { 0x1001312, 0xFF2A2A2A }, { 0x1002800, 0xFF151515 }, { 0x1002810, 0xFF1F2022 },
    { 0x1002820, 0xFF32363B }, { 0x1000100, 0xFFCCCCCC }, { 0x1000101, 0xFFF08730 }, { 0x1000103, 0xFF000000 },
    { 0x1000102, 0xFF000000 }, { 0x1000281, 0xFF151515 }, { 0x1001800, 0xFF151515 }, { 0x1001810, 0xFFF08730 },
    { 0x1001820, 0xFFCCCCCC }, { 0x1000700, 0xEBA3ABB8 }, { 0x1000600, 0xFF32363B }, { 0x1000800, 0xFF151619 },
    { 0x1000900, 0xFFD2DCEB }, { 0x1000601, 0xFF32363B }, { 0x1000D00, 0xFFF08730 }, { 0x1000C00, 0xFF151515 },
    { 0x1000B00, 0xFF151515 }, { 0x1000A00, 0xFFF08730 }, { 0x1000200, 0xFF151515 }, { 0x1000201, 0xFFF08730 },
    { 0x1000206, 0xFFF08730 }, { 0x1000202, 0xFFFFA500 }, { 0x1000203, 0xFF151515 }, { 0x1000204, 0xFF555555 },
    { 0x1001B00, 0xEB0B0B0B }, { 0x1001C00, 0xFFCCCCCC }, { 0x1001C10, 0xFFDEDCEB }, { 0x1003200, 0xFF151515 },
    { 0x1003210, 0xFFFFFFFF }, { 0x1003240, 0xFFCCCCCC }, { 0x1003220, 0xFF151515 }, { 0x1003230, 0xFFFFFFFF },
    { 0x1001A00, 0xFFFFA500 }, { 0x1001900, 0xFFD3D3D3 }, { 0x1000500, 0xFF151515 }, { 0x1000501, 0xFF151515 },
    { 0x1000540, 0xFF696969 }, { 0x1000541, 0xFFF08730 }, { 2, 0xFFF08730 },         { 3, 0xFFF08730 },
    { 1, 0xFFCCCCCC },         { 7, 0xFF151515 },         { 4, 0xFFF08730 },         { 8, 0xFFF08730 },
    { 9, 0xFFFFA500 },         { 10, 0xFF000000 },        { 12, 0xFF444444 },        { 11, 0xFF000000 },
    { 13, 0xFFFF0000 },        { 14, 0xFF444444 },        { 16, 0xFFADFF2F },        { 17, 0xFF000000 },
    { 0x1000300, 0x00000000 },
};

void rebuildMask (juce::RectangleList<int>& mask, const juce::Image& image)
{
    mask.clear();
    image.createSolidAreaMask (mask, 0.1f);
}
}

DruvoLookAndFeel* findDruvoLookAndFeel (const juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* lf = dynamic_cast<DruvoLookAndFeel*> (&c->getLookAndFeel()))
            return lf;
    return nullptr;
}

DruvoLookAndFeel::DruvoLookAndFeel()
{
    for (const auto& entry : colourTable)
        setColour (entry.id, juce::Colour (entry.argb));
    smallFont = juce::Font (14.0f, juce::Font::plain);
    for (int i = 0; i < 4; ++i)
        fontList.push_back (defaultFont);
}

DruvoLookAndFeel::~DruvoLookAndFeel() = default;



void DruvoLookAndFeel::setColour (int id, juce::Colour colour)
{
    if (getColour (id, nullptr) == colour)
        return;
    skarn::FrameworkLookAndFeel::setColour (id, colour);
}

juce::Colour DruvoLookAndFeel::getColour (int id, const juce::Component* target) const
{
    if (isColourSpecified (id))
        return findColour (id);
    for (auto* c = target; c != nullptr; c = c->getParentComponent())
        if (auto* lf = dynamic_cast<const DruvoLookAndFeel*> (&c->getLookAndFeel()); lf != nullptr && lf->isColourSpecified (id))
            return lf->findColour (id);
    return juce::Colour (unsetColour);
}

bool DruvoLookAndFeel::isColourSpecifiedFor (int id, const juce::Component* target) const
{
    if (target == nullptr)
        return isColourSpecified (id);
    for (auto* c = target; c != nullptr; c = c->getParentComponent())
        if (auto* lf = dynamic_cast<const DruvoLookAndFeel*> (&c->getLookAndFeel()); lf != nullptr && lf->isColourSpecified (id))
            return true;
    return false;
}

juce::Colour DruvoLookAndFeel::colourOr (int id, const juce::Component* target, juce::Colour fallback) const
{
    return isColourSpecifiedFor (id, target) || isColourSpecified (id) ? getColour (id, target) : fallback;
}

void DruvoLookAndFeel::setImage (int slot, const juce::Image& image)
{
    if (images.isEmptyAt (slot) || images.get (slot) != image)
        images.set (slot, image);
    if (image.isNull())
        return;
    if (slot == horizontalThumbOverSlot)
        horizontalThumbHalfSize = image.getWidth() / 2;
    else if (slot == verticalThumbOverSlot)
        verticalThumbHalfSize = image.getHeight() / 2;
    else if (slot == firstStripSlot)
        rebuildMask (knobMask, image);
    else if (slot == buttonFaceSlot)
        rebuildMask (buttonMask, image);
}

bool DruvoLookAndFeel::hasSliderImages (int orientation) const
{
    if (orientation != 0 && orientation != 1)
        return false;
    const int first = orientation == 0 ? horizontalTrackSlot : verticalTrackSlot;
    return images.contains (first) && images.contains (first + 1) && images.contains (first + 2);
}

// Film strips ------------------------------------------------------------------

int DruvoLookAndFeel::setFilmStrip (skarn::ImageMap& target, const juce::Image& image, int fw, int fh, int firstSlot)
{
    target.clear();
    if (image.isNull() || fw < 1 || fh < 1)
        return 0;

    std::vector<juce::Rectangle<int>> frames;
    if (image.getWidth() == fw)
        for (int y = 0; y + fh <= image.getHeight(); y += fh)
            frames.emplace_back (0, y, fw, fh);
    else if (image.getHeight() == fh)
        for (int x = 0; x + fw <= image.getWidth(); x += fw)
            frames.emplace_back (x, 0, fw, fh);

    if ((int) frames.size() > maxStripFrames)
    {
        juce::Logger::writeToLog ("Film strip of " + juce::String ((int) frames.size()) + " frames cut to "
                                  + juce::String ((int) maxStripFrames) + " (slot " + juce::String (firstSlot) + ")");
        frames.resize ((size_t) maxStripFrames);
    }

    // Each frame is a window on the one strip, not a copy of its pixels: a
    // skin makes a look per knob, and copied frames cost a knob 64 frames.
    const auto strip = image.convertedToFormat (juce::Image::ARGB);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const auto frame = strip.getClippedImage (frames[i]);
        setImage (firstSlot + (int) i, frame);
        target.set (firstSlot + (int) i, frame);
    }
    return (int) frames.size();
}

int DruvoLookAndFeel::setFilmStripForSlot9 (skarn::ImageMap& target, const juce::Image& image, int fw, int fh)
{
    return setFilmStrip (target, image, fw, fh, firstStripSlot);
}

int DruvoLookAndFeel::setFilmStripForSlot74 (skarn::ImageMap& target, const juce::Image& image, int fw, int fh)
{
    return setFilmStrip (target, image, fw, fh, secondStripSlot);
}

int DruvoLookAndFeel::setFilmStripOfSize (skarn::ImageMap& target, const juce::Image& image, int frameSize, bool vertical)
{
    return vertical ? setFilmStrip (target, image, image.getWidth(), frameSize, firstStripSlot)
                    : setFilmStrip (target, image, frameSize, image.getHeight(), firstStripSlot);
}

int DruvoLookAndFeel::getFrameCount() const
{
    return images.highestFilledSlot (firstStripSlot, firstStripSlot + maxStripFrames - 1) - (firstStripSlot - 1);
}

juce::Image DruvoLookAndFeel::getRotationFrame (float& angle, int baseSlot) const
{
    if (! std::isfinite (angle))
        return {};
    const float twoPi = juce::MathConstants<float>::twoPi;
    float a = std::fmod (angle, twoPi);
    if (a < 0.0f)
        a += twoPi;
    const int n = getFrameCount();
    if (n < 1)
        return {};
    const int i = (int) std::lround ((float) n * a / twoPi) % n;
    float snapped = std::fmod ((float) i * twoPi / (float) n, twoPi);
    if (snapped < 0.0f)
        snapped += twoPi;
    angle = snapped;
    return images.get (baseSlot + i);
}

juce::Rectangle<int> DruvoLookAndFeel::trackArea (int x, int y, int width, int height, int r, bool vertical)
{
    return vertical ? juce::Rectangle<int> (x, y - r - 2, width, height + 2 * r + 4)
                    : juce::Rectangle<int> (x - r - 2, y, width + 2 * r + 4, height);
}

juce::Rectangle<int> DruvoLookAndFeel::thumbArea (int x, int y, int width, int height, float p, int r, bool vertical)
{
    return vertical ? juce::Rectangle<int> (x, (int) ((float) y + (1.0f - p) * (float) height - (float) r), width, 2 * r)
                    : juce::Rectangle<int> ((int) ((float) x + p * (float) width - (float) r), y, 2 * r, height);
}

// Hit tests ----------------------------------------------------------------------

bool DruvoLookAndFeel::hitTestButton (DruvoButton& button, int x, int y)
{
    auto point = juce::Point<float> ((float) x, (float) y).transformedBy (button.getImageTransform().inverted()).roundToInt();

    if (x >= 0 && y >= 0 && x < button.getWidth() && y < button.getHeight())
        return true;
    if (button.getImageAt (DruvoButton::faceNormal).isValid())
        return button.getSolidArea().containsPoint (point);

    for (juce::Component* c = &button; c != nullptr; c = c->getParentComponent())
    {
        auto* lf = dynamic_cast<DruvoLookAndFeel*> (&c->getLookAndFeel());
        if (lf == nullptr)
            break;
        if (lf->images.contains (buttonFaceSlot))
            return lf->buttonMask.containsPoint (point);
    }
    return button.juce::Button::hitTest (x, y);
}

bool DruvoLookAndFeel::hitTestSlider (DruvoSlider& slider, int x, int y)
{
    if (! slider.isRotary())
    {
        if (x <= slider.getWidth() + slider.getWidthAdjustment() && y <= slider.getHeight() + slider.getHeightAdjustment())
            return slider.juce::Slider::hitTest (x, y);
        return false;
    }

    const auto point = juce::Point<float> ((float) x, (float) y).transformedBy (slider.getImageTransform().inverted()).roundToInt();
    if (slider.getNormalImages().contains (firstStripSlot))
        return slider.getKnobHitOutline().contains (point.toFloat());

    for (juce::Component* c = &slider; c != nullptr; c = c->getParentComponent())
        if (auto* lf = dynamic_cast<DruvoLookAndFeel*> (&c->getLookAndFeel()); lf != nullptr && lf->images.contains (firstStripSlot))
            return lf->knobMask.containsPoint (point);
    return slider.juce::Slider::hitTest (x, y);
}

// Picture choice -------------------------------------------------------------------

namespace
{
struct ButtonSlots
{
    int normal, over, overDown, down, highlighted, disabled;
};

juce::Image choose (const skarn::ImageMap& images, const ButtonSlots& slots, int n, bool over, bool down,
                    bool highlighted, bool enabled)
{
    int k = 0;
    for (int i = 3; i >= 0; --i)
        if (images.contains (DruvoLookAndFeel::buttonFaceSlot + i))
        {
            k = i + 1;
            break;
        }
    const bool own = n >= 0 && n < k;
    auto get = [&] (int slot, bool allowed) -> juce::Image { return allowed && images.contains (slot) ? images.get (slot) : juce::Image(); };
    auto first = [] (std::initializer_list<juce::Image> list) -> juce::Image
    {
        for (const auto& image : list)
            if (image.isValid())
                return image;
        return {};
    };

    if (! enabled)
        if (auto image = get (slots.disabled, true); image.isValid())
            return image;
    if (highlighted && ! down)
        if (auto image = first ({ get (slots.highlighted, slots.highlighted >= 0), get (slots.normal, true) }); image.isValid())
            return image;
    if (! over && ! down)
        return first ({ get (slots.normal + n, own), get (slots.normal, true) });
    if (over && ! down)
        return first ({ get (slots.over + n, own), get (slots.normal + n, own), get (slots.over, true), get (slots.normal, true) });
    if (down && ! over)
        return first ({ get (slots.down + n, own), get (slots.normal + n, own), get (slots.down, true), get (slots.normal, true) });
    return first ({ get (slots.overDown + n, own), get (slots.down + n, n >= 0 && n <= 3), get (slots.normal + n, own),
                    get (slots.overDown, true), get (slots.normal, true) });
}
}

juce::Image DruvoLookAndFeel::chooseButtonImage (int n, bool over, bool down, bool highlighted, bool enabled) const
{
    return choose (images, { buttonFaceSlot, buttonFaceOverSlot, buttonFaceOverDownSlot, buttonFaceDownSlot, buttonFaceHighlightedSlot, buttonFaceDisabledSlot },
                   n, over, down, highlighted, enabled);
}

juce::Image DruvoLookAndFeel::chooseButtonOverlay (int n, bool over, bool down, bool highlighted, bool enabled) const
{
    // The highlighted overlay is 180 + state: the face rule's highlighted slot
    // is replaced by that, and its fallback by the normal overlay.
    if (! enabled && images.contains (buttonOverlayDisabledSlot))
        return images.get (buttonOverlayDisabledSlot);
    if (highlighted && ! down && n >= 0 && n <= 3)
    {
        if (images.contains (buttonOverlayHighlightedSlot + n))
            return images.get (buttonOverlayHighlightedSlot + n);
        if (images.contains (buttonOverlaySlot + n))
            return images.get (buttonOverlaySlot + n);
    }
    return choose (images, { buttonOverlaySlot, buttonOverlayOverSlot, buttonOverlayOverDownSlot, buttonOverlayDownSlot, -1, buttonOverlayDisabledSlot },
                   n, over, down, false, enabled);
}

juce::Image DruvoLookAndFeel::chooseComboImage (int item, bool over) const
{
    if (item >= 0 && item <= 49)
    {
        if (over && images.contains (comboOverSlot + item))
            return images.get (comboOverSlot + item);
        if (images.contains (comboSlot + item))
            return images.get (comboSlot + item);
    }
    if (item != 0)
    {
        if (over && images.contains (comboOverSlot))
            return images.get (comboOverSlot);
        if (images.contains (comboSlot))
            return images.get (comboSlot);
    }
    return {};
}

std::unique_ptr<skarn::FrameworkLookAndFeel> DruvoLookAndFeel::clone() const
{
    auto copy = std::make_unique<DruvoLookAndFeel>();
    copy->verticalThumbHalfSize = verticalThumbHalfSize;
    copy->horizontalThumbHalfSize = horizontalThumbHalfSize;
    copy->images = images;
    copy->buttonMask = buttonMask;
    copy->knobMask = knobMask;
    copy->fontList = fontList;
    copy->smallFont = smallFont;
    copy->defaultFont = defaultFont;
    copy->copyColourTableFrom (*this);
    return copy;
}
}
