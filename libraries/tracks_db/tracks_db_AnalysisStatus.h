#pragma once

// The analysis state of a collection track (property 46 "analysisStatus"):
// not analysed, queued, running, cut short by the program ending, analysed.
// Stored in the Music table by its two-letter code; shown as an icon.

#include <tracks/tracks_TrackStatusItem.h>

#include <lube/types/lube_CustomCopyableType.h>
#include <lube/types/lube_Value.h>

#include <juce_core/juce_core.h>

namespace tracks_db
{
/** One kind's item, drawn as the kind's icon from the shared icon set. Items
    are shared between copies of a status; any two compare equal (the value
    type orders by kind). */
class AnalysisStatusItem : public tracks::IconTrackStatusItem
{
public:
    using IconTrackStatusItem::IconTrackStatusItem;
    const juce::Drawable* getIcon() const override;
    AnalysisStatusItem* clone() const override { return new AnalysisStatusItem (*this); }
};

using IconAnalysisStatusItem = AnalysisStatusItem;

/** A plain value holding one shared item; copies share it. */
class AnalysisStatus
{
public:
    static constexpr int missing = 1, queued = 2, started = 3, crashing = 4, existing = 5;

    /** Kind 1, missing. */
    AnalysisStatus();

    int getKind() const noexcept { return item->getKind(); }
    /** "MI", "QU", "ST", "CR" or "EX". */
    juce::String getCode() const { return codeOf (getKind()); }
    /** A new item of a kind 1 to 5 (true); any other number changes nothing. */
    bool setKind (int kind);
    /** Shares the item (null is ignored). */
    void setItem (AnalysisStatusItem* newItem);
    AnalysisStatusItem* getItem() const noexcept { return item.get(); }

    /** "EX", "MI", "CR", "ST", "QU", case-sensitive; any other text is kind 1. */
    static AnalysisStatus fromCode (const juce::String& code);
    static AnalysisStatus ofKind (int kind);
    /** The code of a kind; empty for a number outside 1 to 5. */
    static juce::String codeOf (int kind);
    /** The kind of a code; 1 for any other text. */
    static int kindOf (const juce::String& code);

    bool operator== (const AnalysisStatus& other) const noexcept { return getKind() == other.getKind(); }
    bool operator!= (const AnalysisStatus& other) const noexcept { return ! operator== (other); }

private:
    core::Ref<AnalysisStatusItem> item;
};

/** The value type of "analysisStatus": ordered by kind (missing first,
    existing last), an enumeration of the five kinds in a popup menu, written
    as the code. */
class AnalysisStatusType : public lube::CustomCopyableType<AnalysisStatus>
{
    LUBE_DECLARE_TYPE_INSTANCE (AnalysisStatusType)

public:
    bool isComparable (const Data&) const override { return true; }
    bool canCompare (const Data&, const Data&) const override { return true; }
    int32_t compare (const Data& a, const Data& b) const override;

    bool isEditable (const Data&) const override { return true; }
    /** A popup menu of painted items, 100 x 18. */
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;

    bool isEnumerable (const Data&) const override { return true; }
    lube::Index getNumItems (const Data&) const override { return lube::Index (5); }
    lube::Index getItemIndex (const Data& data) const override { return lube::Index (read (data).getKind() - 1); }
    /** Kind index + 1; an index outside 0 to 4 leaves the cell unchanged. */
    void setItemIndex (Data& data, lube::Index index) const override;

    bool isPresentable (const Data&) const override { return true; }
    void getWidths (const Data& data, lube::ColumnWidths& widths, const lube::Style& style) const override;
    void paint (const Data& data, juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const override;
    lube::ValueViewer* createViewer (const Data&) const override { return nullptr; }

    bool isSerializable (const Data&) const override { return true; }
    juce::String prettyPrint (const Data& data) const override { return read (data).getCode(); }
    juce::String serialize (const Data& data) const override { return read (data).getCode(); }
    /** An identifier token read as a code (any word is some kind). */
    bool parse (Data& data, lube::TokenStream& stream) const override;

protected:
    AnalysisStatusType() = default;
};

/** A value of the analysis status type holding a copy of the status. */
lube::Value makeAnalysisStatusValue (const AnalysisStatus& status);
/** Stores a copy of the status into the value. */
void setAnalysisStatus (lube::Value& value, const AnalysisStatus& status);
}
