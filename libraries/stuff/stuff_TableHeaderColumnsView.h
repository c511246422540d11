#pragma once

// Keeps a table editor's header and a columns view in step, both ways.

#include <stuff/stuff_TableEditor.h>

#include <pipes/pipes_ComponentPortHolder.h>

namespace stuff
{
class TableHeaderColumnsView : public pipes::ComponentPortHolder,
                               public juce::TableHeaderComponent::Listener,
                               public lube::ColumnsViewNotifier
{
public:
    /** Width and minimum width of a column the header gains from the view. */
    static constexpr int newColumnWidth = 100, newColumnMinimumWidth = 30;

    explicit TableHeaderColumnsView (lube::TableEditor& editor);
    ~TableHeaderColumnsView() override;

    pipes::Input<pipes::RefConnectionPort<lube::ColumnsView>> columnsViewInput;

    juce::TableHeaderComponent& getHeader() const { return editor.getHeader(); }

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "TableHeaderColumnsView"; }

    void tableColumnsChanged (juce::TableHeaderComponent*) override {}
    void tableColumnsResized (juce::TableHeaderComponent* header) override;
    void tableSortOrderChanged (juce::TableHeaderComponent* header) override;

    /** Re-reads the view (the column names follow the language). */
    void languageChanged() { columnsViewInput.trigger(); }

private:
    /** Whether header reports come from our own applying of the view: the
        header reports asynchronously, so the mark is cleared by a message
        posted after the header's own. */
    bool isApplying() const { return applying != nullptr && *applying; }

    lube::TableEditor& editor;
    std::shared_ptr<bool> applying;
};
}
