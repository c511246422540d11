#include <stuff/stuff_RatingType.h>

#include <stuff/stuff_RepositoryLookAndFeel.h>

#include <lube/text/lube_TextSearch.h>
#include <lube/types/lube_ColumnWidths.h>
#include <lube/types/lube_Types.h>

#include <cmath>

namespace stuff
{
juce::Rectangle<int> getRatingEditorBounds (const juce::Rectangle<int>& area, juce::Justification justification, int stars)
{
    const int h = area.getHeight();
    const int perStar = 2 + (int) std::floor (0.6f * (float) h);
    const int w = perStar * stars - 2;
    if (justification.testFlags (juce::Justification::left))
        return { area.getX() + 4, area.getY(), w, h };
    if (justification.testFlags (juce::Justification::right))
        return { area.getWidth() - w, 0, w, h };
    return { area.getX() + ((area.getWidth() - w) >> 1), area.getY(), w, h };
}

void drawRatingDots (juce::Graphics& g, int width, int height, const lube::Style& style, int count, int stars)
{
    if (stars <= 0 || width <= 0 || height <= 0)
        return;
    // The repository views' look draws its own stars.
    if (auto* lf = dynamic_cast<RepositoryLookAndFeel*> (&style.getLookAndFeel()))
    {
        lf->drawRatingDots (g, width, height, 0, count, stars);
        return;
    }
    const float step = (float) (width + 2) / (float) stars;
    const float size = juce::jmin (step - 2.0f, (float) height);
    const auto colour = style.getTextColour();
    for (int i = 0; i < stars; ++i)
    {
        const auto box = juce::Rectangle<float> ((float) i * step, ((float) height - size) * 0.5f, size, size).reduced (size * 0.15f);
        juce::Path star;
        star.addStar (box.getCentre(), 5, box.getWidth() * 0.22f, box.getWidth() * 0.5f);
        g.setColour (colour.withMultipliedAlpha (i < count ? 1.0f : 0.3f));
        if (i < count)
            g.fillPath (star);
        else
            g.strokePath (star, juce::PathStrokeType (1.0f));
    }
}

//==============================================================================
int RatingType::starsOf (int rating, int stars) noexcept
{
    return (int) std::lround ((double) rating * stars / 255.0);
}

void RatingType::registerType()
{
    auto& types = *lube::Types::getInstance();
    if (types.getType ("Rating") != &instance())
        types.add (&instance(), "Rating", lube::Id (2001));
}

std::unique_ptr<lube::ValueEditor> RatingType::createEditor (const Data&) const { return std::make_unique<Editor>(); }

bool RatingType::isOwnEditor (const Data&, const lube::ValueEditor* editor) const
{
    return dynamic_cast<const Editor*> (editor) != nullptr;
}

void RatingType::getWidths (const Data&, lube::ColumnWidths& widths, const lube::Style&) const
{
    widths.set (32, 64, 256);
}

void RatingType::paint (const Data& data, juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const
{
    const auto r = getRatingEditorBounds (area, style.getJustification(), 5);
    juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (r.getX(), r.getY());
    g.reduceClipRegion (0, 0, r.getWidth(), r.getHeight());
    if (! g.isClipEmpty())
        drawRatingDots (g, r.getWidth(), r.getHeight(), style, juce::jmin (dotsOf (read (data)), 5), 5);
}

juce::String RatingType::prettyPrint (const Data& data) const
{
    const int count = juce::jlimit (0, 5, dotsOf (read (data)));
    return juce::String::repeatedString ("*", count) + juce::String::repeatedString (".", 5 - count);
}

bool RatingType::matches (const Data& data, const lube::TextSearch& search) const
{
    return search.matches (juce::String (dotsOf (read (data))));
}

//==============================================================================
RatingStarsComponent::RatingStarsComponent (int maximumStars) : maximum (juce::jmax (1, maximumStars)) {}

void RatingStarsComponent::addListener (RatingStarsListener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void RatingStarsComponent::removeListener (RatingStarsListener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void RatingStarsComponent::setStars (int count)
{
    count = juce::jlimit (0, maximum, count);
    if (count != stars)
    {
        stars = count;
        repaint();
    }
}

int RatingStarsComponent::starsAt (int x) const noexcept
{
    if (x <= 0 || getWidth() <= 0)
        return 0;
    const int w = getWidth();
    return juce::jmin (maximum, x * maximum / w + 1);
}

void RatingStarsComponent::follow (int x)
{
    setStars (starsAt (x));
    touched = true;
}

void RatingStarsComponent::mouseMove (const juce::MouseEvent& e)
{
    if (hoverTracking)
        follow (e.x);
}

void RatingStarsComponent::mouseDrag (const juce::MouseEvent& e) { follow (e.x); }

void RatingStarsComponent::mouseUp (const juce::MouseEvent&) { notify(); }

void RatingStarsComponent::focusLost (FocusChangeType)
{
    if (hoverTracking)
        notify();
}

void RatingStarsComponent::notify()
{
    if (! touched)
        return;
    touched = false;
    // Last registered first; a listener may remove itself or others.
    for (size_t i = listeners.size(); i > 0;)
    {
        --i;
        listeners[i]->ratingChanged (this);
        i = juce::jmin (i, listeners.size());
    }
}

void RatingTypeSlider::paintContent (juce::Graphics& g, const lube::Style& style)
{
    drawRatingDots (g, getWidth(), getHeight(), style, getStars(), getMaximumStars());
}

//==============================================================================
RatingType::Editor::Editor()
{
    slider.addListener (this);
    addAndMakeVisible (slider);
}

RatingType::Editor::~Editor()
{
    slider.removeListener (this);
    clearValue();
}

bool RatingType::Editor::setModel (lube::ValueRef valueToUse)
{
    const bool taken = CustomValueEditor::setModel (valueToUse);
    slider.setStars (starsOf ((int) std::lround (getValue().getNumeric()), slider.getMaximumStars()));
    return taken;
}

void RatingType::Editor::showValue (const lube::Value& valueToUse)
{
    const int rating = valueToUse.isVoid() ? 0 : (int) std::lround (valueToUse.getNumeric());
    if (ratingOf (slider.getStars(), slider.getMaximumStars()) == rating)
        return;
    slider.setStars (starsOf (rating, slider.getMaximumStars()));
}

void RatingType::Editor::valueChanged (lube::Value* valueToUse)
{
    if (valueToUse != nullptr)
        showValue (*valueToUse);
}

void RatingType::Editor::beginEditing()
{
    slider.setHoverTracking (true);
    slider.setWantsKeyboardFocus (true);
}

void RatingType::Editor::ratingChanged (RatingStarsComponent*)
{
    if (! hasValue())
        return;
    getValue().set<RatingType> (ratingOf (slider.getStars(), slider.getMaximumStars()));
    notifyEditFinished();
}

void RatingType::Editor::resized()
{
    // Worked out in the editor's own space, where the slider sits.
    slider.setBounds (getRatingEditorBounds (getLocalBounds(), getStyle().getJustification(), slider.getMaximumStars()));
}
}
