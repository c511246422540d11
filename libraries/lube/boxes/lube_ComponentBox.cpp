#include <lube/boxes/lube_ComponentBox.h>

#include <cmath>

namespace lube
{
namespace
{
void tint (juce::Graphics& g, const juce::Component& box, juce::Colour colour)
{
    g.setColour (colour.withAlpha (0.2f));
    g.fillRect (box.getLocalBounds());
}
}

//==============================================================================
ComponentBox::ComponentBox (float m) : margin (m)
{
    setInterceptsMouseClicks (false, true);
}

ComponentBox::~ComponentBox()
{
    deleteAllChildren();
}

int ComponentBox::getMarginInPixels() const
{
    if (getWidth() == 0 || getHeight() == 0)
        return 0;
    return juce::roundToInt (margin * (float) juce::jmin (getWidth(), getHeight()));
}

void ComponentBox::resized()
{
    layOut();
}

void ComponentBox::childrenChanged()
{
    if (getWidth() > 0 && getHeight() > 0)
        layOut();
}

ComponentSlot* ComponentBox::findSlot (const juce::String& name) const
{
    for (auto* child : getChildren())
        if (auto* slot = dynamic_cast<ComponentSlot*> (child); slot != nullptr && slot->getName() == name)
            return slot;
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<ComponentBox*> (child))
            if (auto* slot = box->findSlot (name))
                return slot;
    return nullptr;
}

bool ComponentBox::setSlotComponent (const juce::String& name, juce::Component* component)
{
    std::unique_ptr<juce::Component> owned (component);
    auto* slot = findSlot (name);
    if (slot == nullptr)
        return false;
    if (component != nullptr && slot->getNumChildComponents() > 0 && slot->getChildComponent (0) == component)
    {
        owned.release();
        return true;
    }
    if (slot->getNumChildComponents() > 0)
    {
        std::unique_ptr<juce::Component> former (slot->getChildComponent (0));
        slot->removeChildComponent (former.get());
    }
    if (owned != nullptr)
        slot->addAndMakeVisible (owned.release());
    return true;
}

void ComponentBox::layOutInARow()
{
    const int n = getNumChildComponents();
    if (n == 0)
        return;
    const int m = getMarginInPixels();
    // What the division leaves stays unused at the end.
    const int size = (getWidth() - m * (n + 1)) / n;
    for (int i = 0; i < n; ++i)
        getChildComponent (i)->setBounds (m + i * (size + m), m, size, getHeight() - 2 * m);
}

//==============================================================================
ComponentSlot::ComponentSlot (const juce::String& name)
{
    setName (name);
}

void ComponentSlot::paintLabel (juce::Graphics& g, const juce::String& text, float angle, juce::Rectangle<int> area)
{
    const auto font = g.getCurrentFont();
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, -font.getStringWidthFloat (text) / 2.0f, font.getHeight() / 2.0f);
    juce::Path path;
    glyphs.createPath (path);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);
    g.fillPath (path, juce::AffineTransform::rotation (angle).translated ((float) area.getWidth() / 2.0f,
                                                                          (float) area.getHeight() / 2.0f));
}

void ComponentSlot::paintOutline (juce::Graphics& g)
{
    g.setColour (juce::Colours::lightgrey);
    paintLabel (g, getName(), labelAngle, getLocalBounds());
    g.drawRect (getLocalBounds(), 1);
}

void ComponentSlot::layOut()
{
    if (getNumChildComponents() > 0)
        getChildComponent (0)->setBounds (getLocalBounds());
}

void ComponentSlot::paint (juce::Graphics& g)
{
    if (getNumChildComponents() == 0)
        paintOutline (g);
}

//==============================================================================
void FlatBox::paintOutline (juce::Graphics& g) { tint (g, *this, juce::Colours::red); }

void DualBox::paintOutline (juce::Graphics& g) { tint (g, *this, juce::Colours::green); }

void DualBox::layOut()
{
    if (getNumChildComponents() != 2)
    {
        layOutInARow();
        return;
    }
    const int m = getMarginInPixels();
    const int length = getWidth() - 3 * m;
    const int first = split > 0 ? (int) std::floor (split * (float) length) : juce::roundToInt (-split);
    getChildComponent (0)->setBounds (m, m, first, getHeight() - 2 * m);
    getChildComponent (1)->setBounds (2 * m + first, m, length - first, getHeight() - 2 * m);
}

void ButterflyBox::paintOutline (juce::Graphics& g) { tint (g, *this, juce::Colours::blue); }

void ButterflyBox::layOut()
{
    const int m = getMarginInPixels();
    const int length = getWidth() - 4 * m;
    const int middle = centre > 0 ? juce::roundToInt (centre * (float) length) : juce::roundToInt (-centre);
    const int wing = (length - middle) / 2;
    const int offsets[] = { m, 2 * m + wing, 3 * m + wing + middle };
    const int sizes[] = { wing, middle, wing };
    for (int i = 0; i < juce::jmin (3, getNumChildComponents()); ++i)
        getChildComponent (i)->setBounds (offsets[i], m, sizes[i], getHeight() - 2 * m);
}

void StackBox::layOut()
{
    for (auto* child : getChildren())
        child->setBounds (getLocalBounds());
}

void PositioningBox::addRectangle (const skarn::LayoutRectangle& rectangle)
{
    rectangles.push_back (rectangle);
}

void PositioningBox::layOut()
{
    const int n = juce::jmin ((int) rectangles.size(), getNumChildComponents());
    for (int i = 0; i < n; ++i)
        rectangles[(size_t) i].applyTo (*getChildComponent (i));
}

void ConstrainingBox::setSizeLimits (int minimumWidth, int minimumHeight, int maximumWidth, int maximumHeight,
                                     bool horizontally, bool vertically)
{
    minimumWidth = juce::jmax (0, minimumWidth);
    minimumHeight = juce::jmax (0, minimumHeight);
    // One by one: the framework's setSizeLimits asserts sizes above 0, and a
    // minimum of 0 is allowed here.
    constrainer.setMinimumWidth (minimumWidth);
    constrainer.setMinimumHeight (minimumHeight);
    constrainer.setMaximumWidth (juce::jmax (minimumWidth, maximumWidth));
    constrainer.setMaximumHeight (juce::jmax (minimumHeight, maximumHeight));
    centreHorizontally = horizontally;
    centreVertically = vertically;
}

void ConstrainingBox::layOut()
{
    if (getNumChildComponents() == 0)
        return;
    auto* child = getChildComponent (0);
    constrainer.setBoundsForComponent (child, getLocalBounds(), false, false, true, true);
    const int x = centreHorizontally ? getWidth() / 2 - child->getWidth() / 2 : 0;
    const int y = centreVertically ? getHeight() / 2 - child->getHeight() / 2 : 0;
    child->setTopLeftPosition (x, y);
}
}
