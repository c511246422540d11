#pragma once

// The column browser: one header and one list of distinct values per stage
// of a column navigation pipeline, side by side. Headers summarise their
// column's selection, are dragged to reorder the columns, clicked to clear a
// selection and right-clicked to swap the column for a hidden one.

#include <stuff/stuff_AdvancedSpotlightEditor.h>
#include <stuff/stuff_ColumnNavigationPipeline.h>
#include <stuff/stuff_ValueSelectors.h>

#include <lube/types/lube_Value.h>

#include <memory>
#include <vector>

namespace stuff
{
class ColumnNavigationBrowser;

class ColumnNavigationHeader : public juce::Component, public pipes::ComponentPortHolder
{
public:
    explicit ColumnNavigationHeader (ColumnNavigationBrowser& owner);
    ~ColumnNavigationHeader() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "ColumnNavigationHeader"; }
    void setText (const juce::String& text);
    juce::String getText() { return textPort.getValue(); }
    void showColumnMenu();
    /** What the shown menu hands back: "Default", a hidden column to show
        in this header's place, or 0 (dismissed, nothing changes). */
    void applyMenuChoice (int itemId);
    void paint (juce::Graphics& g) override;

    const lube::Value& getSelectedValue() const noexcept { return value; }

    pipes::Input<ColumnsViewPort> columnsViewInput;
    pipes::Input<lube::ValuesPort> valuesInput;
    pipes::Input<pipes::SelectionPort> selectionInput;
    pipes::Input<pipes::StringPort> columnNameInput;
    pipes::Input<pipes::StringPort> textPort;

private:
    lube::Value value;
    ColumnNavigationBrowser& owner;
};

/** An image always on top, its alpha multiplied by 0.8. */
class DragOverlayComp : public juce::Component
{
public:
    explicit DragOverlayComp (const juce::Image& image);
    void paint (juce::Graphics& g) override;
    const juce::Image& getImage() const noexcept { return image; }

private:
    juce::Image image;
};

/** A one-pixel resizer line inside a five-pixel grab area. */
class SubtleResizerBar : public juce::StretchableLayoutResizerBar
{
public:
    static constexpr int thickness = 5;
    SubtleResizerBar (juce::StretchableLayoutManager* layout, int itemIndex, bool vertical);
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    bool vertical;
};

/** Orders row positions of a rows list by one column. */
class ColumnComparator
{
public:
    ColumnComparator (lube::Id column, bool ascending, Rows* rows);
    bool operator() (int64_t a, int64_t b) const;

private:
    lube::Id column;
    bool ascending;
    core::Ref<Rows> rows;
};

class ColumnNavigationBrowser : public juce::Component, public pipes::ComponentPortHolder, public lube::ColumnsViewNotifier
{
public:
    static constexpr int headerHeight = 25;
    static constexpr int rowHeight = 18;
    static constexpr int defaultItemId = (int) 0xFFABFFCD;
    static constexpr juce::uint32 linesColourId = 0x20300200;

    ColumnNavigationBrowser();
    ~ColumnNavigationBrowser() override;

    /** Stores the pipeline (borrowed; none allowed) and rebuilds every column. */
    void setPipeline (ColumnNavigationPipeline* pipeline);
    ColumnNavigationPipeline* getPipeline() const noexcept { return pipeline; }

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "ColumnNavigationBrowser"; }
    void resized() override;
    void paint (juce::Graphics& g) override;

    void headerMouseDown (ColumnNavigationHeader& header, const juce::MouseEvent& e);
    void headerMouseDrag (ColumnNavigationHeader& header, const juce::MouseEvent& e);
    void headerMouseUp (ColumnNavigationHeader& header, const juce::MouseEvent& e);
    void headerMouseMove (ColumnNavigationHeader& header, const juce::MouseEvent& e);
    void headerMouseEnter (ColumnNavigationHeader& header, const juce::MouseEvent& e);
    void headerMouseExit (ColumnNavigationHeader& header, const juce::MouseEvent& e);

    int getNumColumns() const noexcept { return (int) headers.size(); }
    ColumnNavigationHeader* getHeader (int i) const { return headers[(size_t) i].get(); }
    VerticalValueSelector* getList (int i) const { return lists[(size_t) i].get(); }
    int indexOfHeader (const ColumnNavigationHeader* header) const;
    bool isDragging() const noexcept { return dragSource >= 0; }
    DragOverlayComp* getOverlay() const noexcept { return overlay.get(); }
    ColumnNavigationHeader* getHoveredHeader() const noexcept { return hovered; }

    pipes::Input<ColumnsViewPort> columnsViewInput;

private:
    friend class ColumnNavigationHeader;
    void rebuild();
    void layoutColumns();
    void dragStep (ColumnNavigationHeader& header, const juce::MouseEvent& e);
    void endDrag();
    void cancelDrag();

    ColumnNavigationPipeline* pipeline = nullptr;
    std::vector<std::unique_ptr<ColumnNavigationHeader>> headers;
    std::vector<std::unique_ptr<VerticalValueSelector>> lists;
    std::vector<std::unique_ptr<lube::ValuesListBoxModel>> models;
    ColumnNavigationHeader* hovered = nullptr;
    std::unique_ptr<DragOverlayComp> overlay;
    juce::TableHeaderComponent drawingHeader;
    int dragSource = -1, dragTarget = -1, mouseDownX = 0;
    bool dragHeld = false;
};
}
