#include <skarn/skarn_RetractableComponentList.h>

#include <skarn/skarn_SkarnBaseLookAndFeel.h>

namespace skarn
{
RetractableHeaderComponent::RetractableHeaderComponent (const juce::String& text, RetractableComponentList& o, int index)
    : HeaderComponent (text), owner (o), sectionIndex (index)
{
}

void RetractableHeaderComponent::paint (juce::Graphics& g)
{
    HeaderComponent::paint (g);
    if (! isMouseOver (false))
        return;
    const float s = 0.3f * (float) getHeight();
    const float x = (float) getWidth() - s - 5.0f, y = (float) getHeight() - s - 8.0f;
    juce::Path triangle;
    if (owner.isSectionOpen (sectionIndex))
        triangle.addTriangle (x + s / 2.0f, y, x + s, y + s, x, y + s);
    else
        triangle.addTriangle (x, y, x + s, y, x + s / 2.0f, y + s);
    g.setColour (SkarnBaseLookAndFeel::findHeaderColour (*this, SkarnBaseLookAndFeel::headerTextColourId));
    g.fillPath (triangle);
}

RetractableComponentList::RetractableComponentList() = default;

RetractableComponentList::~RetractableComponentList()
{
    clear();
}

int RetractableComponentList::parentWidth() const
{
    return getParentComponent() != nullptr ? getParentWidth() : getWidth();
}

void RetractableComponentList::addSection (const juce::String& id, const juce::String& title, juce::Component* content)
{
    ids.add (id);
    auto header = std::make_unique<RetractableHeaderComponent> (title, *this, (int) headers.size());
    header->addMouseListener (&headerListener, false);
    addAndMakeVisible (*header);
    header->setBounds (0, getHeight() + getY(), parentWidth(), getHeaderHeight());
    headers.push_back (std::move (header));
    if (content != nullptr)
        addChildComponent (content);
    contents.push_back (content);
    open.push_back (false);
    setBounds (0, 0, parentWidth(), getHeight() + getHeaderHeight());
}

void RetractableComponentList::clear()
{
    removeAllChildren();
    for (auto& h : headers)
        h->removeMouseListener (&headerListener);
    headers.clear();
    contents.clear();
    ids.clear();
    open.clear();
    setSize (0, 0);
}

juce::Component* RetractableComponentList::getSection (int index) const
{
    return juce::isPositiveAndBelow (index, getNumSections()) ? contents[(size_t) index] : nullptr;
}

RetractableHeaderComponent* RetractableComponentList::getHeader (int index) const
{
    return juce::isPositiveAndBelow (index, getNumSections()) ? headers[(size_t) index].get() : nullptr;
}

void RetractableComponentList::setSectionTitle (int index, const juce::String& title)
{
    if (auto* header = getHeader (index))
        header->setTitle (title);
}

bool RetractableComponentList::isSectionOpen (int index) const
{
    return juce::isPositiveAndBelow (index, getNumSections()) && open[(size_t) index];
}

void RetractableComponentList::setSectionOpen (int index, bool shouldBeOpen)
{
    if (! juce::isPositiveAndBelow (index, getNumSections()))
        return;
    open[(size_t) index] = shouldBeOpen;
    layout();
}

void RetractableComponentList::toggleSection (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumSections()))
        return;
    open[(size_t) index] = ! open[(size_t) index];
    sectionToggled (index);
    layout();
}

std::unique_ptr<juce::XmlElement> RetractableComponentList::saveState (const juce::StringArray& wanted) const
{
    auto state = std::make_unique<juce::XmlElement> ("sections");
    for (const auto& id : wanted)
    {
        const int index = ids.indexOf (id);
        if (index >= 0 && open[(size_t) index])
            state->createNewChildElement ("OPEN")->setAttribute ("id", id);
    }
    return state;
}

void RetractableComponentList::restoreState (const juce::XmlElement& state)
{
    for (auto* child : state.getChildIterator())
    {
        const int index = ids.indexOf (child->getStringAttribute ("id"));
        if (index >= 0)
            open[(size_t) index] = true;
    }
    layout();
}

void RetractableComponentList::layout()
{
    const int width = parentWidth();
    int y = 0;
    for (size_t i = 0; i < headers.size(); ++i)
    {
        headers[i]->setBounds (0, y, width, getHeaderHeight());
        y += getHeaderHeight();
        if (auto* content = contents[i])
        {
            content->setVisible (open[i]);
            if (open[i])
            {
                content->setBounds (0, y, width, content->getHeight());
                y += content->getHeight();
            }
        }
    }
    setBounds (getX(), getY(), width, y);
}

void RetractableComponentList::resized()
{
    const int width = parentWidth();
    for (size_t i = 0; i < headers.size(); ++i)
    {
        headers[i]->setSize (width, headers[i]->getHeight());
        if (contents[i] != nullptr)
            contents[i]->setSize (width, contents[i]->getHeight());
    }
}

void RetractableComponentList::HeaderMouseListener::mouseUp (const juce::MouseEvent& event)
{
    if (auto* header = dynamic_cast<RetractableHeaderComponent*> (event.eventComponent))
        list.toggleSection (header->getSectionIndex());
}
}
