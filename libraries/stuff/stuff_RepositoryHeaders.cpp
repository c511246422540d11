#include <stuff/stuff_RepositoryHeaders.h>

#include <stuff/stuff_RepositoryLookAndFeel.h>

#include <skarn/skarn_SkarnBaseLookAndFeel.h>

#include <cmath>

namespace stuff
{
namespace
{
/** The band's background, and the colour and font of its title. */
void paintHeaderBand (juce::Component& header, juce::Graphics& g)
{
    if (auto* lf = findRepositoryLookAndFeel (header))
        lf->drawRepositoryHeaderBackground (g, header.getWidth(), header.getHeight());
    else
        g.fillAll (juce::Colours::darkgrey);
    g.setColour (skarn::SkarnBaseLookAndFeel::findHeaderColour (header, skarn::SkarnBaseLookAndFeel::headerTextColourId));
    g.setFont (juce::Font ((float) header.getHeight() * 0.6f, juce::Font::bold));
}
} // namespace

DefaultRepositoryHeaderComponent::DefaultRepositoryHeaderComponent (const juce::String& t) : title (t) {}

void DefaultRepositoryHeaderComponent::setTitle (const juce::String& newTitle)
{
    if (newTitle == title)
        return;
    title = newTitle;
    repaint();
}

void DefaultRepositoryHeaderComponent::paint (juce::Graphics& g)
{
    paintHeaderBand (*this, g);
    g.drawText (TRANS (title), 5, 0, getWidth() - 5, getHeight(), juce::Justification::centredLeft, true);
}

//==============================================================================
DefaultRepositoryNodeHeaderComponent::DefaultRepositoryNodeHeaderComponent() = default;

DefaultRepositoryNodeHeaderComponent::~DefaultRepositoryNodeHeaderComponent()
{
    forgetNode();
}

void DefaultRepositoryNodeHeaderComponent::forgetNode()
{
    if (node != nullptr)
        node->removeListener (this);
    hearListBeneath (*this, heard, nullptr);
    node = nullptr;
    rows = nullptr;
}

bool DefaultRepositoryNodeHeaderComponent::setNode (AtomicRepositoryEditor&, Node* newNode)
{
    if (newNode != nullptr)
        icon = newNode->getIcon (0);
    forgetNode();
    node = newNode;
    if (node != nullptr)
    {
        node->addListener (this);
        rows = node->getRows();
        hearListBeneath (*this, heard, rows.get());
    }
    updateTitle();
    return true;
}

void DefaultRepositoryNodeHeaderComponent::detachNode()
{
    forgetNode();
    icon = nullptr;
    updateTitle();
}

juce::String DefaultRepositoryNodeHeaderComponent::titleFor (const juce::String& name, int64_t count)
{
    if (count <= 0)
        return name;
    return name + " (" + (count == 1 ? TRANS ("one track") : juce::String (count) + " " + TRANS ("tracks")) + ")";
}

void DefaultRepositoryNodeHeaderComponent::updateTitle()
{
    const auto newTitle = node == nullptr ? juce::String()
                                          : titleFor (node->getDisplayName(), rows != nullptr ? rows->getSize().get() : 0);
    if (newTitle == title)
        return;
    title = newTitle;
    repaint();
}

void DefaultRepositoryNodeHeaderComponent::languageChanged (babylon::Localisation&)
{
    title.clear();
    updateTitle();
    repaint();
}

juce::Rectangle<int> DefaultRepositoryNodeHeaderComponent::getContentBounds() const
{
    return { 4, 0, getWidth() - 4, getHeight() };
}

void DefaultRepositoryNodeHeaderComponent::paint (juce::Graphics& g)
{
    paintHeaderBand (*this, g);
    const auto r = getContentBounds();
    int x = r.getX();
    if (icon != nullptr)
        if (auto* drawable = icon->getDrawable())
        {
            const auto side = (float) (r.getHeight() - 5);
            const auto box = drawable->getDrawableBounds();
            // Centred in the square, only ever made smaller.
            const auto scale = box.isEmpty() ? 1.0f : juce::jmin (1.0f, side / box.getWidth(), side / box.getHeight());
            const auto shown = box.withSize (box.getWidth() * scale, box.getHeight() * scale)
                                   .withCentre ({ (float) x + side / 2.0f, 2.0f + side / 2.0f });
            drawable->drawWithin (g, shown, juce::RectanglePlacement::centred, 1.0f);
            x = r.getX() + r.getHeight();
            g.setColour (skarn::SkarnBaseLookAndFeel::findHeaderColour (*this, skarn::SkarnBaseLookAndFeel::headerTextColourId));
        }
    g.drawText (title, x, 0, r.getWidth() - x, r.getHeight(), juce::Justification::centredLeft, true);
}

//==============================================================================
DefaultCollectionRepositoryNodeHeaderComponent::DefaultCollectionRepositoryNodeHeaderComponent (const juce::Image& picture)
    : image (picture)
{
}

void DefaultCollectionRepositoryNodeHeaderComponent::paint (juce::Graphics& g)
{
    DefaultRepositoryNodeHeaderComponent::paint (g);
    if (image.isValid())
        g.drawImageWithin (image, (int) std::floor ((getWidth() - image.getWidth()) / 2.0), 0, image.getWidth(), getHeight(), juce::RectanglePlacement::centred,
                           false);
}
}
