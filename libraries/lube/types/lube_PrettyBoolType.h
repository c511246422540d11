#pragma once

#include <lube/types/lube_BoolType.h>

namespace lube
{
/** A boolean shown as a check box; display text "true" or "false". Its
    editor and painting come with the editors of the value types. */
class PrettyBoolType : public BoolType
{
    LUBE_DECLARE_TYPE_INSTANCE (PrettyBoolType)

public:
    class Editor;

    bool isEditable (const Data&) const override { return true; }
    std::unique_ptr<ValueEditor> createEditor (const Data&) const override;
    bool isOwnEditor (const Data&, const ValueEditor* editor) const override;
    bool isPresentable (const Data&) const override { return true; }
    void getWidths (const Data& data, ColumnWidths& widths, const Style& style) const override;
    /** A check box at a fixed x of 4, filled when true. */
    void paint (const Data& data, juce::Graphics& g, const juce::Rectangle<int>& area, const Style& style) const override;

protected:
    PrettyBoolType() = default;
};
}
