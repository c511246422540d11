#pragma once

// Pages of setting rows: a label and an editor component per row. The
// searchable page adds a search field that shows only the rows whose texts
// hold every search word.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace settings
{
class PropertyPage : public juce::Component
{
public:
    PropertyPage();
    /** Deletes every row label and editor component. */
    ~PropertyPage() override;

    /** Appends a row: the page owns the component; the row's label shows the
        name followed by the translation of ":" and carries the tooltip. */
    virtual void addProperty (const juce::String& name, const juce::String& tooltip,
                              std::unique_ptr<juce::Component> component, int32_t rowHeight);

    virtual void layoutRows();

    void resized() override { layoutRows(); }

    int getNumRows() const noexcept { return components.size(); }
    juce::Component* getRowComponent (int row) const noexcept { return components[row]; }
    juce::Label* getRowLabel (int row) const noexcept { return labels[row]; }

protected:
    juce::OwnedArray<juce::Component> components;
    juce::OwnedArray<juce::Label> labels;
    int32_t rowHeight = 0;
};

class SearchablePropertyPage : public PropertyPage, private juce::TextEditor::Listener
{
public:
    SearchablePropertyPage();
    ~SearchablePropertyPage() override;

    /** Types the text into the search field (as the user would). */
    void setSearchText (const juce::String& text);
    const juce::String& getSearchText() const noexcept { return searchText; }
    juce::TextEditor& getSearchEditor() noexcept { return searchEditor; }

    void layoutRows() override;

    /** Whether the row matches the search; false while the search is empty. */
    virtual bool matches (juce::Label& label, juce::Component& component);

private:
    void textEditorTextChanged (juce::TextEditor&) override;

    juce::String searchText;
    juce::StringArray searchWords;
    juce::TextEditor searchEditor;
};
} // namespace settings
