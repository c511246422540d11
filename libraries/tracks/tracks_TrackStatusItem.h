#pragma once

// The items of a track's status: one object per condition that holds for the
// track (its file is missing, a task runs on it, it plays in a deck ...).
// Concrete kinds come with the libraries that set them; this file holds the
// bases and the empty item shown when no condition holds.

#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_Comparable.h>
#include <lube/objects/lube_Presentable.h>

namespace juce { class Drawable; }

namespace tracks
{
/** One status condition of a track. The kind says which condition; the
    parameter carries its detail (a task's progress, the decks that play the
    track). Items are shared between copies of a status, so a parameter change
    shows in every copy that holds the item. */
class TrackStatusItem : public lube::Presentable, public lube::Comparable, public lube::ClonableObject
{
public:
    explicit TrackStatusItem (int32_t kind) noexcept : itemKind (kind) {}
    TrackStatusItem (const TrackStatusItem& other) : lube::Object (other), itemKind (other.itemKind), parameter (other.parameter) {}
    TrackStatusItem& operator= (const TrackStatusItem&) = delete;

    // lube::Presentable: a status column is 30 to 100 pixels wide, 30 by
    // preference (the column decides its widths: the type has no cell
    // widths of its own yet); the base draws nothing and has no viewer.
    void paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const override;

    /** Whether the kind travels with the status when a list row takes over
        the status of the track it shows. True in the base. */
    virtual bool isCopiedWithStatus() const { return true; }

    /** Called by setParameter after the parameter was stored; nothing in the base. */
    virtual void parameterChanged() {}

    int32_t getKind() const noexcept { return itemKind; }
    float getParameter() const noexcept { return parameter; }
    void setParameter (float newParameter);

    // lube::Comparable: any two items compare equal; the status type orders
    // tracks by the kind they show.
    bool canCompare (const lube::Comparable& other) const override;
    int32_t compare (const lube::Comparable&) const override { return 0; }

    TrackStatusItem* clone() const override = 0;

    const juce::String& getClassName() const override;

    /** Every kind's column: minimumColumnWidth, preferredColumnWidth and
        maximumColumnWidth. */
    void getWidths (lube::ColumnWidths& widths, const lube::Style& style) const override;

    static constexpr int minimumColumnWidth = 30, preferredColumnWidth = 30, maximumColumnWidth = 100;

private:
    int32_t itemKind;
    float parameter = 0.0f;
};

/** An item drawn as an icon that the concrete kind supplies (owned by the
    kind, not by the caller); no icon draws nothing. */
class IconTrackStatusItem : public TrackStatusItem
{
public:
    using TrackStatusItem::TrackStatusItem;

    /** The icon, or null. */
    virtual const juce::Drawable* getIcon() const = 0;

    /** The icon inside the area less 4 pixels left and right and 2 at the top
        and bottom, fully opaque, scaled to fit, left-aligned and centred
        vertically. */
    void paint (juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const override;
};

/** Kind 0: no condition holds. Draws nothing. */
class EmptyTrackStatusItem : public TrackStatusItem
{
public:
    EmptyTrackStatusItem() noexcept : TrackStatusItem (0) {}
    EmptyTrackStatusItem* clone() const override { return new EmptyTrackStatusItem (*this); }
};
}
