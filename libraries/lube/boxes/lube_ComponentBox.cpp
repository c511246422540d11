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

void ComponentBox::layOutWhenSized()
{
    if (getWidth() > 0 && getHeight() > 0)
        layOut();
}

void ComponentBox::resized()
{
    layOutWhenSized();
}

void ComponentBox::childrenChanged()
{
    layOutWhenSized();
}

void ComponentBox::handOnRockedState()
{
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<ComponentBox*> (child))
            box->setRockedState (rockedState);
}

void ComponentBox::setRockedState (int state)
{
    if (state == rockedState)
        return;
    rockedState = state;
    handOnRockedState();
    layOutWhenSized();
}

void ComponentBox::invert()
{
    if (inverted)
        return;
    inverted = true;
    handOnRockedState();
    layOutWhenSized();
}

void ComponentBox::place (juce::Component& child, int mainPosition, int mainSize, int crossPosition, int crossSize) const
{
    if (isVertical())
        child.setBounds (crossPosition, mainPosition, crossSize, mainSize);
    else
        child.setBounds (mainPosition, crossPosition, mainSize, crossSize);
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

juce::Component* ComponentBox::findFirstChild (const juce::String& name) const
{
    auto* slot = findSlot (name);
    return slot != nullptr && slot->getNumChildComponents() > 0 ? slot->getChildComponent (0) : nullptr;
}

juce::Component* ComponentBox::detachFirstChild (const juce::String& name)
{
    auto* child = findFirstChild (name);
    if (child != nullptr)
        child->getParentComponent()->removeChildComponent (child);
    return child;
}

void ComponentBox::layOutInARow()
{
    const int n = getNumChildComponents();
    if (n == 0)
        return;
    const int m = getMarginInPixels();
    // What the division leaves stays unused at the end.
    const int size = (mainLength() - m * (n + 1)) / n;
    for (int i = 0; i < n; ++i)
        place (*getChildComponent (i), m + i * (size + m), size, m, crossLength() - 2 * m);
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
    paintLabel (g, getName(), isVertical() ? verticalLabelAngle : labelAngle, getLocalBounds());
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
    const int length = mainLength() - 3 * m;
    int first = split > 0 ? (int) std::floor (split * (float) length) : juce::roundToInt (-split);
    // A size in pixels larger than the box leaves the second part one pixel.
    if (split <= 0 && first > mainLength())
        first = mainLength() - 1;
    place (*getChildComponent (0), m, first, m, crossLength() - 2 * m);
    place (*getChildComponent (1), 2 * m + first, length - first, m, crossLength() - 2 * m);
}

void ButterflyBox::paintOutline (juce::Graphics& g) { tint (g, *this, juce::Colours::blue); }

void ButterflyBox::layOut()
{
    const int m = getMarginInPixels();
    const int length = mainLength() - 4 * m;
    const int middle = centre > 0 ? juce::roundToInt (centre * (float) length) : juce::roundToInt (-centre);
    const int wing = (length - middle) / 2;
    const int offsets[] = { m, 2 * m + wing, 3 * m + wing + middle };
    const int sizes[] = { wing, middle, wing };
    // A rocked box that is not inverted takes its children the other way round.
    const bool reversed = getRockedState() == 1 && ! isInverted();
    for (int part = 0; part < 3; ++part)
    {
        const int child = reversed ? 2 - part : part;
        if (child < getNumChildComponents())
            place (*getChildComponent (child), offsets[part], sizes[part], m, crossLength() - 2 * m);
    }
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

//==============================================================================
void ArrayBox::layOut()
{
    const int n = getNumChildComponents();
    if (n == 0)
        return;
    const int rows = (n + columns - 1) / columns;
    const int cellWidth = getWidth() / columns, cellHeight = getHeight() / rows;
    for (int i = 0; i < n; ++i)
        getChildComponent (i)->setBounds (i % columns * cellWidth, i / columns * cellHeight, cellWidth, cellHeight);
}

//==============================================================================
NClickBox::NClickBox()
{
    setInterceptsMouseClicks (true, false);
}

bool NClickBox::setSlotComponent (const juce::String& name, juce::Component* component)
{
    if (component != nullptr)
        component->setInterceptsMouseClicks (false, false);
    return ComponentBox::setSlotComponent (name, component);
}

void NClickBox::childrenChanged()
{
    for (auto* child : getChildren())
        child->setInterceptsMouseClicks (false, false);
}

void NClickBox::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        showPrevious();
    else
        showNext();
    resized();
}

void ClickBox::layOut()
{
    for (auto* child : getChildren())
        child->setVisible (false);
    if (auto* child = getChildComponent (index))
    {
        child->setBounds (getLocalBounds());
        child->setVisible (true);
    }
}

void ClickBox::showNext()
{
    if (++index >= getNumChildComponents())
        index = 0;
}

void ClickBox::showPrevious()
{
    if (--index < 0)
        index = juce::jmax (0, getNumChildComponents() - 1);
}

void OrClickBox::layOut()
{
    for (int i = 0; i < juce::jmin (2, getNumChildComponents()); ++i)
    {
        auto* child = getChildComponent (i);
        child->setBounds (getLocalBounds());
        child->setVisible (isShown (i));
    }
}

void OrClickBox::showNext()
{
    state = state >= largestState() ? 0 : state + 1;
    if (state == 0)
        state = 1;
}

void OrClickBox::showPrevious()
{
    state = state <= 0 ? largestState() : state - 1;
    if (state == 0)
        state = largestState();
}

void OrClickBox::setShown (bool first, bool second)
{
    state = juce::jmin (largestState(), (first ? 1 : 0) + (second ? 2 : 0));
    resized();
}

void XorClickBox::showNext()
{
    auto next = [this] (int s) { return s >= largestState() ? 0 : s + 1; };
    int s = next (getState());
    while (s == 0 || s == largestState())
        s = next (s);
    setState (s);
}

void XorClickBox::showPrevious()
{
    int s = getState() <= 0 ? largestState() : getState() - 1;
    if (s == 0)
        s = largestState();
    if (s == largestState())
        s = largestState() - 1;
    setState (s);
}
}
