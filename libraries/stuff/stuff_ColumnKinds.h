#pragma once

// The column kinds that the browser's views keep in their columns views,
// and typed accessors of a view's columns.

#include <lube/table/lube_ColumnsView.h>

namespace stuff
{
/** One column of the spotlight search. */
class SpotlightColumn : public lube::ViewableColumn
{
public:
    std::unique_ptr<lube::ViewableColumn> clone() const override { return std::make_unique<SpotlightColumn> (*this); }
    std::unique_ptr<juce::XmlElement> toXml() const override;
    void fromXml (const juce::XmlElement& element) override;
    juce::String getClassName() const override { return "SpotlightColumn"; }

    bool active = false;
};

/** One column of a table header. */
class TableHeaderColumn : public lube::ViewableColumn
{
public:
    TableHeaderColumn() = default;
    TableHeaderColumn (lube::Id columnId, const juce::String& columnLabel, int size, bool visible,
                       const juce::String& shortLabel = {})
        : lube::ViewableColumn (columnId, columnLabel), headerSize (size), headerLabel (shortLabel), headerVisible (visible)
    {
    }

    std::unique_ptr<lube::ViewableColumn> clone() const override { return std::make_unique<TableHeaderColumn> (*this); }
    std::unique_ptr<juce::XmlElement> toXml() const override;
    void fromXml (const juce::XmlElement& element) override;
    juce::String getClassName() const override { return "TableHeaderColumn"; }

    int headerSize = 0;
    juce::String headerLabel;
    bool headerVisible = false;
    bool headerResizable = true;
    bool headerSortable = true;
};

/** One column of the column navigation browser. */
class NavigatorColumn : public lube::ViewableColumn
{
public:
    std::unique_ptr<lube::ViewableColumn> clone() const override { return std::make_unique<NavigatorColumn> (*this); }
    std::unique_ptr<juce::XmlElement> toXml() const override;
    void fromXml (const juce::XmlElement& element) override;
    juce::String getClassName() const override { return "NavigatorColumn"; }

    juce::String multipleLabel;
    juce::String allLabel;
    bool visible = false;
};

/** Registers the three column kinds with the column factory. */
void registerColumnKinds();

/** Typed accessors of a columns view. An id the view does not hold, or a
    column of another kind, answers false, 0 or the empty text, and setters
    change nothing. */
class ColumnsViewRef
{
public:
    ColumnsViewRef (lube::ColumnsView* v) : view (v) {}
    ColumnsViewRef (const core::Ref<lube::ColumnsView>& v) : view (v) {}

    lube::ColumnsView* get() const noexcept { return view.get(); }
    lube::ColumnsView* operator->() const noexcept { return view.get(); }

    bool isColumnVisible (lube::Id id) const;
    void setColumnVisible (lube::Id id, bool visible);
    int getHeaderSize (lube::Id id) const;
    void setHeaderSize (lube::Id id, int pixels);
    juce::String getHeaderLabel (lube::Id id) const;
    bool isHeaderResizable (lube::Id id) const;
    bool isHeaderSortable (lube::Id id) const;
    /** The translated label, followed by the translated header label in
        brackets when the two differ. */
    juce::String getMenuLabel (lube::Id id) const;
    bool compareMenuLabels (lube::Id a, lube::Id b) const { return getMenuLabel (a).compare (getMenuLabel (b)) < 0; }

    juce::String getAllLabel (lube::Id id) const;
    juce::String getMultipleLabel (lube::Id id) const;

    int countActive() const;
    bool isActive (lube::Id id) const;
    void toggleActive (lube::Id id);
    int activateAll();

private:
    template <class C>
    C* find (lube::Id id) const
    {
        return view == nullptr ? nullptr : dynamic_cast<C*> (view->findColumn (id));
    }

    core::Ref<lube::ColumnsView> view;
};
}
