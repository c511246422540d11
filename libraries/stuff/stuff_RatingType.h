#pragma once

// A rating from 0 to 255, shown as five dots (truncated: 51 a dot) and
// edited as zero to five stars picked with the mouse (rounded: the nearest
// star); the editor writes 0, 51, 102, 153, 204 or 255.

#include <lube/objects/lube_Surface.h>
#include <lube/objects/lube_ValueEditor.h>
#include <lube/types/lube_Int32Type.h>

#include <vector>

namespace stuff
{
/** The stars under the area: 2 + 0.6 of its height per star, less 2 for
    the last; left-justified 4 pixels in, right-justified at (width - w, 0),
    else centred. */
juce::Rectangle<int> getRatingEditorBounds (const juce::Rectangle<int>& area, juce::Justification justification, int stars);

/** Draws count of the stars filled and the others hollow, in a width by
    height area: by the style's look-and-feel when it is a repository
    look-and-feel, else plain stars in the style's text colour. */
void drawRatingDots (juce::Graphics& g, int width, int height, const lube::Style& style, int count, int stars);

class RatingType : public lube::Int32Type
{
    LUBE_DECLARE_TYPE_INSTANCE (RatingType)

public:
    class Editor;

    /** Dots, text and search: v * 5 / 255. */
    static int dotsOf (int rating) noexcept { return rating * 5 / 255; }
    /** The editor's stars: v * n / 255 rounded. */
    static int starsOf (int rating, int stars = 5) noexcept;
    /** What the editor writes: stars * 255 / n. */
    static int ratingOf (int starCount, int stars = 5) noexcept { return stars > 0 ? starCount * 255 / stars : 0; }

    /** "Rating", 2001, once. */
    static void registerType();

    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const lube::ValueEditor* editor) const override;

    bool isPresentable (const Data&) const override { return true; }
    /** Minimum 32, preferred 64, maximum 256. */
    void getWidths (const Data&, lube::ColumnWidths& widths, const lube::Style&) const override;
    void paint (const Data& data, juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const override;
    lube::ValueViewer* createViewer (const Data&) const override { return nullptr; }

    bool isPrettyPrintable (const Data&) const override { return true; }
    /** "***.." for 153. */
    juce::String prettyPrint (const Data& data) const override;

    bool isClassifiable (const Data&) const override { return false; }
    bool isSearchable (const Data&) const override { return true; }
    /** The search against the number of dots, as digits. */
    bool matches (const Data& data, const lube::TextSearch& search) const override;

protected:
    RatingType() = default;
};

class RatingStarsComponent;

class RatingStarsListener
{
public:
    virtual ~RatingStarsListener() = default;
    virtual void ratingChanged (RatingStarsComponent*) {}
};

/** Stars picked with the mouse: pressed or dragged, and while hover
    tracking is on also moved over; released (or, tracking, losing the focus)
    tells the listeners. */
class RatingStarsComponent : public juce::Component
{
public:
    explicit RatingStarsComponent (int maximumStars);

    void addListener (RatingStarsListener* listener);
    void removeListener (RatingStarsListener* listener);

    int getStars() const noexcept { return stars; }
    /** Repaints when the number changes. */
    void setStars (int count);
    int getMaximumStars() const noexcept { return maximum; }
    bool isHoverTracking() const noexcept { return hoverTracking; }
    void setHoverTracking (bool on) noexcept { hoverTracking = on; }

    /** The stars for an x position: 0 at or left of 0, M at or beyond the
        width; none while the component has no width. */
    int starsAt (int x) const noexcept;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override { mouseMove (e); }
    void mouseDown (const juce::MouseEvent& e) override { mouseDrag (e); }
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void focusLost (FocusChangeType cause) override;

private:
    void follow (int x);
    void notify();

    std::vector<RatingStarsListener*> listeners;
    int maximum;
    int stars = 0;
    bool hoverTracking = false;
    bool touched = false;
};

/** Five stars drawn in the style in force: the editor gives it its own. */
class RatingTypeSlider : public lube::CustomSurface<RatingStarsComponent>
{
public:
    RatingTypeSlider() : lube::CustomSurface<RatingStarsComponent> (5) {}
    void paintContent (juce::Graphics& g, const lube::Style& style) override;
};

class RatingType::Editor : public lube::CustomValueEditor<juce::Component>, public RatingStarsListener
{
public:
    Editor();
    ~Editor() override;

    bool canEdit (const lube::Value&) const override { return true; }
    /** Takes the value and shows its stars; every value is accepted. */
    bool setModel (lube::ValueRef v) override;
    /** Shows the value unless the stars already stand for it. */
    void showValue (const lube::Value& value) override;
    /** The stars follow the mouse; a release or the focus lost writes. */
    void beginEditing() override;
    void grabEditFocus() override { beginEditing(); }
    void valueChanged (lube::Value* value) override;

    void ratingChanged (RatingStarsComponent*) override;
    void resized() override;

    RatingTypeSlider& getSlider() noexcept { return slider; }

private:
    RatingTypeSlider slider;
};
}
