#include <lube/objects/lube_Surface.h>

#include <map>

namespace lube
{
namespace
{
int surfaceCounter = 0;

std::map<const juce::Component*, ComponentSurface*>& attachedSurfaces()
{
    static std::map<const juce::Component*, ComponentSurface*> surfaces;
    return surfaces;
}
} // namespace

//==============================================================================
Surface::Surface() : surfaceName ("surface" + juce::String (surfaceCounter++))
{
}

Surface::~Surface() = default;

void Surface::setOrientation (Orientation o)
{
    if (o == orientation)
        return;
    orientation = o;
    surfaceResized();
}

void Surface::rotate()
{
    orientation = orientation.rotated();
    surfaceResized();
}

void Surface::setLayoutMode (int32_t mode)
{
    if (mode == layoutMode)
        return;
    layoutMode = mode;
    getComponent().resized();
    getComponent().repaint();
}

const Style& Surface::getStyle() const
{
    const Surface* current = this;
    while (current != nullptr)
    {
        if (current->ownStyle != nullptr)
            return *current->ownStyle;
        auto* parent = current->getComponent().getParentComponent();
        if (parent == nullptr)
            break;
        current = getSurface (parent);
    }
    return Style::getDefault();
}

void Surface::setStyle (const Style& style)
{
    if (ownStyle == nullptr)
        ownStyle = std::make_unique<Style> (getStyle());
    if (*ownStyle == style)
        return;
    *ownStyle = style;
    getComponent().repaint();
}

void Surface::addSurface (Surface& other)
{
    getComponent().addAndMakeVisible (other.getComponent(), -1);
}

void Surface::removeSurface (Surface& other)
{
    getComponent().removeChildComponent (&other.getComponent());
}

void Surface::paintPlaceholder (juce::Graphics& g, const Style& style) const
{
    const auto bounds = getSurfaceBounds();
    style.drawText (g, bounds, getName());
    g.drawRect (bounds, 1);
}

Surface* Surface::getSurface (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;
    if (auto* surface = dynamic_cast<Surface*> (component))
        return surface;
    if (auto* attached = ComponentSurface::find (*component))
        return attached;
    return new ComponentSurface (*component);
}

//==============================================================================
ComponentSurface::ComponentSurface (juce::Component& c) : component (&c)
{
    jassert (find (c) == nullptr);
    attachedSurfaces()[component] = this;
    component->addComponentListener (this);
}

ComponentSurface::~ComponentSurface()
{
    if (! componentAlive)
        return;
    attachedSurfaces().erase (component);
    component->removeComponentListener (this);
    componentAlive = false;
    delete component;
}

ComponentSurface* ComponentSurface::find (const juce::Component& c)
{
    const auto& surfaces = attachedSurfaces();
    const auto it = surfaces.find (&c);
    return it != surfaces.end() ? it->second : nullptr;
}

juce::String ComponentSurface::getSurfaceName() const
{
    const auto& n = component->getName();
    return n.isNotEmpty() ? n : getGeneratedName();
}

void ComponentSurface::paintContent (juce::Graphics& g, const Style&)
{
    const juce::Graphics::ScopedSaveState saved (g);
    component->paint (g);
}

void ComponentSurface::componentBeingDeleted (juce::Component&)
{
    // The component goes first: its surface goes with it and leaves it be.
    componentAlive = false;
    attachedSurfaces().erase (component);
    component->removeComponentListener (this);
    delete this;
}

//==============================================================================
void LinearLayout::layOut (juce::Component& c, Orientation orientation)
{
    const auto n = c.getNumChildComponents();
    const auto width = c.getWidth(), height = c.getHeight();
    if (width * height == 0 || n == 0)
        return;
    if (orientation.isHorizontal())
    {
        const auto room = width - 2 * margin - (n - 1) * spacing;
        const auto w = room / n, r = room - n * w;
        const bool fromLeft = orientation.getCode() == Orientation::leftToRight;
        auto x = fromLeft ? margin + r / 2 : width - margin - r / 2 - w;
        for (auto* child : c.getChildren())
        {
            child->setBounds (x, margin, w, height - 2 * margin);
            x += fromLeft ? w + spacing : -(w + spacing);
        }
        return;
    }
    const auto room = height - 2 * margin - (n - 1) * spacing;
    const auto h = room / n, r = room - n * h;
    const bool fromTop = orientation.getCode() == Orientation::topToBottom;
    auto y = fromTop ? margin + r / 2 : height - margin - r / 2 - h;
    for (auto* child : c.getChildren())
    {
        child->setBounds (margin, y, width - 2 * margin, h);
        y += fromTop ? h + spacing : -(h + spacing);
    }
}
}
